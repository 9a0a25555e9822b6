/*
 * Checks the general ledger, the day book and the cash book from stored rows to finished report
 * markup. Each test first writes its own data to the company database, through the fixture's
 * helpers or plain SQL, and then has a report class load figures for a period and turn them into
 * qtf text. The expected strings are therefore exact markup, cell separators and blank cells
 * included, and a change of layout breaks them as surely as a change of sums. Where a test changes
 * a client or the organisation directly, it calls LoadCompanyData before building the report.
 */
#include "ledgerfixture.h"

#include "data/globals.h"
#include "data/schema.h"
#include "ledgers/cashbook.h"
#include "ledgers/daybook.h"
#include "ledgers/generalledger.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "ui/report.h"

#include <QDate>

namespace {

// Both helpers go the whole way from Load to markup and return only the rows, without the table's
// start and end, so tests can compare or search them directly. Their checks are EXPECTs: after a
// failed load the helper still returns, and the caller's own comparison runs too.
class GeneralLedgerTest : public LedgerCompanyTest {
protected:
    // The ledger's body rows for the inputs, from fresh scratch tables.
    QString ledger(const LedgerInputs &in)
    {
        GeneralLedger gl(companyDb());
        // The callback returns true at every call, so the load is never cancelled; it serves to
        // count the calls. Load has to make exactly three of them whatever the inputs, with or
        // without a start date or an account.
        int steps = 0;
        QList<LedgerAccount> accounts;
        EXPECT_TRUE(gl.Load(
            in, [&steps] { return ++steps > 0; }, accounts))
            << gl.error().toStdString();
        EXPECT_EQ(steps, 3);
        QString rows;
        // Rows alone are not a whole table. They are put between BodyStart and BodyEnd for the
        // parse, which also runs when no account has anything to show and rows is empty.
        GeneralLedger::AppendRows(accounts, rows);
        // Every body parses as one table of nine columns.
        const qtf::Document doc = qtf::parse(GeneralLedger::BodyStart() + rows + GeneralLedger::BodyEnd());
        EXPECT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
        return rows;
    }
    QString dayBook(const LedgerInputs &in)
    {
        DayBook book(companyDb());
        QList<DayBookDocument> documents;
        EXPECT_TRUE(book.Load(
            in, [] { return true; }, documents))
            << book.error().toStdString();
        QString rows;
        DayBook::AppendRows(documents, rows);
        const qtf::Document doc = qtf::parse(DayBook::BodyStart() + rows + DayBook::BodyEnd());
        EXPECT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
        return rows;
    }
};

// A null date leaves that end of the period open, and an empty account means all accounts.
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
    // Dated the same day as the opening document, so its 5 counts as already contained in the
    // document's 100. The opening balance is 100 + 50 = 150; with this entry added again it would
    // be 155.
    entry(1, "1", "I", "M1", "2024-01-01", "1000", "5", "NULL");
    entry(2, "2", "I", "M2", "2024-01-15", "1000", "50", "NULL");
    entry(3, "3", "I", "M3", "2024-02-10", "1000", "NULL", "20");
    entry(4, "4", "I", "M4", "2024-02-20", "1000", "30", "NULL");
    // February 2024 has 29 days. The closing balance follows from the opening one and the
    // turnover: 150 + 30 - 20 = 160.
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

TEST_F(GeneralLedgerTest, OpeningBalanceRules)
{
    // Two documents on the latest date before the start: the lower ID counts.
    openingDoc(7, QStringLiteral("2023-12-31"));
    // Written after document 7, so neither the order of writing nor the higher ID may decide. The
    // amounts differ widely (10, 1000 and 5000) so that the opening figure shows which document
    // was used.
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
    // With no start both entries are postings, 1 + 2 = 3, and none of the three opening documents
    // adds anything.
    EXPECT_TRUE(all.contains(QStringLiteral("Käive kokku:: :: :: [> 3,00]:: [> ]")));
    // No document before the start: every earlier entry makes the opening balance.
    EXPECT_TRUE(ledger(period(QDate(2023, 12, 31), QDate()))
                    .startsWith(QStringLiteral(" ::-2 Konto 1000 Kassa algsaldo:: :: :: [> 0,00]")));
    // An account with neither an opening balance nor a posting in the period gets no rows at all,
    // not a block of zeros.
    EXPECT_TRUE(ledger(period(QDate(2023, 12, 30), QDate(2023, 12, 30))).isEmpty());
}

// Lines are kept apart by document ID, the first argument of entry, because entry numbers may
// repeat or be NULL. Grouping by entry number would merge the two invoices numbered 5 and the two
// without a number.
TEST_F(GeneralLedgerTest, DocumentsSharingAnEntryNumberOrHavingNoneStayApart)
{
    entry(1, "5", "A", "ARVE-1", "2024-03-01", "4000", "NULL", "10");
    entry(2, "5", "A", "ARVE-2", "2024-03-02", "4000", "NULL", "20");
    entry(3, "NULL", "B", "OST-1", "2024-03-03", "4000", "1", "NULL");
    entry(4, "NULL", "B", "OST-2", "2024-03-04", "4000", "2", "NULL");
    // Two rows of one document on the same account, client, department and project: one line.
    entry(4, "NULL", "B", "OST-2", "2024-03-04", "4000", "3", "NULL");
    // Document 4 shows 2 + 3 = 5,00 on one line. The closing balance is the credits less the
    // debits: 10 + 20 - 1 - 5 = 24,00.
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
    // Begins with the same digits as account 12, so a match by prefix would bring this 9 into the
    // ledger of 12.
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
    // The account's name stands in its opening line and not in its closing line, so one match
    // means one block for the account.
    EXPECT_EQ(all.count(QStringLiteral("Konto 1200 Nõuded")), 1);
}

// Stored text may hold the characters that qtf reads as markup. Each is written with a backquote
// before it; otherwise the "::" in the client's name would start a new cell and push the rest of
// the row to the right.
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
    // Once parsed, the backquotes are gone and the stored text is back. The two tabs after 7,00
    // enclose the empty credit cell.
    EXPECT_TRUE(qtf::plainText(doc).contains(QStringLiteral("[1]\tMüügiarve\t7,00\t\tA:: B\tD&1")));
}

