// What a help topic promises of the books, held against the engines that
// keep it: the figures the help leads the user to type come out right.

#include "data/globals.h"
#include "help/helptopics.h"
#include "ledgers/daybook.h"
#include "reports/openingbalance.h"
#include "support/tempcompany.h"
#include "ui/help.h"

#include <QDate>
#include <QRegularExpression>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QString topicText(const char *name)
{
    const HelpTopic *t = findHelpTopic(helpTopicId(QString::fromLatin1(name)));
    if (!t)
        return {};
    QTextDocument doc;
    doc.setHtml(helpTopicText(*t));
    return doc.toPlainText().simplified();
}

class HelpPromises : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    void TearDown() override { closeCompanyDb(); }
    TempCompany company;
};

} // namespace

// Both topics that tell the user when to date the account openings give the
// day before the books' first day, with an example; an opening dated as the
// example says is the one the first month's reports start from, one dated
// on the first day is not.
TEST_F(HelpPromises, AccountOpeningsAreDatedTheDayBeforeTheFirstDay)
{
    static const QRegularExpression example(
        QStringLiteral(R"(algab (\d\d\.\d\d\.\d{4}), on algsaldode kuupäev (\d\d\.\d\d\.\d{4}))"));
    for (const char *topic : {"Alustamine", "Kontodealgsaldod"}) {
        SCOPED_TRACE(topic);
        const QString text = topicText(topic);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains(QStringLiteral("eelneva päeva"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("alguskuupäeva seisuga"))) << text.toStdString();
        const QRegularExpressionMatch m = example.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        const QDate first = QDate::fromString(m.captured(1), QStringLiteral("dd.MM.yyyy"));
        const QDate opening = QDate::fromString(m.captured(2), QStringLiteral("dd.MM.yyyy"));
        ASSERT_TRUE(first.isValid());
        EXPECT_EQ(opening, first.addDays(-1));

        ASSERT_TRUE(company.execAll(
            {QStringLiteral("delete from ACCOUNTINITLIST"),
             QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, '%1')").arg(opening.toString(Qt::ISODate))}));
        OpeningDocument doc;
        QString error;
        ASSERT_TRUE(FindOpeningDocument(companyDb(), first, doc, &error)) << error.toStdString();
        EXPECT_TRUE(doc.found);
        EXPECT_EQ(doc.id, 1);
        // Dated on the first day, the first month's reports leave it out.
        ASSERT_TRUE(company.exec(
            QStringLiteral("update ACCOUNTINITLIST set DOCDATE = '%1' where ID = 1").arg(first.toString(Qt::ISODate))));
        ASSERT_TRUE(FindOpeningDocument(companyDb(), first, doc, &error)) << error.toStdString();
        EXPECT_FALSE(doc.found);
    }
}

// The day book lists the documents as they were entered, not by date, as its
// topic says: a document entered later with an earlier date comes after.
TEST_F(HelpPromises, DayBookListsInTheOrderItsTopicSays)
{
    const QString text = topicText("Paevaraamat");
    EXPECT_TRUE(text.contains(QStringLiteral("sisestamise järjekorras"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("kuupäevade järjekorras"))) << text.toStdString();
    ASSERT_TRUE(company.execAll(
        {QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM) values (1, 'I', 'ESIMENE', "
                        "'2026-12-20', '1000', 10)"),
         QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, DOCNO, TRDATE, ACCOUNT, CSUM) values (1, 'I', 'ESIMENE', "
                        "'2026-12-20', '3000', 10)"),
         QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM) values (2, 'I', 'TEINE', "
                        "'2026-12-05', '1000', 5)"),
         QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, DOCNO, TRDATE, ACCOUNT, CSUM) values (2, 'I', 'TEINE', "
                        "'2026-12-05', '3000', 5)")}));
    DayBook book(companyDb());
    LedgerInputs inputs;
    inputs.from = QDate(2026, 12, 1);
    inputs.to = QDate(2026, 12, 31);
    QList<DayBookDocument> documents;
    ASSERT_TRUE(book.Load(
        inputs, [] { return true; }, documents))
        << book.error().toStdString();
    QStringList order;
    for (const DayBookDocument &d : documents)
        order << d.docNo;
    EXPECT_EQ(order, (QStringList{QStringLiteral("ESIMENE"), QStringLiteral("TEINE")}));
}

// The report topic says how reports print: A4 upright, the trial balance
// too, only the client list with addresses across.
TEST(HelpTopicsPrint, ReportTopicSaysTheReportsPrintUpright)
{
    const QString text = topicText("Report");
    EXPECT_TRUE(text.contains(QStringLiteral("A4 formaadis püstpaigutusega (ka käibeandmik)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("käibeandmik) prinditakse rõhtpaigutusega"))) << text.toStdString();
}
