#include "ledgerfixture.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"
#include "data/transaction.h"
#include "data/values.h"
#include "ledgers/cashbook.h"
#include "ledgers/daybook.h"
#include "ledgers/generalledger.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "support/statementwatch.h"
#include "ui/report.h"

#include <QDate>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <limits>
#include <sqlite3.h>
#include <tuple>

namespace {

class GeneralLedgerTest : public LedgerCompanyTest {};

LedgerInputs period(QDate from, QDate to, const QString &account = {})
{
    LedgerInputs in;
    in.from = from;
    in.to = to;
    in.account = account;
    return in;
}

} // namespace

TEST_F(GeneralLedgerTest, OpeningBalanceTurnoverAndClosingOfFebruary)
{
    openingDoc(1, QStringLiteral("2024-01-01"));
    openingRow(1, QStringLiteral("1000"), QStringLiteral("100"), QStringLiteral("NULL"));
    entry(1, "1", "I", "M1", "2024-01-01", "1000", "5", "NULL");
    entry(2, "2", "I", "M2", "2024-01-15", "1000", "50", "NULL");
    entry(3, "3", "I", "M3", "2024-02-10", "1000", "NULL", "20");
    entry(4, "4", "I", "M4", "2024-02-20", "1000", "30", "NULL");
    const QString rows = ledger(period(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    EXPECT_EQ(rows,
              QStringLiteral(" ::-2 Konto 1000 Kassa algsaldo:: :: :: [> 150,00]:: [>  ]:: :: :: ::"
                             " 3:: 10.02.2024:: M3:: Memoriaalorder:: [> ]:: [> 20,00]:: :: :: ::"
                             " 4:: 20.02.2024:: M4:: Memoriaalorder:: [> 30,00]:: [> ]:: :: :: ::"
                             " ::-2 Käive kokku:: :: :: [> 30,00]:: [> 20,00]:: :: :: ::"
                             " ::-2 Konto 1000 lõppsaldo:: :: :: [> 160,00]:: [>  ]:: :: :: ::"
                             " :: :: :: :: :: :: :: :: ::"));
    EXPECT_FALSE(rows.contains(QStringLiteral("01.01.2024")));
}

// An opening balance on half a cent (books converted from elsewhere, amounts
// of three decimals), read in slices of any size, is the one sum of its rows
// rounded once: 9,331 6,648 2,846 5,509 8,516 2,155 make 35,005, shown 35,01;
// added slice by slice as doubles, slices of two rows made it 35,00.
TEST_F(GeneralLedgerTest, AnOpeningOnHalfACentIsTheSameInSlicesOfAnySize)
{
    for (const char *amount : {"9.331", "6.648", "2.846", "5.509", "8.516", "2.155"})
        entry(1, "1", "I", "M1", "2023-12-01", "1000", amount, "NULL");
    entry(1, "1", "I", "M1", "2023-12-01", "2100", "NULL", "35.005");
    entry(2, "2", "I", "M2", "2024-01-15", "1000", "1", "NULL");
    const LedgerInputs in = period(QDate(2024, 1, 1), QDate(2024, 1, 31));
    for (const qint64 slice : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 100, 10000}) {
        SCOPED_TRACE(slice);
        GeneralLedger gl(companyDb(), slice);
        QList<LedgerAccount> accounts;
        ASSERT_TRUE(gl.Load(
            in, [] { return true; }, accounts))
            << gl.error().toStdString();
        ASSERT_FALSE(accounts.isEmpty());
        EXPECT_EQ(accounts.front().account, "1000");
        EXPECT_EQ(accounts.front().opening.value(), 35.005);
        QString rows;
        GeneralLedger::AppendRows(accounts, lookupLedgerNames(), rows);
        EXPECT_TRUE(rows.startsWith(QStringLiteral(" ::-2 Konto 1000 Kassa algsaldo:: :: :: [> 35,01]"))) << rows.toStdString();
    }
}

TEST_F(GeneralLedgerTest, OpeningBalanceRules)
{
    // Two documents on the latest date before the start: the lower ID counts.
    openingDoc(7, QStringLiteral("2023-12-31"));
    openingDoc(3, QStringLiteral("2023-12-31"));
    openingRow(7, QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("NULL"));
    openingRow(3, QStringLiteral("1000"), QStringLiteral("10"), QStringLiteral("NULL"));
    // A document dated on the start itself is not used.
    openingDoc(9, QStringLiteral("2024-01-01"));
    openingRow(9, QStringLiteral("1000"), QStringLiteral("5000"), QStringLiteral("NULL"));
    entry(1, "1", "I", "M1", "2023-12-31", "1000", "1", "NULL"); // in the document
    entry(2, "2", "I", "M2", "2024-01-01", "1000", "2", "NULL"); // a posting
    EXPECT_TRUE(ledger(period(QDate(2024, 1, 1), QDate(2024, 1, 31)))
                    .startsWith(QStringLiteral(" ::-2 Konto 1000 Kassa algsaldo:: :: :: [> 10,00]")));
    // No start: no opening balance, every entry up to the end is a posting.
    const QString all = ledger(period(QDate(), QDate(2024, 1, 31)));
    EXPECT_TRUE(all.startsWith(QStringLiteral(" ::-2 Konto 1000 Kassa algsaldo:: :: :: [> 0,00]")));
    EXPECT_TRUE(all.contains(QStringLiteral("Käive kokku:: :: :: [> 3,00]:: [> ]")));
    // No document before the start: every earlier entry makes the opening balance.
    EXPECT_TRUE(ledger(period(QDate(2023, 12, 31), QDate()))
                    .startsWith(QStringLiteral(" ::-2 Konto 1000 Kassa algsaldo:: :: :: [> 0,00]")));
    EXPECT_TRUE(ledger(period(QDate(2023, 12, 30), QDate(2023, 12, 30))).isEmpty());
}

TEST_F(GeneralLedgerTest, DocumentsSharingAnEntryNumberOrHavingNoneStayApart)
{
    entry(1, "5", "A", "ARVE-1", "2024-03-01", "4000", "NULL", "10");
    entry(2, "5", "A", "ARVE-2", "2024-03-02", "4000", "NULL", "20");
    entry(3, "NULL", "B", "OST-1", "2024-03-03", "4000", "1", "NULL");
    entry(4, "NULL", "B", "OST-2", "2024-03-04", "4000", "2", "NULL");
    // Two rows of one document on the same account, client, department and project: one line.
    entry(4, "NULL", "B", "OST-2", "2024-03-04", "4000", "3", "NULL");
    const QString rows = ledger(period(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    for (const char *line :
         {" 5:: 01.03.2024:: ARVE`-1:: Müügiarve:: [> ]:: [> 10,00]", " 5:: 02.03.2024:: ARVE`-2:: Müügiarve:: [> ]:: [> 20,00]",
          " :: 03.03.2024:: OST`-1:: Ostuarve:: [> 1,00]:: [> ]", " :: 04.03.2024:: OST`-2:: Ostuarve:: [> 5,00]:: [> ]"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(line))) << line;
    // A credit account: its balance on its own side, positive.
    EXPECT_TRUE(rows.contains(QStringLiteral("Konto 4000 lõppsaldo:: :: :: [>  ]:: [> 24,00]")));
}

TEST_F(GeneralLedgerTest, AnAccountIsMatchedExactlyAndNoBalanceVanishes)
{
    entry(1, "1", "I", "M1", "2024-03-01", "12", "7", "NULL");
    entry(1, "1", "I", "M1", "2024-03-01", "1200", "9", "NULL");
    entry(1, "1", "I", "M1", "2024-03-01", "9XX", "NULL", "4");
    // "12" is a sum account now: its own name and side from the chart, not those of 1200.
    const QString only12 = ledger(period(QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("12")));
    EXPECT_TRUE(only12.contains(QStringLiteral("Konto 12 Nõuded ja ettemaksed algsaldo")));
    EXPECT_TRUE(only12.contains(QStringLiteral("Konto 12 lõppsaldo:: :: :: [> 7,00]")));
    EXPECT_FALSE(only12.contains(QStringLiteral("1200")));
    // A code the chart lacks: named by its code, debit minus credit under "Deebet".
    const QString all = ledger(period(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_TRUE(all.contains(QStringLiteral("Konto 9XX 9XX algsaldo")));
    EXPECT_TRUE(all.contains(QStringLiteral("Konto 9XX lõppsaldo:: :: :: [> -4,00]:: [>  ]")));
    // Accounts in code order, each once.
    EXPECT_LT(all.indexOf(QStringLiteral("Konto 12 ")), all.indexOf(QStringLiteral("Konto 1200 ")));
    EXPECT_EQ(all.count(QStringLiteral("Konto 1200 Nõuded")), 1);
}

TEST_F(GeneralLedgerTest, ALineOfNoCentIsLeftOutWithItsAmount)
{
    entry(1, "1", "I", "M1", "2024-03-01", "1000", "0.004", "NULL");
    entry(1, "1", "I", "M1", "2024-03-01", "9XX", "NULL", "0.004");
    entry(2, "2", "I", "M2", "2024-03-02", "1000", "5", "NULL");
    entry(2, "2", "I", "M2", "2024-03-02", "9XX", "NULL", "5");
    entry(3, "3", "I", "M3", "2024-03-03", "1200", "0.004", "NULL");
    entry(3, "3", "I", "M3", "2024-03-03", "1200", "NULL", "0.004");
    GeneralLedger gl(companyDb());
    QList<LedgerAccount> accounts;
    ASSERT_TRUE(gl.Load(
        period(QDate(2024, 3, 1), QDate(2024, 3, 31)), [] { return true; }, accounts));
    // 1200 has nothing but a line of no cent: it is not listed.
    ASSERT_EQ(accounts.size(), 2);
    const LedgerAccount &cash = accounts.at(0);
    EXPECT_EQ(cash.account, QStringLiteral("1000"));
    EXPECT_EQ(cash.name, QStringLiteral("Kassa"));
    EXPECT_EQ(cash.dc, QStringLiteral("D"));
    ASSERT_EQ(cash.postings.size(), 1);
    EXPECT_EQ(cash.postings.at(0).docNo, QStringLiteral("M2"));
    EXPECT_EQ(cash.debit.value(), 5.0);
    EXPECT_EQ(cash.credit.value(), 0.0);
    EXPECT_TRUE(cash.postings.at(0).credit.isEmpty());
    // An account the chart lacks is named by its code and has no side.
    EXPECT_EQ(accounts.at(1).name, QStringLiteral("9XX"));
    EXPECT_TRUE(accounts.at(1).dc.isEmpty());
    EXPECT_EQ(accounts.at(1).credit.value(), 5.0);
}

TEST_F(GeneralLedgerTest, DataTextIsEscaped)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('X', 'A:: B')")));
    LoadCompanyData();
    entry(1, "1", "A", "[1]", "2024-03-01", "1200", "7", "NULL", "'X'", "'D&1'");
    const QString rows = ledger(period(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_TRUE(rows.contains(QStringLiteral(" 1:: 01.03.2024:: `[1`]:: Müügiarve:: [> 7,00]:: [> ]:: A`:`: B:: D`&1:: ::")))
        << rows.toStdString();
    // The amounts stay under their captions: nine cells a row.
    const qtf::Document doc = qtf::parse(GeneralLedger::BodyStart() + rows + GeneralLedger::BodyEnd());
    EXPECT_TRUE(qtf::plainText(doc).contains(QStringLiteral("[1]\tMüügiarve\t7,00\t\tA:: B\tD&1")));
}

TEST_F(GeneralLedgerTest, TheDayBookListsDocumentsInIdOrderWithTheirMatchingLines)
{
    entry(2, "8", "A", "A-2", "2024-03-02", "1200", "12", "NULL", "'OSTJA'");
    entry(2, "8", "A", "A-2", "2024-03-02", "4000", "NULL", "10");
    entry(2, "8", "A", "A-2", "2024-03-02", "2420", "NULL", "2");
    entry(1, "NULL", "I", "M-1", "2024-03-05", "1000", "3", "NULL", "'NOSUCH'");
    entry(1, "NULL", "I", "M-1", "2024-03-05", "12", "NULL", "3");
    entry(3, "9", "I", "M-2", "2024-04-01", "1000", "1", "NULL");
    const QString all = dayBook(period(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(all,
              QStringLiteral(" [1* Memoriaalorder:: :: M`-1:: 05.03.2024]:: :: ::"
                             " 1000:: [> 3,00]:: [> ]:: NOSUCH:: :: ::"
                             " 12:: [> ]:: [> 3,00]:: :: :: ::"
                             " :: :: :: :: :: ::"
                             " [1* Müügiarve:: 8:: A`-2:: 02.03.2024]:: :: ::"
                             " 1200:: [> 12,00]:: [> ]:: Ostja AS:: :: ::"
                             " 4000:: [> ]:: [> 10,00]:: :: :: ::"
                             " 2420:: [> ]:: [> 2,00]:: :: :: ::"
                             " :: :: :: :: :: ::"));
    // An account filter keeps only its lines; "12" is not "1200".
    EXPECT_EQ(
        dayBook(period(QDate(), QDate(), QStringLiteral("12"))),
        QStringLiteral(" [1* Memoriaalorder:: :: M`-1:: 05.03.2024]:: :: :: 12:: [> ]:: [> 3,00]:: :: :: :: :: :: :: :: :: ::"));
    EXPECT_TRUE(dayBook(period(QDate(2025, 1, 1), QDate())).isEmpty());
}

TEST_F(GeneralLedgerTest, TheCashBookOfFebruary)
{
    openingDoc(1, QStringLiteral("2023-12-31"));
    openingRow(1, QStringLiteral("1000"), QStringLiteral("200"), QStringLiteral("NULL"));
    cashDoc("G", "2023-12-31", "1000", "30");                        // in the opening balance
    cashDoc("G", "2024-01-20", "1010", "70");                        // another account
    entry(50, "1", "I", "M1", "2024-01-21", "1000", "1000", "NULL"); // a voucher: not a cash document
    cashDoc("H", "2024-01-05", "1000", "50");
    cashDoc("H", "2024-02-10", "1000", "100", "S-1", "'OSTJA'");
    cashDoc("G", "2024-02-03", "1000", "40", "V-1", "'PUUDUB'");
    cashDoc("H", "2024-03-01", "1000", "1");
    CashBook book(companyDb());
    CashBookFigures figures;
    int steps = 0;
    ASSERT_TRUE(book.Load(
        QDate(2024, 2, 1), QDate(2024, 2, 29), QStringLiteral("1000"), [&steps] { return ++steps > 0; }, figures))
        << book.error().toStdString();
    EXPECT_EQ(steps, 5);
    // The figures: the opening document's 200 less the payment after it, the
    // period's documents by date, their totals and the balance after them.
    EXPECT_EQ(CentsOf(figures.opening), 25000);
    ASSERT_EQ(figures.lines.size(), 2);
    EXPECT_FALSE(figures.lines.at(0).receipt);
    EXPECT_EQ(figures.lines.at(0).docNo, QStringLiteral("V-1"));
    EXPECT_EQ(figures.lines.at(0).client, QStringLiteral("PUUDUB"));
    EXPECT_TRUE(figures.lines.at(1).receipt);
    EXPECT_EQ(figures.lines.at(1).entryNo, 7);
    EXPECT_EQ(CentsOf(figures.receipts), 10000);
    EXPECT_EQ(CentsOf(figures.payments), 4000);
    EXPECT_EQ(CentsOf(figures.closing), 31000);
    const QString header = CashBook::Header(QStringLiteral("Periood: x&"), QStringLiteral("1000"), lookupLedgerNames());
    QString body = CashBook::Body(figures, lookupLedgerNames());
    // The heading's table and the body's state the same widest texts.
    const qsizetype codes = header.indexOf(QStringLiteral("t5b5w1"));
    ASSERT_GE(codes, 0) << header.toStdString();
    const QString widest = header.mid(codes + 4, header.indexOf(QStringLiteral(" Kanne::"), codes) - codes - 4);
    EXPECT_EQ(body,
              QStringLiteral("[1 {{1:1:1:3:1:1~") + widest
                  + QStringLiteral(" [* Algsaldo:: :: :: :: [> 250,00]:: :: ]"
                                   "7:: V`-1:: 03.02.2024:: PUUDUB:: [> ]:: [> 40,00]:: "
                                   "7:: S`-1:: 10.02.2024:: Ostja AS:: [> 100,00]:: [> ]:: "
                                   "[* Kokku :: :: :: :: [> 100,00]:: [> 40,00]:: "
                                   "Lõppsaldo :: :: :: :: [> 310,00]:: ]}}]&"));
    EXPECT_TRUE(header.contains(QStringLiteral("[3 [* Kassaraamat ]]&[2 Periood: x&Konto: 1000 Kassa &]&")));
    EXPECT_TRUE(qtf::parse(body).error.isEmpty());
    // Without a start: no opening balance, four steps.
    steps = 0;
    ASSERT_TRUE(book.Load(
        QDate(), QDate(), QStringLiteral("1000"), [&steps] { return ++steps > 0; }, figures));
    EXPECT_EQ(steps, 4);
    body = CashBook::Body(figures, lookupLedgerNames());
    EXPECT_TRUE(body.contains(QStringLiteral("Algsaldo:: :: :: :: [> 0,00]")));
    EXPECT_TRUE(body.contains(QStringLiteral("Lõppsaldo :: :: :: :: [> 81,00]")));
    // A cancel ends the reading.
    EXPECT_FALSE(book.Load(
        QDate(), QDate(), QStringLiteral("1000"), [] { return false; }, figures));
    EXPECT_TRUE(book.error().isEmpty());
}

// A filter line names its code by the finder passed in: a listed code by its
// name (even an empty one), an unlisted code, or any code without a finder,
// by itself.
TEST(LedgerHeader, FilterLinesNameCodesByTheFinderGiven)
{
    const NameFinder names = [](const QString &code) -> std::optional<QString> {
        if (code == u"1000")
            return QStringLiteral("Kassa & pank");
        if (code == u"NIMETA")
            return QString();
        return std::nullopt;
    };
    EXPECT_EQ(codeFilter("Konto", QStringLiteral("1000"), names).name, QStringLiteral("Kassa & pank"));
    EXPECT_EQ(codeFilter("Konto", QStringLiteral("9XX"), names).name, QStringLiteral("9XX"));
    EXPECT_EQ(codeFilter("Konto", QStringLiteral("NIMETA"), names).name, QString());
    EXPECT_EQ(codeFilter("Konto", QStringLiteral("1000"), {}).name, QStringLiteral("1000"));
    EXPECT_TRUE(codeFilter("Konto", QString(), names).caption.isEmpty());
    const QString h = ledgerPageHeader("Pearaamat", QString(), {codeFilter("Konto", QStringLiteral("1000"), names)}, QString());
    EXPECT_TRUE(h.endsWith(QStringLiteral("[2 Konto: 1000 Kassa `& pank &]"))) << h.toStdString();
}

TEST_F(GeneralLedgerTest, PageHeaderPieces)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update ORGANISATION set NAME = 'Firma & [Pood]'")));
    LoadCompanyData();
    LedgerInputs in;
    in.account = QStringLiteral("1000");
    in.department = QStringLiteral("EIOLE");
    in.names = lookupLedgerNames();
    const QString h = GeneralLedger::Header(QString(), in);
    EXPECT_TRUE(h.startsWith(QStringLiteral("Firma `& `[Pood`]&[> [1 Leht: ??P/??C&]][3 [* Pearaamat ]]&"
                                            "[2 Konto: 1000 Kassa &Osakond: EIOLE EIOLE &]&[1* {{2:2:2:3:2:2:3:3:3~t5;b5;w1")))
        << h.toStdString();
    EXPECT_TRUE(h.contains(QStringLiteral(" Kanne:: Kuupäev:: Dok.nr::"))) << h.toStdString();
    // No date and no filter: "[2 " straight before "]&".
    EXPECT_TRUE(
        DayBook::Header(QString(), LedgerInputs()).contains(QStringLiteral("[3 [* Päevaraamat ]]&[2 ]&[1* {{3:1:1:3:2:2~;t5 ")));
    // A register without a heading in its header closes the block with "]".
    EXPECT_TRUE(ledgerPageHeader("Laoseis", QString(), {}, QString()).endsWith(QStringLiteral("[3 [* Laoseis ]]&[2 ]")));
    const qtf::Document doc = qtf::parse(Report::expandPageFieldsText(h, 1, 2, QDate(2024, 1, 1)));
    EXPECT_TRUE(doc.error.isEmpty());
    EXPECT_TRUE(qtf::plainText(doc).startsWith(QStringLiteral("Firma & [Pood]\nLeht: 1/2\n")));
}

namespace {

// Books drawn at random (fixed seed) on a few accounts, one of them not in
// the chart, with two opening documents, clients, departments, shared and
// missing entry numbers and Null amounts; every amount in whole cents.
class LedgerFiguresTest : public LedgerCompanyTest {
protected:
    void SetUp() override
    {
        LedgerCompanyTest::SetUp();
        const char *accounts[] = {"1000", "1010", "1200", "2100", "4000", "12", "9XX"};
        const char *clients[] = {nullptr, "OSTJA", "TARNIJA", "PUUDUB"};
        const char *departments[] = {nullptr, "YLD", "MYYK"};
        QRandomGenerator rng(31);
        auto code = [](const char *c) { return c ? QVariant(QString::fromLatin1(c)) : QVariant(); };
        auto cents = [&rng] { return QVariant(double(rng.bounded(1, 100000)) / 100); };
        ASSERT_TRUE(runInTransaction(companyDb(), [&] {
            sql::Query q(companyDb());
            bool ok = q.exec(sql::Insert(col::ACCOUNTINITLIST).set(col::ID, 1).set(col::DOCDATE, QStringLiteral("2023-12-31")))
                && q.exec(sql::Insert(col::ACCOUNTINITLIST).set(col::ID, 2).set(col::DOCDATE, QStringLiteral("2024-06-30")));
            for (int doc = 1; doc <= 2 && ok; ++doc)
                for (const char *a : accounts)
                    ok = ok
                        && q.exec(sql::Insert(col::ACCOUNTINITDATA)
                                      .set(col::DOCID, doc)
                                      .set(col::ACCOUNT, code(a))
                                      .set(rng.bounded(2) ? col::DSUM : col::CSUM, cents()));
            for (int doc = 1; doc <= 400 && ok; ++doc) {
                const QString date = SqlDateText(QDate(2023, 7, 1).addDays(rng.bounded(700)));
                const QVariant entryNo = doc % 17 == 0 ? QVariant() : QVariant(doc % 13 == 0 ? 5 : doc);
                const int rows = 2 + int(rng.bounded(3));
                for (int r = 0; r < rows && ok; ++r) {
                    const int kind = int(rng.bounded(10));
                    sql::Insert row = sql::Insert(col::ENTRIES)
                                          .set(col::DOCID, doc)
                                          .set(col::ENTRYNO, entryNo)
                                          .set(col::DOCTYPE, QStringLiteral("I"))
                                          .set(col::DOCNO, QStringLiteral("M%1").arg(doc))
                                          .set(col::TRDATE, date)
                                          .set(col::ACCOUNT, code(accounts[rng.bounded(7)]))
                                          .set(col::CLIENTID, code(clients[rng.bounded(4)]))
                                          .set(col::DEPARTMENTID, code(departments[rng.bounded(3)]));
                    if (kind != 0) // some rows carry no amount at all
                        row.set(kind % 2 ? col::DSUM : col::CSUM, cents());
                    ok = q.exec(row);
                }
            }
            return ok;
        }));
    }

    QList<LedgerAccount> figures(const LedgerInputs &in)
    {
        GeneralLedger gl(companyDb());
        QList<LedgerAccount> accounts;
        EXPECT_TRUE(gl.Load(
            in, [] { return true; }, accounts))
            << gl.error().toStdString();
        return accounts;
    }

    // Debit minus credit in cents per account, of the rows a statement selects
    // (ACCOUNT, DSUM, CSUM).
    QHash<QString, qint64> centsByAccount(const QString &select, const QVariantList &values)
    {
        QHash<QString, qint64> out;
        QSqlQuery q(companyDb());
        q.prepare(select);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << select.toStdString();
        while (q.next())
            out[q.value(0).toString()] += CentsOf(q.value(1).toDouble()) - CentsOf(q.value(2).toDouble());
        return out;
    }
};

} // namespace

TEST_F(LedgerFiguresTest, EveryAccountsFiguresAreTheSumsOfItsRows)
{
    struct Case {
        QDate from, to;
        const char *account;
        const char *department;
    };
    const Case cases[] = {
        {QDate(), QDate(), "", ""},
        {QDate(2024, 1, 1), QDate(2024, 12, 31), "", ""},
        {QDate(2024, 3, 15), QDate(2025, 2, 1), "", ""},
        {QDate(2024, 7, 1), QDate(), "1200", ""},
        {QDate(2023, 12, 31), QDate(2024, 9, 30), "", "MYYK"},
    };
    for (const Case &c : cases) {
        LedgerInputs in;
        in.from = c.from;
        in.to = c.to;
        in.account = QString::fromLatin1(c.account);
        in.department = QString::fromLatin1(c.department);
        const QString what = QStringLiteral("%1..%2 %3 %4")
                                 .arg(c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate), in.account, in.department);
        QString filter;
        QVariantList filterValues;
        if (!in.account.isEmpty()) {
            filter += QStringLiteral(" and ACCOUNT = ?");
            filterValues << in.account;
        }
        if (!in.department.isEmpty()) {
            filter += QStringLiteral(" and DEPARTMENTID = ?");
            filterValues << in.department;
        }

        // The balance before the start: the latest opening document dated
        // before it and the entries after that document's date.
        QHash<QString, qint64> opening;
        if (c.from.isValid()) {
            const QString start = SqlDateText(c.from);
            const QString docDate = c.from > QDate(2024, 6, 30) ? QStringLiteral("2024-06-30")
                : c.from > QDate(2023, 12, 31)                  ? QStringLiteral("2023-12-31")
                                                                : QString();
            if (!docDate.isEmpty())
                opening = centsByAccount(QStringLiteral("select ACCOUNT, DSUM, CSUM from ACCOUNTINITDATA where DOCID = "
                                                        "(select ID from ACCOUNTINITLIST where DOCDATE = ?)")
                                             + filter,
                                         QVariantList{docDate} + filterValues);
            const QHash<QString, qint64> before =
                centsByAccount(QStringLiteral("select ACCOUNT, DSUM, CSUM from ENTRIES where TRDATE > ? and TRDATE < ?") + filter,
                               QVariantList{docDate.isEmpty() ? QStringLiteral("0") : docDate, start} + filterValues);
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                opening[it.key()] += it.value();
        }
        QString period = QStringLiteral("select ACCOUNT, DSUM, CSUM from ENTRIES where 1") + filter;
        QVariantList periodValues = filterValues;
        if (c.from.isValid()) {
            period += QStringLiteral(" and TRDATE >= ?");
            periodValues << SqlDateText(c.from);
        }
        if (c.to.isValid()) {
            period += QStringLiteral(" and TRDATE <= ?");
            periodValues << SqlDateText(c.to);
        }
        QHash<QString, qint64> debit, credit;
        {
            QSqlQuery q(companyDb());
            q.prepare(period);
            for (const QVariant &v : std::as_const(periodValues))
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
            while (q.next()) {
                debit[q.value(0).toString()] += CentsOf(q.value(1).toDouble());
                credit[q.value(0).toString()] += CentsOf(q.value(2).toDouble());
            }
        }

        const QList<LedgerAccount> accounts = figures(in);
        QStringList listed;
        for (const LedgerAccount &a : accounts) {
            listed << a.account;
            EXPECT_EQ(CentsOf(a.opening.value()), opening.value(a.account))
                << a.account.toStdString() << " " << what.toStdString();
            EXPECT_EQ(CentsOf(a.debit.value()), debit.value(a.account)) << a.account.toStdString() << " " << what.toStdString();
            EXPECT_EQ(CentsOf(a.credit.value()), credit.value(a.account)) << a.account.toStdString() << " " << what.toStdString();
            EXPECT_EQ(CentsOf(a.closing().value()), opening.value(a.account) + debit.value(a.account) - credit.value(a.account));
            // The lines in print order: by entry number (none first), then date.
            for (qsizetype i = 1; i < a.postings.size(); ++i) {
                const LedgerPosting &p = a.postings.at(i - 1), &n = a.postings.at(i);
                EXPECT_TRUE(p.entryNo < n.entryNo || (p.entryNo == n.entryNo && p.date <= n.date)) << what.toStdString();
            }
        }
        // Listed are exactly the accounts with a balance before the period or an amount in it, in code order.
        QStringList expected;
        for (const QString &a : opening.keys() + debit.keys() + credit.keys())
            if ((opening.value(a) != 0 || debit.value(a) != 0 || credit.value(a) != 0) && !expected.contains(a))
                expected << a;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << what.toStdString();
    }
}

TEST_F(LedgerFiguresTest, ADocumentsRowsOnOneAccountClientDepartmentAndProjectAreOneLine)
{
    const LedgerInputs all;
    qsizetype lines = 0;
    for (const LedgerAccount &a : figures(all))
        lines += a.postings.size();
    // One line per document, account, entry number, client, department and
    // project with an amount, as the database groups them.
    const QVariant groups = company->scalar(QStringLiteral(
        "select count(*) from (select 1 from ENTRIES group by DOCID, ACCOUNT, ENTRYNO, CLIENTID, DEPARTMENTID, PROJECTID "
        "having sum(DSUM) is not null or sum(CSUM) is not null)"));
    EXPECT_EQ(lines, groups.toLongLong());
    EXPECT_LT(lines, company->scalar(QStringLiteral("select count(*) from ENTRIES")).toLongLong());
}

TEST_F(LedgerFiguresTest, TheDayBookHoldsEveryRowOfItsDocumentsInIdOrder)
{
    LedgerInputs in;
    in.from = QDate(2024, 1, 1);
    in.to = QDate(2024, 12, 31);
    in.department = QStringLiteral("YLD");
    DayBook book(companyDb());
    QList<DayBookDocument> documents;
    ASSERT_TRUE(book.Load(
        in, [] { return true; }, documents))
        << book.error().toStdString();
    QSqlQuery q(companyDb());
    ASSERT_TRUE(q.exec(QStringLiteral("select DOCNO, ACCOUNT, DSUM, CSUM from ENTRIES where DEPARTMENTID = 'YLD' and TRDATE >= "
                                      "'2024-01-01' and TRDATE <= '2024-12-31' order by DOCID, ID")));
    qsizetype d = -1, l = 0;
    QString docNo;
    while (q.next()) {
        if (d < 0 || q.value(0).toString() != docNo) {
            ++d;
            l = 0;
            docNo = q.value(0).toString();
            ASSERT_LT(d, documents.size());
            EXPECT_EQ(documents.at(d).docNo, docNo);
        }
        ASSERT_LT(l, documents.at(d).lines.size());
        const DayBookLine &line = documents.at(d).lines.at(l++);
        EXPECT_EQ(line.account, q.value(1).toString());
        EXPECT_EQ(line.debit, amountOf(q.value(2)));
        EXPECT_EQ(line.credit, amountOf(q.value(3)));
    }
    EXPECT_EQ(documents.size(), d + 1);
    EXPECT_GT(documents.size(), 10);
}

// Read in parts (as the report window gets a long ledger), the general ledger
// and the day book are what one read gives: the same accounts and documents
// with the same figures, whatever the size of the parts and of the slices
// Begin reads in (slices of a few rows cut accounts, dates and documents).
// Rows without an account (NULL or "") or without a document are among them.
// Each selection of the books is a case of its own.
namespace {

const char *const kPartsSelections[] = {"AllDates", "Year", "Account1200JulyToJune", "FromALaterDateOn", "Account1200"};

LedgerInputs partsInputs(int index)
{
    const LedgerInputs inputs[] = {LedgerInputs{}, period(QDate(2024, 1, 1), QDate(2024, 12, 31)),
                                   period(QDate(2024, 7, 1), QDate(2025, 6, 30), QStringLiteral("1200")),
                                   period(QDate(2025, 1, 1), QDate()), period(QDate(), QDate(), QStringLiteral("1200"))};
    static_assert(std::size(inputs) == std::size(kPartsSelections));
    return inputs[index];
}

class PartsOfOneSelection : public LedgerFiguresTest, public testing::WithParamInterface<int> {};

std::string partsSelectionName(const testing::TestParamInfo<int> &info) { return kPartsSelections[info.param]; }

} // namespace

TEST_P(PartsOfOneSelection, PartsTogetherAreWhatOneReadGives)
{
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) values "
        "(NULL, 7, 'I', 'N1', '2024-05-05', '1000', 12.5, NULL), (NULL, 8, 'I', 'N2', '2024-05-06', '4000', NULL, 12.5), "
        "(500, 9, 'I', 'E1', '2024-05-07', NULL, 3.25, NULL), (500, 9, 'I', 'E1', '2024-05-07', '', NULL, 3.25), "
        "(501, 10, 'I', 'E2', '2024-05-08', '', 1.5, NULL), (501, 10, 'I', 'E2', '2024-05-08', '1000', NULL, 1.5)")));
    const LedgerInputs in = partsInputs(GetParam());
    GeneralLedger whole(companyDb());
    QList<LedgerAccount> accounts;
    ASSERT_TRUE(whole.Load(
        in, [] { return true; }, accounts))
        << whole.error().toStdString();
    QString wholeRows;
    GeneralLedger::AppendRows(accounts, lookupLedgerNames(), wholeRows);
    DayBook wholeBook(companyDb());
    QList<DayBookDocument> documents;
    ASSERT_TRUE(wholeBook.Load(
        in, [] { return true; }, documents))
        << wholeBook.error().toStdString();
    QString wholeDays;
    DayBook::AppendRows(documents, lookupLedgerNames(), wholeDays);
    ASSERT_GT(documents.size(), 3);

    // Parts of 1, 5, 60 rows, one part, and a first part of one row with
    // the rest in the report window's ranges (0); each in Begin's slices
    // and in slices of 4 rows.
    for (const qsizetype size : {qsizetype(1), qsizetype(5), qsizetype(60), qsizetype(100000), qsizetype(0)})
        for (const qint64 slice : {kLedgerSliceRows, qint64(4)}) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(slice);
            qsizetype rows = size == 0 ? 1 : size;
            GeneralLedger gl(companyDb(), slice);
            int steps = 0, polls = 0;
            ASSERT_TRUE(gl.Begin(
                in, [&steps] { return ++steps > 0; }, [&polls] { return ++polls > 0; }))
                << gl.error().toStdString();
            EXPECT_EQ(steps, 2);
            // Every row of the books is read from the first slices, nothing
            // counted in Begin. A period's rows are counted in Begin, with the
            // balances before it, only where the date index finds them few:
            // no more than its first 16 slices of each, a poll between them.
            if (in.account.isEmpty()) {
                if (!in.from.isValid() && !in.to.isValid()) {
                    EXPECT_EQ(polls, 0);
                } else {
                    EXPECT_LE(polls, 2 * 16);
                }
            }
            QList<LedgerAccount> all, part;
            QString partRows;
            int parts = 0;
            while (!gl.atEnd()) {
                const qsizetype asked = rows;
                ASSERT_TRUE(gl.Next(part, asked)) << gl.error().toStdString();
                GeneralLedger::AppendRows(part, lookupLedgerNames(), partRows);
                // No more postings than asked for, however long an account.
                qsizetype postings = 0;
                for (const LedgerAccount &a : std::as_const(part))
                    postings += a.postings.size();
                EXPECT_LE(postings, asked);
                // The accounts as they end, with their whole turnover.
                for (const LedgerAccount &a : std::as_const(part))
                    if (a.ends)
                        all << a;
                ++parts;
                if (size == 0)
                    rows = GeneralLedger::kRestRows;
            }
            EXPECT_EQ(partRows, wholeRows);
            ASSERT_EQ(all.size(), accounts.size());
            for (qsizetype i = 0; i < all.size(); ++i) {
                EXPECT_EQ(all[i].account, accounts[i].account);
                EXPECT_EQ(all[i].opening, accounts[i].opening);
                EXPECT_EQ(all[i].debit, accounts[i].debit);
                EXPECT_EQ(all[i].credit, accounts[i].credit);
            }
            if (size == 1 && accounts.size() > 1) {
                EXPECT_GE(parts, accounts.size());
            }
            rows = size == 0 ? 1 : size;

            DayBook book(companyDb(), slice);
            ASSERT_TRUE(book.Begin(in, [] { return true; })) << book.error().toStdString();
            QList<DayBookDocument> docs;
            QString days;
            parts = 0;
            while (!book.atEnd()) {
                const qsizetype asked = rows;
                ASSERT_TRUE(book.Next(docs, asked)) << book.error().toStdString();
                if (size == 0)
                    rows = DayBook::kRestRows;
                // About `rows` rows, however long a document.
                qsizetype lines = 0;
                for (const DayBookDocument &d : std::as_const(docs))
                    lines += d.lines.size();
                EXPECT_LE(lines, 2 * asked);
                DayBook::AppendRows(docs, lookupLedgerNames(), days);
                ++parts;
            }
            EXPECT_EQ(days, wholeDays);
            if (size < 100000) {
                EXPECT_GT(parts, 1);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(EachSelection, PartsOfOneSelection, testing::Range(0, int(std::size(kPartsSelections))),
                         partsSelectionName);

namespace {

// Books where one account and one document are long: the first account in
// code order, 1000, has a line in each of 40 documents, its entry numbers out
// of the order of the documents (some shared, some missing) and some
// documents with two lines on it, and last in print order 150 lines that
// round to no cent; document 200 has 24 rows, the last three of them in no
// department; account 12 has only a balance before 2024, from the opening
// document and from an entry after it.
class LongPartsTest : public GeneralLedgerTest {
protected:
    void SetUp() override
    {
        GeneralLedgerTest::SetUp();
        ASSERT_TRUE(runInTransaction(companyDb(), [] {
            sql::Query q(companyDb());
            auto row = [&q](int doc, const QVariant &entryNo, const QString &date, const char *account, const SqlId &side,
                            double amount, const char *department = nullptr) {
                return q.exec(sql::Insert(col::ENTRIES)
                                  .set(col::DOCID, doc)
                                  .set(col::ENTRYNO, entryNo)
                                  .set(col::DOCTYPE, QStringLiteral("I"))
                                  .set(col::DOCNO, QStringLiteral("L%1").arg(doc))
                                  .set(col::TRDATE, date)
                                  .set(col::ACCOUNT, QString::fromLatin1(account))
                                  .set(side, amount)
                                  .set(col::DEPARTMENTID, department ? QVariant(QString::fromLatin1(department)) : QVariant()));
            };
            bool ok = q.exec(sql::Insert(col::ACCOUNTINITLIST).set(col::ID, 1).set(col::DOCDATE, QStringLiteral("2023-06-30")));
            for (const auto &[account, side, amount] :
                 {std::tuple{"1000", col::DSUM, 500.0}, std::tuple{"2100", col::CSUM, 460.0}, std::tuple{"12", col::DSUM, 40.0}})
                ok = ok
                    && q.exec(sql::Insert(col::ACCOUNTINITDATA)
                                  .set(col::DOCID, 1)
                                  .set(col::ACCOUNT, QString::fromLatin1(account))
                                  .set(side, amount));
            ok = ok && row(100, 100, QStringLiteral("2023-09-01"), "12", col::DSUM, 25)
                && row(100, 100, QStringLiteral("2023-09-01"), "4000", col::CSUM, 25);
            for (int doc = 1; doc <= 40 && ok; ++doc) {
                const QVariant entryNo = doc % 13 == 0 ? QVariant() : QVariant(doc % 9 == 0 ? 5 : doc * 7 % 41);
                const QString date = SqlDateText(QDate(2024, 1, 1).addDays(doc * 37 % 300));
                const double amount = doc * 1.25;
                ok = row(doc, entryNo, date, "1000", col::DSUM, amount) && row(doc, entryNo, date, "4000", col::CSUM, amount);
                if (doc % 4 == 0)
                    ok = ok && row(doc, entryNo, date, "1000", col::CSUM, 0.5) && row(doc, entryNo, date, "2100", col::DSUM, 0.5);
                if (doc % 5 == 0)
                    ok = ok && row(doc, entryNo, date, "1000", col::DSUM, 2, "YLD")
                        && row(doc, entryNo, date, "2100", col::CSUM, 2);
            }
            // Lines that round to no cent, last in print order.
            for (int doc = 300; doc < 450 && ok; ++doc)
                ok = row(doc, doc, QStringLiteral("2024-12-01"), "1000", col::DSUM, 0.001)
                    && row(doc, doc, QStringLiteral("2024-12-01"), "4000", col::CSUM, 0.001);
            for (int r = 0; r < 24 && ok; ++r)
                ok = row(200, 77, QStringLiteral("2024-05-05"), r % 2 ? "1010" : "4000", r % 2 ? col::DSUM : col::CSUM,
                         10 + r / 2, r < 21 && r % 3 == 0 ? "YLD" : nullptr);
            return ok;
        }));
    }
};

// Read through the ledger's rows as the report window reads them (a first
// part, then the rest in parts of the same size).
template <class Book, class Figures>
QString readInParts(Book &book, const LedgerInputs &in, qsizetype rows, const std::function<void(const Figures &)> &part)
{
    EXPECT_TRUE(book.Begin(in, [] { return true; })) << book.error().toStdString();
    QString body;
    Figures figures;
    while (!book.atEnd()) {
        EXPECT_TRUE(book.Next(figures, rows)) << book.error().toStdString();
        if (!book.error().isEmpty())
            break;
        part(figures);
        Book::AppendRows(figures, lookupLedgerNames(), body);
    }
    return body;
}

} // namespace

// A long account goes on across parts of a few postings, a long document
// across parts of a few rows: the parts print what one read prints, the
// opening line of an account in its first part only, its turnover and
// closing lines in its last, a document's heading in its first part and the
// empty row after it in its last. That holds for the first account being the
// long one, an account with only a balance before the period, an account
// ending where a part ends and a document ending where a run of its rows
// ends. Each selection of the books is a case of its own, with the shapes
// its parts show.
namespace {

struct LongPartsCase {
    const char *name;
    // What some part of its reads must show: the first account going on
    // into the next part, an account ending where a part ends, an account's
    // closing lines alone in a part, account 12 with its balance before and
    // no posting. Together the selections show each.
    bool firstGoesOn, endsWithAPart, totalsAlone, openingOnly;
};

const LongPartsCase kLongPartsCases[] = {
    {"Year", true, true, true, true},
    {"YearOfDepartment", true, true, false, false},
    {"AllDates", true, true, true, false},
    {"Account1000AllDates", true, true, true, false},
};

LedgerInputs longPartsInputs(int index)
{
    LedgerInputs year = period(QDate(2024, 1, 1), QDate(2024, 12, 31));
    LedgerInputs department = year;
    department.department = QStringLiteral("YLD");
    const LedgerInputs inputs[] = {year, department, LedgerInputs{}, period(QDate(), QDate(), QStringLiteral("1000"))};
    static_assert(std::size(inputs) == std::size(kLongPartsCases));
    return inputs[index];
}

class LongPartsOfOneSelection : public LongPartsTest, public testing::WithParamInterface<int> {};

std::string longPartsName(const testing::TestParamInfo<int> &info) { return kLongPartsCases[info.param].name; }

} // namespace

TEST_P(LongPartsOfOneSelection, ALongAccountOrDocumentGoesOnAcrossPartsAsOneReadPrintsIt)
{
    const LongPartsCase &c = kLongPartsCases[GetParam()];
    const LedgerInputs in = longPartsInputs(GetParam());
    bool firstGoesOn = false, endsWithAPart = false, totalsAlone = false, openingOnly = false;
    const QString wholeLedger = ledger(in), wholeDays = dayBook(in);
    for (const qsizetype rows : {1, 2, 3, 4, 5, 6, 7, 8, 12, 25, 60})
        for (const qint64 slice : {kLedgerSliceRows, qint64(3)}) {
            SCOPED_TRACE(rows);
            SCOPED_TRACE(slice);
            // Each account starts once, then goes on, then ends once.
            QString open; // the account started and not ended
            bool first = true;
            GeneralLedger gl(companyDb(), slice);
            const QString ledger =
                readInParts<GeneralLedger, QList<LedgerAccount>>(gl, in, rows, [&](const QList<LedgerAccount> &part) {
                    qsizetype postings = 0;
                    for (const LedgerAccount &a : part) {
                        postings += a.postings.size();
                        EXPECT_EQ(a.starts, open.isEmpty()) << a.account.toStdString();
                        EXPECT_TRUE(open.isEmpty() || open == a.account) << a.account.toStdString();
                        open = a.ends ? QString() : a.account;
                        if (first && a.account == u"1000" && !a.ends)
                            firstGoesOn = true;
                        if (a.account == u"12" && a.starts && a.ends && a.postings.isEmpty())
                            openingOnly = true;
                        if (a.ends && !a.starts && a.postings.isEmpty())
                            totalsAlone = true;
                    }
                    EXPECT_LE(postings, rows);
                    if (!part.isEmpty() && part.last().ends && !part.last().starts && postings == rows)
                        endsWithAPart = true;
                    first = false;
                });
            EXPECT_TRUE(open.isEmpty());
            EXPECT_EQ(ledger, wholeLedger);

            // Each document's heading once, then its lines, then its end once.
            bool inDocument = false;
            DayBook book(companyDb(), slice);
            const QString days =
                readInParts<DayBook, QList<DayBookDocument>>(book, in, rows, [&](const QList<DayBookDocument> &part) {
                    qsizetype lines = 0;
                    bool cut = false;
                    for (const DayBookDocument &d : part) {
                        lines += d.lines.size();
                        EXPECT_EQ(d.starts, !inDocument);
                        inDocument = !d.ends;
                        cut = cut || !d.starts || !d.ends;
                    }
                    if (cut) {
                        EXPECT_LE(lines, rows);
                    } else {
                        EXPECT_LT(lines, 2 * rows);
                    }
                });
            EXPECT_FALSE(inDocument);
            EXPECT_EQ(days, wholeDays);
        }
    if (c.firstGoesOn) {
        EXPECT_TRUE(firstGoesOn);
    }
    if (c.endsWithAPart) {
        EXPECT_TRUE(endsWithAPart);
    }
    if (c.totalsAlone) {
        EXPECT_TRUE(totalsAlone);
    }
    if (c.openingOnly) {
        EXPECT_TRUE(openingOnly);
    }
}

INSTANTIATE_TEST_SUITE_P(EachSelection, LongPartsOfOneSelection, testing::Range(0, int(std::size(kLongPartsCases))),
                         longPartsName);

// Where the database would sort the first account's rows otherwise than its
// lines print (an entry number that is not a whole number, a date that is
// not a text), a document is not a whole number, or a document's rows on the
// account differ in entry number or date, the parts still print what one
// read prints.
class OddFirstAccountTest : public LongPartsTest, public testing::WithParamInterface<const char *> {};

TEST_P(OddFirstAccountTest, PrintsAsOneRead)
{
    ASSERT_TRUE(company->exec(QString::fromLatin1(GetParam())));
    const LedgerInputs all;
    const QString whole = ledger(all);
    for (const qsizetype rows : {1, 2, 3, 5, 8, 10, 20}) {
        SCOPED_TRACE(rows);
        GeneralLedger gl(companyDb(), 7);
        EXPECT_EQ((readInParts<GeneralLedger, QList<LedgerAccount>>(gl, all, rows, [](const QList<LedgerAccount> &) {})), whole);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, OddFirstAccountTest,
    testing::Values("update ENTRIES set ENTRYNO = 'x' where DOCID = 7 and ACCOUNT = '1000'",
                    "update ENTRIES set ENTRYNO = 2.5 where DOCID = 11 and ACCOUNT = '1000'",
                    "update ENTRIES set TRDATE = NULL where DOCID = 3", "update ENTRIES set TRDATE = 20240301 where DOCID = 6",
                    // Documents 13, 26 and 39 have no entry number: their rows come first.
                    "update ENTRIES set DOCID = 13.5 where DOCID = 13", "update ENTRIES set DOCID = NULL where DOCID = 26",
                    "update ENTRIES set DOCID = 'd' where DOCID = 39", "update ENTRIES set DOCID = 'd' where DOCID = 7",
                    "update ENTRIES set ENTRYNO = 1 where DOCID = 8 and ACCOUNT = '1000' and CSUM is not null",
                    // Documents 9, 18, 27, 30 and 36 share an entry number.
                    "update ENTRIES set TRDATE = '2023-12-31' where DOCID = 36 and ACCOUNT = '1000' and CSUM is not null"));

// A write between two pieces of a long account or of a long document fails
// the read, as between any two parts.
TEST_F(LongPartsTest, BooksChangedWithinALongAccountOrDocumentFailTheRead)
{
    const LedgerInputs all;
    GeneralLedger gl(companyDb(), 3);
    ASSERT_TRUE(gl.Begin(all, [] { return true; }));
    QList<LedgerAccount> accounts;
    ASSERT_TRUE(gl.Next(accounts, 4));
    ASSERT_FALSE(accounts.isEmpty());
    ASSERT_FALSE(accounts.last().ends); // the first slice of account 1000
    DayBook book(companyDb(), 3);
    ASSERT_TRUE(book.Begin(all, [] { return true; }));
    QList<DayBookDocument> documents;
    do
        ASSERT_TRUE(book.Next(documents, 4));
    while (documents.isEmpty() || documents.last().ends);

    // An amount edited in place: the counts of rows stay.
    ASSERT_TRUE(company->exec(QStringLiteral("update ENTRIES set DSUM = DSUM + 1 where DOCID = 200 and DSUM is not null")));
    bool failed = false;
    while (!gl.atEnd() && !failed)
        failed = !gl.Next(accounts, 4);
    EXPECT_TRUE(failed);
    EXPECT_EQ(gl.error(), QStringLiteral("Kanded muutusid aruande koostamise ajal"));
    failed = false;
    while (!book.atEnd() && !failed)
        failed = !book.Next(documents, 4);
    EXPECT_TRUE(failed);
    EXPECT_EQ(book.error(), QStringLiteral("Kanded muutusid aruande koostamise ajal"));
}

// Sorting the rows of a long first account in slices answers the window
// between two: a cancel there stops the first part, with no error.
TEST_F(LongPartsTest, ACancelWhileTheFirstAccountIsSortedStopsTheRead)
{
    GeneralLedger gl(companyDb(), 3);
    ASSERT_TRUE(gl.Begin(LedgerInputs(), [] { return true; }));
    int polls = 0;
    QList<LedgerAccount> accounts;
    EXPECT_FALSE(gl.Next(accounts, 4, [&polls] { return ++polls < 3; }));
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(gl.error().isEmpty());
    EXPECT_TRUE(accounts.isEmpty());
    EXPECT_TRUE(gl.atEnd());
}

// A row written between two parts would make the parts a report of no one
// moment of the books: the part that finds it fails, and nothing of it is
// kept.
TEST_F(LedgerFiguresTest, BooksChangedBetweenPartsFailTheRead)
{
    const LedgerInputs all;
    GeneralLedger gl(companyDb());
    ASSERT_TRUE(gl.Begin(all, [] { return true; }));
    QList<LedgerAccount> accounts;
    ASSERT_TRUE(gl.Next(accounts, 1));
    ASSERT_FALSE(gl.atEnd());
    DayBook book(companyDb());
    ASSERT_TRUE(book.Begin(all, [] { return true; }));
    QList<DayBookDocument> documents;
    ASSERT_TRUE(book.Next(documents, 10));
    ASSERT_FALSE(book.atEnd());

    ASSERT_TRUE(company->exec(QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, DSUM) values "
                                             "(900, '2024-05-05', '9XX', 1), (901, '2024-05-05', '9XX', 2)")));
    bool failed = false;
    while (!gl.atEnd() && !failed)
        failed = !gl.Next(accounts, 1);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(accounts.isEmpty());
    EXPECT_EQ(gl.error(), QStringLiteral("Kanded muutusid aruande koostamise ajal"));
    EXPECT_TRUE(gl.atEnd());
    failed = false;
    while (!book.atEnd() && !failed)
        failed = !book.Next(documents, 10);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_EQ(book.error(), QStringLiteral("Kanded muutusid aruande koostamise ajal"));
}

namespace {

// A write to the company file through a connection of its own, in one
// transaction, as another program would make it: while the program holds
// the books it is refused (false), waiting for no lock.
bool writeFromAnotherConnection(const QString &path, const std::function<bool(sql::Query &)> &write)
{
    const QString name = QStringLiteral("another-window");
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open())
            written = runInTransaction(db, [&] {
                sql::Query q(db);
                return write(q);
            });
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}

// The read of a book in parts with a write between its first part and the
// next: false when a part failed, with its error.
template <class Book, class Figures>
bool readAcrossAWrite(const LedgerInputs &in, qsizetype rows, const std::function<void()> &write, QString &error)
{
    Book book(companyDb(), 5);
    EXPECT_TRUE(book.Begin(in, [] { return true; })) << book.error().toStdString();
    Figures part;
    EXPECT_TRUE(book.Next(part, rows)) << book.error().toStdString();
    EXPECT_FALSE(book.atEnd());
    write();
    while (!book.atEnd()) {
        if (!book.Next(part, rows)) {
            EXPECT_TRUE(part.isEmpty());
            EXPECT_TRUE(book.atEnd());
            error = book.error();
            return false;
        }
    }
    return true;
}

} // namespace

// Whatever a write between two parts keeps of the counts of rows, the read
// fails and nothing of it is kept: the parts would be of two states of the
// books. The program holds its open books: another program's write between
// the parts is refused, and the read goes on, of one moment.
TEST_F(LedgerFiguresTest, AnyWriteBetweenPartsFailsTheRead)
{
    // Rows of the later documents, by ID.
    auto rowsOf = [](int doc) {
        QList<qint64> ids;
        sql::Query q(companyDb());
        EXPECT_TRUE(q.forEachRow(sql::Select({col::ID}).from(col::ENTRIES).where(col::DOCID == doc).orderBy({col::ID}),
                                 [&] { ids << q.value(0).toLongLong(); }));
        return ids;
    };
    auto valueOf = [](qint64 id, const SqlId &column) {
        sql::Query q(companyDb());
        return q.scalar(sql::Select({column}).from(col::ENTRIES).where(col::ID == id)).value();
    };
    using Write = std::function<bool(sql::Query &)>;
    const struct {
        const char *what;
        Write write;
    } edits[] = {
        {"an amount edited in place",
         [&](sql::Query &q) {
             const qint64 id = rowsOf(399).front();
             return q.exec(sql::Update(col::ENTRIES)
                               .set(col::DSUM, sql::coalesce(col::DSUM, 0) + 150.0)
                               .set(col::CSUM, QVariant())
                               .where(col::ID == id));
         }},
        {"the accounts of two rows of later documents swapped",
         [&](sql::Query &q) {
             const qint64 a = rowsOf(398).front();
             const QVariant accountA = valueOf(a, col::ACCOUNT);
             qint64 b = -1;
             for (const qint64 id : rowsOf(399))
                 if (valueOf(id, col::ACCOUNT) != accountA)
                     b = id;
             EXPECT_GE(b, 0);
             const QVariant accountB = valueOf(b, col::ACCOUNT);
             return q.exec(sql::Update(col::ENTRIES).set(col::ACCOUNT, accountB).where(col::ID == a))
                 && q.exec(sql::Update(col::ENTRIES).set(col::ACCOUNT, accountA).where(col::ID == b));
         }},
        {"a row deleted and another added in the same later document",
         [&](sql::Query &q) {
             const qint64 id = rowsOf(400).front();
             sql::Insert row(col::ENTRIES);
             for (const SqlId &column : {col::DOCID, col::ENTRYNO, col::DOCTYPE, col::DOCNO, col::TRDATE, col::ACCOUNT,
                                         col::CLIENTID, col::DEPARTMENTID})
                 row.set(column, valueOf(id, column));
             row.set(col::DSUM, 250.0);
             return q.exec(sql::Delete(col::ENTRIES).where(col::ID == id)) && q.exec(row);
         }},
        {"rows added",
         [](sql::Query &q) {
             return q.exec(sql::Insert(col::ENTRIES)
                               .set(col::DOCID, 900)
                               .set(col::TRDATE, QStringLiteral("2024-05-05"))
                               .set(col::ACCOUNT, QStringLiteral("9XX"))
                               .set(col::DSUM, 1.0));
         }},
    };
    const LedgerInputs all;
    const QString path = companyDb().databaseName();
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.what);
        const auto refused = [&] { EXPECT_FALSE(writeFromAnotherConnection(path, edit.write)); };
        QString error;
        EXPECT_TRUE((readAcrossAWrite<GeneralLedger, QList<LedgerAccount>>(all, 5, refused, error))) << error.toStdString();
        EXPECT_TRUE((readAcrossAWrite<DayBook, QList<DayBookDocument>>(all, 10, refused, error))) << error.toStdString();
        auto write = [&] {
            ASSERT_TRUE(runInTransaction(companyDb(), [&] {
                sql::Query q(companyDb());
                return edit.write(q);
            }));
        };
        EXPECT_FALSE((readAcrossAWrite<GeneralLedger, QList<LedgerAccount>>(all, 5, write, error)));
        EXPECT_EQ(error, QStringLiteral("Kanded muutusid aruande koostamise ajal"));
        error.clear();
        EXPECT_FALSE((readAcrossAWrite<DayBook, QList<DayBookDocument>>(all, 10, write, error)));
        EXPECT_EQ(error, QStringLiteral("Kanded muutusid aruande koostamise ajal"));
    }
}