TEST_F(GeneralLedgerTest, TheDayBookListsDocumentsInIdOrderWithTheirMatchingLines)
{
    // Document 2 is written first and has the earlier date, yet document 1 must come before it in
    // the list. Within the document the lines keep the order written here, 4000 before 2420, not
    // the order of codes.
    entry(2, "8", "A", "A-2", "2024-03-02", "1200", "12", "NULL", "'OSTJA'");
    entry(2, "8", "A", "A-2", "2024-03-02", "4000", "NULL", "10");
    entry(2, "8", "A", "A-2", "2024-03-02", "2420", "NULL", "2");
    // A client code with no client behind it is printed as the code itself, and a NULL entry
    // number leaves its cell blank.
    entry(1, "NULL", "I", "M-1", "2024-03-05", "1000", "3", "NULL", "'NOSUCH'");
    entry(1, "NULL", "I", "M-1", "2024-03-05", "12", "NULL", "3");
    entry(3, "9", "I", "M-2", "2024-04-01", "1000", "1", "NULL");
    // Document 3 falls on the day after the period's end and must stay out.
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

// Cash documents of type H add to the balance and those of type G reduce it. The opening balance
// is 200 from the opening document plus the 50 received in January, 250; February then gives 250 +
// 100 - 40 = 310.
TEST_F(GeneralLedgerTest, TheCashBookOfFebruary)
{
    openingDoc(1, QStringLiteral("2023-12-31"));
    openingRow(1, QStringLiteral("1000"), QStringLiteral("200"), QStringLiteral("NULL"));
    cashDoc("G", "2023-12-31", "1000", "30");                        // in the opening balance
    cashDoc("G", "2024-01-20", "1010", "70");                        // another account
    entry(50, "1", "I", "M1", "2024-01-21", "1000", "1000", "NULL"); // a voucher: not a cash document
    cashDoc("H", "2024-01-05", "1000", "50");
    cashDoc("H", "2024-02-10", "1000", "100", "S-1", "'OSTJA'");
    // Written after the receipt of 10 February but dated before it; the book lists by date, so
    // this payment comes first.
    cashDoc("G", "2024-02-03", "1000", "40", "V-1", "'PUUDUB'");
    cashDoc("H", "2024-03-01", "1000", "1");
    CashBook book(companyDb());
    CashBookFigures figures;
    int steps = 0;
    ASSERT_TRUE(book.Load(
        QDate(2024, 2, 1), QDate(2024, 2, 29), QStringLiteral("1000"), [&steps] { return ++steps > 0; }, figures))
        << book.error().toStdString();
    EXPECT_EQ(steps, 5);
    // The period text goes into the header as it is, its closing "&" ending the paragraph, so the
    // caller must pass it with that mark or the account would run on in the same line.
    const QString header = CashBook::Header(QStringLiteral("Periood: x&"), QStringLiteral("1000"));
    QString body = CashBook::Body(figures);
    EXPECT_EQ(body,
              QStringLiteral("[1 {{1:1:1:3:1:1~ [* Algsaldo:: :: :: :: [> 250,00]:: :: ]"
                             "7:: V`-1:: 03.02.2024:: PUUDUB:: [> ]:: [> 40,00]:: "
                             "7:: S`-1:: 10.02.2024:: Ostja AS:: [> 100,00]:: [> ]:: "
                             "[* Kokku :: :: :: :: [> 100,00]:: [> 40,00]:: "
                             "Lõppsaldo :: :: :: :: [> 310,00]:: ]}}]&"));
    EXPECT_TRUE(header.contains(QStringLiteral("[3 [* Kassaraamat ]]&[2 Periood: x&Konto: 1000 Kassa &]&")));
    EXPECT_TRUE(qtf::parse(body).error.isEmpty());
    // Without a start: no opening balance, four steps.
    steps = 0;
    // figures still holds February's result, and Load has to replace it, not add to it. Over all
    // dates the receipts are 50 + 100 + 1 = 151 and the payments 30 + 40 = 70, which leaves 81,00.
    // The payment of 30 now counts, as no opening document covers it.
    ASSERT_TRUE(book.Load(
        QDate(), QDate(), QStringLiteral("1000"), [&steps] { return ++steps > 0; }, figures));
    EXPECT_EQ(steps, 4);
    body = CashBook::Body(figures);
    EXPECT_TRUE(body.contains(QStringLiteral("Algsaldo:: :: :: :: [> 0,00]")));
    EXPECT_TRUE(body.contains(QStringLiteral("Lõppsaldo :: :: :: :: [> 81,00]")));
    // A cancel ends the reading.
    EXPECT_FALSE(book.Load(
        QDate(), QDate(), QStringLiteral("1000"), [] { return false; }, figures));
    // Load returns false both for a cancel and for a failure; the empty error text is what tells a
    // caller that it was a cancel.
    EXPECT_TRUE(book.error().isEmpty());
}

TEST_F(GeneralLedgerTest, PageHeaderPieces)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update ORGANISATION set NAME = 'Firma & [Pood]'")));
    LoadCompanyData();
    LedgerInputs in;
    in.account = QStringLiteral("1000");
    // A department without a record is named by its code, so the header shows the code twice, once
    // as code and once as name.
    in.department = QStringLiteral("EIOLE");
    const QString h = GeneralLedger::Header(QString(), in);
    EXPECT_TRUE(
        h.startsWith(QStringLiteral("Firma `& `[Pood`]&[> [1 Leht: ??P/??C&]][3 [* Pearaamat ]]&"
                                    "[2 Konto: 1000 Kassa &Osakond: EIOLE EIOLE &]&[1* {{2:2:2:3:2:2:3:3:3~t5;b5; Kanne::")))
        << h.toStdString();
    // No date and no filter: "[2 " straight before "]&".
    EXPECT_TRUE(
        DayBook::Header(QString(), LedgerInputs()).contains(QStringLiteral("[3 [* Päevaraamat ]]&[2 ]&[1* {{3:1:1:3:2:2~;t5 ")));
    // A register without a heading in its header closes the block with "]".
    EXPECT_TRUE(ledgerPageHeader("Laoseis", QString(), {}, QString()).endsWith(QStringLiteral("[3 [* Laoseis ]]&[2 ]")));
    const qtf::Document doc = qtf::parse(Report::expandPageFieldsText(h, 1, 2, QDate(2024, 1, 1)));
    EXPECT_TRUE(doc.error.isEmpty());
    EXPECT_TRUE(qtf::plainText(doc).startsWith(QStringLiteral("Firma & [Pood]\nLeht: 1/2\n")));
}
