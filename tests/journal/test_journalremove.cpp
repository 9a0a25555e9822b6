// Deleting a journal document that is not there is an error, worded as the
// journal's load and save word it, and leaves the file as it was.

#include "data/globals.h"
#include "journal/journalstore.h"
#include "support/tempcompany.h"

#include <QDate>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class JournalRemoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    void TearDown() override { closeCompanyDb(); }

    // A balanced voucher, saved; its id.
    qint64 saveVoucher()
    {
        JournalStore store(companyDb());
        JournalDocument doc = store.create(QStringLiteral("I"), QDate(2025, 3, 31));
        for (const auto &[account, debit, credit] :
             {std::tuple{"1010", QVariant(10.0), QVariant()}, std::tuple{"3000", QVariant(), QVariant(10.0)}}) {
            JournalRow r;
            r.ACCOUNT = QString::fromLatin1(account);
            r.DSUM = debit;
            r.CSUM = credit;
            doc.rows.push_back(r);
        }
        QString error;
        EXPECT_TRUE(store.save(doc, &error)) << error.toStdString();
        return doc.id;
    }

    TempCompany company{QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db")};
};

TEST_F(JournalRemoveTest, ADocumentThatIsNotThereIsReportedMissing)
{
    JournalStore store(companyDb());
    const qint64 removed = saveVoucher();
    const qint64 kept = saveVoucher();
    ASSERT_GE(removed, 0);
    ASSERT_GT(kept, removed);
    QString error;
    ASSERT_TRUE(store.remove(removed, &error)) << error.toStdString();

    struct Case {
        const char *name;
        qint64 id;
    };
    const Case cases[] = {{"removed before", removed}, {"never stored", kept + 1000}, {"no id", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = company.bytes();
        QString why;
        EXPECT_FALSE(store.remove(c.id, &why));
        EXPECT_EQ(why.toStdString(), QStringLiteral("Dokument %1 puudub").arg(c.id).toStdString());
        EXPECT_TRUE(company.bytes() == before);
    }
    // The other document is untouched, and goes when asked.
    EXPECT_TRUE(store.load(kept).has_value());
    EXPECT_TRUE(store.remove(kept, &error)) << error.toStdString();
    EXPECT_FALSE(store.load(kept).has_value());
}

} // namespace