// A read of the books in parts holds no read of the file between two parts
// (the program's own checkpoint of them, as a backup makes it, would wait
// on it): no statement of the connection is left under way, and the
// program's own save goes through while a report is being read. Another
// program's is refused while the program holds the books.
TEST_F(LedgerFiguresTest, TheProgramsSaveGoesThroughBetweenParts)
{
    GeneralLedger gl(companyDb());
    ASSERT_TRUE(gl.Begin(LedgerInputs(), [] { return true; }));
    QList<LedgerAccount> part;
    ASSERT_TRUE(gl.Next(part, 1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(gl.Next(part, 5));
    ASSERT_FALSE(gl.atEnd());
    sqlite3 *const handle = sql::sqliteConnection(companyDb());
    ASSERT_NE(handle, nullptr);
    for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);
    EXPECT_FALSE(writeFromAnotherConnection(companyDb().databaseName(), [](sql::Query &q) {
        return q.exec(sql::Update(col::ENTRIES).set(col::DSUM, 1.0).where(col::DOCID == 7));
    }));
    EXPECT_TRUE(runInTransaction(companyDb(), [] {
        sql::Query q(companyDb());
        return q.exec(sql::Update(col::ENTRIES).set(col::DSUM, 2.0).where(col::DOCID == 8));
    }));
}

namespace {

// The statements run on the company connection while set.
class StatementTrace {
public:
    StatementTrace()
        : m_watch([this](const QString &sql) {
              if (!m_texts.contains(sql))
                  m_texts << sql;
          })
    {}

    bool ok() const { return m_watch.handle() != nullptr; }
    // The lines of the query plan of a statement's text, its parameters unbound.
    QStringList plan(const QString &text) const { return m_watch.plan(text); }
    QStringList take()
    {
        QStringList out = m_texts;
        m_texts.clear();
        return out;
    }

private:
    QStringList m_texts;
    StatementWatch m_watch;
};

} // namespace

// What Begin reads and the parts after the first read slice by slice and
// range by range, each through an index by its bounds and with no sort of
// its rows: the database never scans or sorts the period as a whole. (A
// slice's counts and sums per account or document are grouped in a B-tree of
// that slice's rows.)
TEST_F(LedgerFiguresTest, SlicesAndRangesAreFoundThroughAnIndexWithoutASort)
{
    StatementTrace trace;
    ASSERT_TRUE(trace.ok());
    const LedgerInputs inputs[] = {LedgerInputs{}, period(QDate(2024, 1, 1), QDate(2024, 12, 31)),
                                   period(QDate(2024, 3, 15), QDate()), period(QDate(), QDate(2024, 6, 30)),
                                   period(QDate(2024, 7, 1), QDate(2025, 6, 30), QStringLiteral("1200"))};
    QStringList statements;
    for (LedgerInputs in : inputs) {
        for (const bool department : {false, true}) {
            in.department = department ? QStringLiteral("YLD") : QString();
            GeneralLedger gl(companyDb(), 30);
            ASSERT_TRUE(gl.Begin(in, [] { return true; })) << gl.error().toStdString();
            QList<LedgerAccount> part;
            ASSERT_TRUE(gl.Next(part, 100)); // the first part is read through the account index
            trace.take();
            while (!gl.atEnd())
                ASSERT_TRUE(gl.Next(part, 40)) << gl.error().toStdString();
            statements += trace.take();
            DayBook book(companyDb(), 30);
            ASSERT_TRUE(book.Begin(in, [] { return true; })) << book.error().toStdString();
            QList<DayBookDocument> documents;
            while (!book.atEnd())
                ASSERT_TRUE(book.Next(documents, 40)) << book.error().toStdString();
            statements += trace.take();
            GeneralLedger again(companyDb(), 30);
            ASSERT_TRUE(again.Begin(in, [] { return true; }));
            statements += trace.take();
        }
    }
    statements.removeDuplicates();
    int entryReads = 0;
    for (const QString &text : std::as_const(statements)) {
        if (!text.contains(QStringLiteral("from ENTRIES")))
            continue;
        ++entryReads;
        const QStringList lines = trace.plan(text);
        ASSERT_FALSE(lines.isEmpty()) << text.toStdString();
        const QString joined = lines.join(u'|');
        EXPECT_FALSE(joined.contains(QStringLiteral("ORDER BY"))) << text.toStdString() << "\n" << joined.toStdString();
        for (const QString &line : std::as_const(lines)) {
            if (line.contains(QStringLiteral("ENTRIES"))) {
                EXPECT_TRUE(line.startsWith(QStringLiteral("SEARCH ENTRIES"))) << text.toStdString() << "\n"
                                                                               << joined.toStdString();
            }
        }
    }
    EXPECT_GT(entryReads, 20);
}

namespace {

// Begin in slices of 10 rows with a poll that cancels at its third call.
template <class Book>
void cancelAtTheThirdPoll(const LedgerInputs &in)
{
    int polls = 0;
    Book book(companyDb(), 10);
    EXPECT_FALSE(book.Begin(
        in, [] { return true; }, [&polls] { return ++polls < 3; }));
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(book.error().isEmpty());
    EXPECT_TRUE(book.atEnd());
}

} // namespace

// A cancel from the poll between two slices stops Begin at once: no error,
// nothing to read.
TEST_F(LedgerFiguresTest, ACancelThroughThePollStopsBegin)
{
    // The day book's Begin counts the rows of a code, and finds the documents
    // of a period; the general ledger's counts those of a department, and
    // sums an account's balance before a period (every other selection is
    // read from the first slices with nothing counted first).
    LedgerInputs department = period(QDate(2024, 3, 1), QDate(2024, 9, 30));
    department.department = QStringLiteral("YLD");
    for (const LedgerInputs &in :
         {period(QDate(), QDate(), QStringLiteral("1200")), period(QDate(2024, 3, 1), QDate(2024, 9, 30))})
        cancelAtTheThirdPoll<DayBook>(in);
    for (const LedgerInputs &in : {department, period(QDate(2025, 3, 1), QDate(), QStringLiteral("1200"))})
        cancelAtTheThirdPoll<GeneralLedger>(in);
}

// The general ledger of every row, of a period or of an account counts its
// first accounts in the first part's read: a cancel through its poll stops
// it at once, no error.
TEST_F(LedgerFiguresTest, ACancelThroughThePollStopsTheFirstPartOfEveryRow)
{
    for (const LedgerInputs &in : {LedgerInputs{}, period(QDate(2024, 3, 1), QDate(2024, 9, 30)),
                                   period(QDate(2025, 1, 1), QDate()), period(QDate(), QDate(), QStringLiteral("1200"))}) {
        SCOPED_TRACE(in.from.toString(Qt::ISODate).toStdString() + " " + in.account.toStdString());
        GeneralLedger gl(companyDb(), 10);
        int polls = 0;
        ASSERT_TRUE(gl.Begin(
            in, [] { return true; }, [&polls] { return ++polls > 0; }));
        EXPECT_EQ(polls, 0);
        QList<LedgerAccount> accounts;
        EXPECT_FALSE(gl.Next(accounts, 100000, [&polls] { return ++polls < 3; }));
        EXPECT_EQ(polls, 3);
        EXPECT_TRUE(gl.error().isEmpty());
        EXPECT_TRUE(accounts.isEmpty());
        EXPECT_TRUE(gl.atEnd());
    }
}

namespace {

// A general ledger and a day book read in parts of `rows` rows (after a first
// part of `first`), Begin's slices of `slice` rows: their printed rows, and
// the calls of Begin's poll.
struct PartsRead {
    QString ledger, dayBook;
    int ledgerPolls = 0, dayBookPolls = 0;
    // The general ledger's reads that count rows by account, by the end of
    // its first part and in all; and its reads of sums of entry rows by
    // account (those of the balances before the period).
    int ledgerCountsAtFirst = -1, ledgerCounts = 0;
    int ledgerEntrySums = 0;
};

// Counts the runs of the statements that count entry rows by account, and
// of those that sum them by account.
class CountRuns {
public:
    int runs = 0;
    int entrySums = 0;

private:
    StatementWatch m_watch{[this](const QString &text) {
        if (!text.contains(QStringLiteral("group by"), Qt::CaseInsensitive))
            return;
        if (text.contains(QStringLiteral("count(*)"), Qt::CaseInsensitive))
            ++runs;
        if (text.contains(QStringLiteral("lodrek_money_sum("), Qt::CaseInsensitive)
            && text.contains(QStringLiteral("from ENTRIES"), Qt::CaseInsensitive))
            ++entrySums;
    }};
};

// Sizes of the first part, of the later parts and of the slices that the
// ledgers are read in, from a row at a time to every row at once. Slices of
// rows read through the account index are a share of those (a slice of 2
// rows one of a row there, one of 13 rows one of 4 rows, one of 21 rows one
// of 7), so that they too end before, at and past the ends of the first
// part's accounts.
struct PartSizes {
    qsizetype first, rows;
    qint64 slice;
};
const PartSizes kPartSizes[] = {{1, 1, 1},
                                {1, GeneralLedger::kRestRows, 4},
                                {5, 5, 4},
                                {60, 60, kLedgerSliceRows},
                                {100000, 100000, kLedgerSliceRows},
                                {1, DayBook::kRestRows, 7},
                                {1, 1, 2},
                                {5, 5, kScatteredRowsSlower * 4 + 1},
                                {5, GeneralLedger::kRestRows, kScatteredRowsSlower * 7}};

PartsRead readInParts(const LedgerInputs &in, qsizetype first, qsizetype rows, qint64 slice)
{
    PartsRead out;
    CountRuns counts;
    GeneralLedger gl(companyDb(), slice);
    EXPECT_TRUE(gl.Begin(
        in, [] { return true; }, [&out] { return ++out.ledgerPolls > 0; }))
        << gl.error().toStdString();
    QList<LedgerAccount> accounts;
    for (qsizetype asked = first; !gl.atEnd(); asked = rows) {
        if (!gl.Next(accounts, asked)) {
            ADD_FAILURE() << gl.error().toStdString();
            break;
        }
        GeneralLedger::AppendRows(accounts, lookupLedgerNames(), out.ledger);
        if (out.ledgerCountsAtFirst < 0)
            out.ledgerCountsAtFirst = counts.runs;
    }
    out.ledgerCounts = counts.runs;
    out.ledgerEntrySums = counts.entrySums;
    DayBook book(companyDb(), slice);
    EXPECT_TRUE(book.Begin(
        in, [] { return true; }, [&out] { return ++out.dayBookPolls > 0; }))
        << book.error().toStdString();
    QList<DayBookDocument> documents;
    for (qsizetype asked = first; !book.atEnd(); asked = rows) {
        if (!book.Next(documents, asked)) {
            ADD_FAILURE() << book.error().toStdString();
            break;
        }
        DayBook::AppendRows(documents, lookupLedgerNames(), out.dayBook);
    }
    return out;
}

// The day book of the rows of in as one statement reads them, documents in
// the order of their ids and each document's rows in theirs: what it prints.
QString dayBookOfRows(const LedgerInputs &in)
{
    sql::Query q(companyDb());
    QList<DayBookDocument> documents;
    QVariant doc;
    EXPECT_TRUE(q.forEachRow(entryRowsByDocument(ledgerPeriodCondition(in)), [&] {
        if (documents.isEmpty() || q.value(0) != doc) {
            doc = q.value(0);
            documents.append({q.value(1).toString(), entryNoOf(q.value(2)), q.value(3).toString(), q.value(4).toString(), {}});
        }
        documents.last().lines.append({q.value(5).toString(), amountOf(q.value(6)), amountOf(q.value(7)), q.value(8).toString(),
                                       q.value(9).toString(), q.value(10).toString()});
    })) << q.error().toStdString();
    QString text;
    DayBook::AppendRows(documents, lookupLedgerNames(), text);
    return text;
}

} // namespace

// A period that holds every entry row of the books (the first and the last
// date within it) is read from the first slices of the account and the
// document index, nothing counted before its first part: Begin reads no
// slice. What its parts print is what the same period prints read as one,
// counted first through the date index, once an undated row (in no period)
// makes it leave a row out: whatever the sizes of the parts and the slices,
// with amounts of three decimals and sums a double does not hold to the
// cent, from the first entry's date or before it, and narrowed to an account.
TEST_F(LedgerFiguresTest, APeriodOfEveryRowPrintsFromItsFirstSlicesWhatTheCountedReadPrints)
{
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) values "
        "(601, 601, 'I', 'K1', '2024-03-03', '1200', 0.005, NULL), (601, 601, 'I', 'K1', '2024-03-03', '4000', NULL, 0.005), "
        "(602, 602, 'I', 'K2', '2024-03-04', '1200', 2.675, NULL), (602, 602, 'I', 'K2', '2024-03-04', '1200', 1.015, NULL), "
        "(602, 602, 'I', 'K2', '2024-03-04', '4000', NULL, 3.69), "
        "(603, 603, 'I', 'K3', '2024-03-05', '1000', 900000000000000.07, NULL), "
        "(603, 603, 'I', 'K3', '2024-03-05', '1000', 900000000000000.07, NULL), "
        "(603, 603, 'I', 'K3', '2024-03-05', '9XX', NULL, 1800000000000000.14)")));
    QSqlQuery dates(companyDb());
    ASSERT_TRUE(dates.exec(QStringLiteral("select min(TRDATE), max(TRDATE) from ENTRIES")) && dates.next());
    const QDate firstDate = QDate::fromString(dates.value(0).toString(), Qt::ISODate);
    const QDate lastDate = QDate::fromString(dates.value(1).toString(), Qt::ISODate);
    ASSERT_TRUE(firstDate.isValid() && lastDate.isValid());
    dates.finish();
    struct Selection {
        const char *name;
        LedgerInputs in;
        bool streamed; // read with nothing counted first
    };
    const Selection selections[] = {
        {"the books' first to last date", period(firstDate, lastDate), true},
        {"from before the first entry, no end", period(firstDate.addYears(-3), QDate()), true},
        {"no start, after the last entry", period(QDate(), lastDate.addDays(1)), true},
        {"account 1200 over every date", period(firstDate.addDays(-1), lastDate, QStringLiteral("1200")), false},
    };
    std::vector<std::vector<PartsRead>> reads;
    for (const Selection &s : selections) {
        SCOPED_TRACE(s.name);
        reads.emplace_back();
        for (const PartSizes &z : kPartSizes) {
            SCOPED_TRACE(testing::Message() << z.first << "/" << z.rows << "/" << z.slice);
            reads.back().push_back(readInParts(s.in, z.first, z.rows, z.slice));
            if (s.streamed) {
                // At most the one slice of the balance before the period,
                // which holds no row.
                EXPECT_LE(reads.back().back().ledgerPolls, 1);
                EXPECT_EQ(reads.back().back().dayBookPolls, 0);
            }
        }
    }

    ASSERT_TRUE(company->exec(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM) values "
                                             "(604, 604, 'I', 'K4', NULL, '1200', 5)")));
    for (size_t i = 0; i < std::size(selections); ++i) {
        const Selection &s = selections[i];
        SCOPED_TRACE(s.name);
        const PartsRead counted = readInParts(s.in, std::numeric_limits<qsizetype>::max(), 1, 4);
        // Counted whole before its one part.
        EXPECT_EQ(counted.ledgerCountsAtFirst, counted.ledgerCounts);
        EXPECT_GT(counted.ledgerCounts, 10);
        EXPECT_EQ(counted.dayBook, dayBookOfRows(s.in));
        QList<LedgerAccount> accounts = figures(s.in);
        QString ledger;
        GeneralLedger::AppendRows(accounts, lookupLedgerNames(), ledger);
        EXPECT_EQ(counted.ledger, ledger);
        EXPECT_TRUE(counted.dayBook.contains(QStringLiteral("K2"))) << counted.dayBook.toStdString();
        for (size_t z = 0; z < std::size(kPartSizes); ++z) {
            SCOPED_TRACE(z);
            EXPECT_EQ(reads[i][z].ledger, ledger);
            EXPECT_EQ(reads[i][z].dayBook, counted.dayBook);
        }
    }
}

// A period that leaves rows out, an account, or both are read by the general
// ledger from the first slices too: the rows are counted as far as each part
// reads, the first part's from the first slices (fewer counts by the end of
// the first part than by the end of the read); and the parts of both ledgers
// print what one read of the rows prints, whatever the sizes of the parts and
// of the slices. Over amounts of
// three decimals, sums a double does not hold to the cent, dates of '' and
// NULL, an account's code decomposed beside its composed form, documents whose
// ids do not follow their dates, and a row without a document (the day book
// then counts the period's documents first). Where no entry lies between the
// opening document and the start, none is read for the balances.
TEST_F(LedgerFiguresTest, APeriodThatLeavesRowsOutPrintsFromItsFirstSlicesWhatOneReadPrints)
{
    const QString decomposed = QStringLiteral("Ka\u0308ssa");
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) values "
                       "(601, 601, 'I', 'K1', '2024-03-03', '1200', 0.005, NULL), (601, 601, 'I', 'K1', '2024-03-03', '4000', "
                       "NULL, 0.005), (602, 602, 'I', 'K2', '2025-03-04', '1200', 2.675, NULL), "
                       "(602, 602, 'I', 'K2', '2025-03-04', '4000', NULL, 2.675), "
                       "(603, 603, 'I', 'K3', '2024-03-05', '1000', 900000000000000.07, NULL), "
                       "(603, 603, 'I', 'K3', '2024-03-05', '9XX', NULL, 900000000000000.07), "
                       "(604, 604, 'I', 'K4', '', '1200', 7.125, NULL), (605, 605, 'I', 'K5', NULL, '1200', 5, NULL), "
                       "(606, 606, 'I', 'K6', '2024-05-05', 'Ka' || char(776) || 'ssa', 1.015, NULL), "
                       "(606, 606, 'I', 'K6', '2024-05-05', 'K' || char(228) || 'ssa', NULL, 1.015), "
                       "(NULL, 607, 'I', 'K7', '2023-09-09', '1000', 3, NULL)")));
    struct Selection {
        const char *name;
        LedgerInputs in;
        bool ledgerStreamed = true; // more rows than the first part's
        bool nothingBefore = false; // no entry between the opening document and the start
    };
    LedgerInputs ofDecomposed = period(QDate(2024, 1, 1), QDate(2024, 12, 31));
    ofDecomposed.account = decomposed;
    const Selection selections[] = {
        {"a period within the books", period(QDate(2024, 1, 1), QDate(2024, 9, 30))},
        {"from a later date on", period(QDate(2025, 1, 1), QDate())},
        {"up to an early date, a row without a document in it", period(QDate(), QDate(2023, 12, 31))},
        {"account 1200 within a period", period(QDate(2024, 1, 1), QDate(2024, 9, 30), QStringLiteral("1200"))},
        {"account 1200 over every date", period(QDate(), QDate(), QStringLiteral("1200"))},
        {"a decomposed account, of one row", ofDecomposed, false},
        {"from the day after an opening document", period(QDate(2024, 7, 1), QDate(2024, 12, 31)), true, true},
        {"from the first dated entry, the row of date '' before it", period(QDate(2023, 7, 1), QDate(2024, 3, 31))},
    };
    for (const Selection &s : selections) {
        SCOPED_TRACE(s.name);
        QString ledger;
        GeneralLedger::AppendRows(figures(s.in), lookupLedgerNames(), ledger);
        const QString dayBook = dayBookOfRows(s.in);
        ASSERT_FALSE(ledger.isEmpty());
        ASSERT_FALSE(dayBook.isEmpty());
        for (const PartSizes &z : kPartSizes) {
            SCOPED_TRACE(testing::Message() << z.first << "/" << z.rows << "/" << z.slice);
            const PartsRead read = readInParts(s.in, z.first, z.rows, z.slice);
            EXPECT_EQ(read.ledger, ledger);
            EXPECT_EQ(read.dayBook, dayBook);
            if (z.slice < kLedgerSliceRows && s.ledgerStreamed) {
                EXPECT_LT(read.ledgerCountsAtFirst, read.ledgerCounts);
            }
            // The balances before the start are the opening document's: no
            // entry row is read to sum them.
            if (s.nothingBefore) {
                EXPECT_EQ(read.ledgerEntrySums, 0);
            }
        }
    }
}

namespace {

// The work of the company database while it is watched, in steps of its
// virtual machine: how much of the books the reads passed over, not a time.
class DatabaseWork {
public:
    DatabaseWork() : m_db(sql::sqliteConnection(companyDb()))
    {
        if (m_db)
            sqlite3_progress_handler(m_db, 10, &DatabaseWork::stepped, this);
    }
    ~DatabaseWork()
    {
        if (m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    DatabaseWork(const DatabaseWork &) = delete;
    DatabaseWork &operator=(const DatabaseWork &) = delete;

    bool isWatched() const { return m_db != nullptr; }
    qint64 steps() const { return m_steps; }

private:
    static int stepped(void *self)
    {
        ++static_cast<DatabaseWork *>(self)->m_steps;
        return 0;
    }
    sqlite3 *m_db = nullptr;
    qint64 m_steps = 0;
};

// Seven more years before the books' random ones: a document a month whose
// rows lie on every account, the empty code both as NULL and as '', an
// account whose rows end after two years (a balance and no later row), a
// client '' beside NULL, amounts of three decimals; and an account of the
// later opening document with no entry row at all.
class YearsOfBooksTest : public LedgerFiguresTest {
protected:
    void SetUp() override
    {
        LedgerFiguresTest::SetUp();
        const char *accounts[] = {nullptr, "", "1000", "1200", "12", "1300", "2100", "4000", "9XX"};
        ASSERT_TRUE(runInTransaction(companyDb(), [&] {
            sql::Query q(companyDb());
            bool ok = q.exec(sql::Insert(col::ACCOUNTINITDATA)
                                 .set(col::DOCID, 2)
                                 .set(col::ACCOUNT, QStringLiteral("1310"))
                                 .set(col::DSUM, 12.345));
            for (int month = 0; month < 84 && ok; ++month) {
                const QString date = SqlDateText(QDate(2016, 1, 1).addMonths(month).addDays(month % 27));
                const double amount = 1.015 + month * 0.125;
                double credit = 0;
                for (const char *a : accounts) {
                    if (a && QByteArray(a) == "1300" && month >= 24)
                        continue;
                    const bool last = a && QByteArray(a) == "9XX";
                    sql::Insert row = sql::Insert(col::ENTRIES)
                                          .set(col::DOCID, 2000 + month)
                                          .set(col::ENTRYNO, 2000 + month)
                                          .set(col::DOCTYPE, QStringLiteral("I"))
                                          .set(col::DOCNO, QStringLiteral("Y%1").arg(month))
                                          .set(col::TRDATE, date)
                                          .set(col::ACCOUNT, a ? QVariant(QString::fromLatin1(a)) : QVariant())
                                          .set(last ? col::CSUM : col::DSUM, last ? credit : amount);
                    credit += amount;
                    if (month % 3 == 0)
                        row.set(col::CLIENTID, sql::Expr::emptyText());
                    ok = q.exec(row);
                }
            }
            // '' stored as such, not as the NULL a bound empty text is.
            return ok && q.exec(QStringLiteral("update ENTRIES set ACCOUNT = '' where ACCOUNT is null and DOCID % 2 = 0"));
        }));
    }
};

} // namespace

TEST_F(GeneralLedgerTest, TheRestOfAnAccountWhoseRowsAreFewAmongManyComesInPartsOfLikeWork)
{
    // 3,000 documents of two rows each, every 30th with a row on 1200 too:
    // the account's rows are few among many.
    ASSERT_TRUE(company->exec(
        QStringLiteral("with recursive d(n) as (select 1 union all select n + 1 from d where n < 3000) "
                       "insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) "
                       "select n, n, 'I', 'M' || n, date('2020-01-01', '+' || (n / 10) || ' days'), a.code, "
                       "case when a.debit then n % 97 + 1 end, case when a.debit then null else n % 97 + 1 end "
                       "from d join (select '1000' code, 1 debit union all select '4000', 0 union all select '1200', 1) a "
                       "on a.code <> '1200' or d.n % 30 = 0 order by n, a.code")));
    const LedgerInputs in = period(QDate(), QDate(), QStringLiteral("1200"));
    const QString whole = ledger(in);

    GeneralLedger gl(companyDb());
    ASSERT_TRUE(gl.Begin(in, [] { return true; })) << gl.error().toStdString();
    QList<LedgerAccount> accounts;
    ASSERT_TRUE(gl.Next(accounts, 5)) << gl.error().toStdString();
    QString parts;
    GeneralLedger::AppendRows(accounts, lookupLedgerNames(), parts);
    // The work of each later part that reads the books.
    std::vector<qint64> work;
    DatabaseWork watch;
    ASSERT_TRUE(watch.isWatched());
    while (!gl.atEnd()) {
        const qint64 before = watch.steps();
        ASSERT_TRUE(gl.Next(accounts, 10)) << gl.error().toStdString();
        GeneralLedger::AppendRows(accounts, lookupLedgerNames(), parts);
        if (watch.steps() > before)
            work.push_back(watch.steps() - before);
    }
    EXPECT_EQ(parts, whole);
    ASSERT_GT(work.size(), size_t(20));
    // No part passes over much more of the books than the others: the first
    // of the rest is not the range of the account's next ten rows, some 300
    // documents, where the later ones span a few.
    std::vector<qint64> sorted = work;
    std::sort(sorted.begin(), sorted.end());
    const qint64 median = sorted[sorted.size() / 2];
    EXPECT_LE(sorted.back(), 4 * median) << "median " << median << ", the first " << work.front();
}

// A short period (a month, a quarter, a year) of books of many years, or no
// period at all, prints in parts what one read prints, whatever the sizes of
// the parts and the slices: the balances before the period from an opening
// document in force or from every entry before it, accounts with a balance
// and no row in the period, the empty code as NULL and as ''.
TEST_F(YearsOfBooksTest, AShortPeriodPrintsInPartsWhatOneReadPrints)
{
    struct Selection {
        const char *name;
        LedgerInputs in;
        bool openingDocument = false; // one in force: its account of no entry row is listed
    };
    const Selection selections[] = {
        {"a month of the first years", period(QDate(2017, 5, 1), QDate(2017, 5, 31))},
        {"a month of the later years", period(QDate(2022, 3, 1), QDate(2022, 3, 31))},
        {"a month after an opening document", period(QDate(2024, 7, 1), QDate(2024, 7, 31)), true},
        {"a quarter", period(QDate(2021, 4, 1), QDate(2021, 6, 30))},
        {"a year", period(QDate(2020, 1, 1), QDate(2020, 12, 31))},
        {"a month after the last entry", period(QDate(2026, 1, 1), QDate(2026, 1, 31)), true},
        {"every date", period(QDate(), QDate())},
    };
    for (const Selection &s : selections) {
        SCOPED_TRACE(s.name);
        QString ledger;
        GeneralLedger::AppendRows(figures(s.in), lookupLedgerNames(), ledger);
        ASSERT_FALSE(ledger.isEmpty());
        EXPECT_EQ(ledger.contains(QStringLiteral("Konto 1310")), s.openingDocument) << ledger.toStdString();
        const QString dayBook = dayBookOfRows(s.in);
        for (const PartSizes &z : kPartSizes) {
            SCOPED_TRACE(testing::Message() << z.first << "/" << z.rows << "/" << z.slice);
            const PartsRead read = readInParts(s.in, z.first, z.rows, z.slice);
            EXPECT_EQ(read.ledger, ledger);
            EXPECT_EQ(read.dayBook, dayBook);
        }
    }
}

// The first part of a month of books of many years reads no more of the
// account index than its first accounts' rows and a few slices, each row once
// (counted in the period or summed before it in one read), and the month's
// rows through the date index: not every year of every account it lists.
// In slices of many rows, where the month and the years before it are few
// slices' rows, they are counted and summed through the date index, and the
// first part's rows read through it too.
class MonthOfYearsTest : public YearsOfBooksTest, public testing::WithParamInterface<qint64> {};

INSTANTIATE_TEST_SUITE_P(Slices, MonthOfYearsTest, testing::Values(qint64(30), kLedgerSliceRows));

TEST_P(MonthOfYearsTest, TheFirstPartReadsItsFirstAccountsYearsOnceAndTheMonthByDate)
{
    const LedgerInputs month = period(QDate(2022, 3, 1), QDate(2022, 3, 31));
    const qint64 slice = GetParam();
    const bool byAccountIndex = slice < kLedgerSliceRows;
    QSqlQuery q(companyDb());
    // The first two accounts listed, the empty code and 1000 (whose first
    // rows lie after the month).
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from ENTRIES where ACCOUNT is null or ACCOUNT in ('', '1000')"))
                && q.next());
    const qint64 firstAccountsRows = q.value(0).toLongLong();
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from ENTRIES")) && q.next());
    const qint64 allRows = q.value(0).toLongLong();
    q.finish();
    const qint64 scattered = scatteredSliceRows(slice);

    int groupedReads = 0;
    QStringList sumsAlone, statements;
    StatementWatch watch([&](const QString &text) {
        statements << text;
        if (!text.contains(QStringLiteral("from ENTRIES"), Qt::CaseInsensitive)
            || !text.contains(QStringLiteral("group by"), Qt::CaseInsensitive))
            return;
        ++groupedReads;
        if (!text.contains(QStringLiteral("count("), Qt::CaseInsensitive))
            sumsAlone << text;
    });
    ASSERT_NE(watch.handle(), nullptr);
    GeneralLedger gl(companyDb(), slice);
    ASSERT_TRUE(gl.Begin(month, [] { return true; })) << gl.error().toStdString();
    QList<LedgerAccount> part;
    ASSERT_TRUE(gl.Next(part, kLedgerPartRows)) << gl.error().toStdString();
    ASSERT_FALSE(part.isEmpty());

    // The first accounts' slices and a few more: far fewer than the slices
    // of every account's years.
    EXPECT_LE(groupedReads, firstAccountsRows / scattered + 10) << "of " << allRows / scattered << " slices";
    if (byAccountIndex) {
        EXPECT_TRUE(sumsAlone.isEmpty()) << sumsAlone.join(u'\n').toStdString();
    } else {
        for (const QString &text : statements) {
            const QString plan = watch.plan(text).join(u'|');
            EXPECT_FALSE(plan.contains(QStringLiteral("IDX_ENTRIES$ACCOUNT"))) << text.toStdString() << "\n"
                                                                               << plan.toStdString();
        }
    }
    bool rowsRead = false;
    for (const QString &text : statements) {
        if (!text.startsWith(QStringLiteral("select DOCID, DOCTYPE"), Qt::CaseInsensitive))
            continue;
        rowsRead = true;
        const QString plan = watch.plan(text).join(u'|');
        EXPECT_TRUE(plan.contains(QStringLiteral("IDX_ENTRIES$TRDATE"))) << text.toStdString() << "\n" << plan.toStdString();
    }
    EXPECT_TRUE(rowsRead);

    // The rest still prints what one read prints.
    QString ledger;
    GeneralLedger::AppendRows(part, lookupLedgerNames(), ledger);
    while (!gl.atEnd()) {
        ASSERT_TRUE(gl.Next(part, 40)) << gl.error().toStdString();
        GeneralLedger::AppendRows(part, lookupLedgerNames(), ledger);
    }
    QString whole;
    GeneralLedger::AppendRows(figures(month), lookupLedgerNames(), whole);
    EXPECT_EQ(ledger, whole);
}
