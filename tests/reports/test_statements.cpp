/*
 * Checks the balance sheet, the income statement and the cash flow over small books written row by
 * row into a company database, and the printout text made from such results. A computing test sets
 * up the scheme rows, the accounts naming the rows they feed, then openings and entries. The
 * statement comes back as a StatementResult and is compared as short texts, such as "D 11 125.00
 * 100.00": heading, detail or total, row code, figure and, where asked for, the start figure. The
 * expected figures can be added up by hand from the entries above them. The printout test fills
 * its result by hand instead.
 */
#include "reports/statementprint.h"
#include "reportfixture.h"
#include "support/takenin.h"

namespace {

// Each helper runs one statement without a cancel and returns its result, so that a test can
// compare it in one expression. A null date leaves that end of the period open.
class StatementsTest : public ReportCompanyTest {
protected:
    StatementResult balance(const QDate &from, const QDate &to)
    {
        StatementResult r;
        QString error;
        // EXPECT and not ASSERT: an ASSERT macro returns without a value, which a function
        // returning a result can't do. After a failure the test goes on with whatever the result
        // holds.
        EXPECT_EQ(ComputeBalanceSheet(companyDb(), {from, to}, noCancel(), r, &error), ReportOutcome::Done)
            << error.toStdString();
        return r;
    }
    // An empty department or project sets no filter: the entries of every department are summed.
    StatementResult profit(const QDate &from, const QDate &to, const QString &department = QString(),
                           const QString &project = QString())
    {
        StatementResult r;
        QString error;
        EXPECT_EQ(ComputeIncomeStatement(companyDb(), {from, to}, department, project, noCancel(), r, &error),
                  ReportOutcome::Done)
            << error.toStdString();
        return r;
    }
    StatementResult cashFlow(const QDate &from, const QDate &to)
    {
        StatementResult r;
        QString error;
        EXPECT_EQ(ComputeCashFlow(companyDb(), {from, to}, noCancel(), r, &error), ReportOutcome::Done) << error.toStdString();
        return r;
    }
};

} // namespace

TEST_F(StatementsTest, BalanceSheetWithAnOpeningDocumentThenOnlyAnEndDate)
{
    // The last argument is the row's sign. With "-" a debit shows as positive, with "+" a credit
    // does, so both sides of the balance sheet come out positive.
    scheme("B", "1", "Aktiva", "S", "-");
    scheme("B", "11", "Raha", "A", "-");
    scheme("B", "2", "Passiva", "S", "+");
    scheme("B", "21", "Kapital", "A", "+");
    // The fifth argument is the balance sheet row the account feeds.
    account("1000", "D", "A", "Kassa", "11");
    account("3000", "C", "A", "Kapital", "21");
    account("9000", "D", "A", "Muu"); // no row: never counts
    openingDoc(1, "2014-12-31");
    openingLine(1, "1000", 100, 0);
    openingLine(1, "3000", 0, 100);
    openingLine(1, "9000", 55, 0);
    // Counted beside the opening document, this would make row 11 1125 instead of 125. It does
    // count when no start date is given, as the document is then not used.
    entry("2014-12-31", "1000", 1000, 0);    // on the document's date: inside it
    entry("2015-01-01", "1000", 20, 0, "J"); // closings count here
    entry("2015-01-01", "3000", 0, 20, "J");
    entry("2015-01-10", "1000", 5, 0);
    entry("2015-01-10", "3000", 0, 5);
    entry("2015-01-10", "9000", 5, 0);

    // Row 11 ends at 100 + 20 + 5 = 125 from a start of 100. The 55 and 5 on account 9000 show
    // nowhere. With only the end date 01.01.2015 the figure is 1000 + 20 = 1020, the entries of
    // 10.01 lying after it.
    EXPECT_EQ(statementTexts(balance(QDate(2015, 1, 1), QDate(2015, 1, 31)), true),
              (QStringList{"H 1", "D 11 125.00 100.00", "T 1 125.00 100.00", "H 2", "D 21 125.00 100.00", "T 2 125.00 100.00"}));
    // Starting 02.01.2015: the entries between the document and the start are in the start balance.
    EXPECT_EQ(statementTexts(balance(QDate(2015, 1, 2), QDate(2015, 1, 31)), true).mid(1, 1), QStringList{"D 11 125.00 120.00"});
    // Only an end date: every entry up to it, no opening document; starts 0.
    EXPECT_EQ(statementTexts(balance(QDate(), QDate(2015, 1, 1)), true),
              (QStringList{"H 1", "D 11 1020.00 0.00", "T 1 1020.00 0.00", "H 2", "D 21 20.00 0.00", "T 2 20.00 0.00"}));
}

// A sum row opens a group that holds the codes beginning with its own. The group is closed with
// its total when a code outside it follows, or at the end.
TEST_F(StatementsTest, NestedGroupsCloseInnermostFirst)
{
    for (const char *report : {"B", "P", "C"}) {
        scheme(report, "1", "Üks", "S");
        scheme(report, "11", "Üksüks", "S");
        scheme(report, "111", "A", "A");
        scheme(report, "12", "B", "A");
    }
    // The four last arguments are the account's rows in the balance sheet, the income statement,
    // and the cash flow for payments and for receipts. Here all agree, so one expectation serves
    // the three statements.
    account("1000", "D", "A", "x", "111", "111", "111", "111");
    account("1100", "D", "A", "y", "12", "12", "12", "12");
    // The types matter: F and H are cash movements, so the cash flow counts them, and neither is a
    // closing, so the income statement does too.
    entry("2015-01-05", "1000", 0, 10, "F");
    entry("2015-01-05", "1100", 0, 3, "H");
    // Code 12 doesn't begin with 11, so T 11 comes before it, while group 1 stays open to the end:
    // 10 + 3 = 13.
    const QStringList expected{"H 1", "H 11", "D 111 10.00", "T 11 10.00", "D 12 3.00", "T 1 13.00"};
    EXPECT_EQ(statementTexts(balance(QDate(), QDate())), expected);
    EXPECT_EQ(statementTexts(profit(QDate(), QDate())), expected);
    EXPECT_EQ(statementTexts(cashFlow(QDate(), QDate())), expected);
}

TEST_F(StatementsTest, IncomeStatementLeavesOutClosingsAndTakesOneDepartment)
{
    scheme("P", "1", "Tulud", "A", "+");
    scheme("P", "2", "Kulud", "A", "-");
    account("3000", "C", "A", "Müük", QString(), "1");
    account("4000", "D", "A", "Kulu", QString(), "2");
    entry("2015-03-01", "3000", 0, 100, "A", QString(), "MYYK");
    entry("2015-03-01", "3000", 0, 50, "A", QString(), "LADU");
    entry("2015-03-02", "4000", 30, 0, "B", QString(), "MYYK");
    // The closings undo the year. If they counted, income would be 150 - 150 = 0 and cost 30 - 30
    // = 0.
    entry("2015-12-31", "3000", 150, 0, "J");
    entry("2015-12-31", "4000", 0, 30, "J");

    const StatementResult all = profit(QDate(2015, 1, 1), QDate(2015, 12, 31));
    EXPECT_EQ(statementTexts(all), (QStringList{"D 1 150.00", "D 2 30.00"}));
    // 100 + 50 - 30 = 120: the cost line shows as a positive 30 but lowers the profit.
    EXPECT_DOUBLE_EQ(all.profit, 120);
    const StatementResult sales = profit(QDate(2015, 1, 1), QDate(2015, 12, 31), "MYYK");
    EXPECT_EQ(statementTexts(sales), (QStringList{"D 1 100.00", "D 2 30.00"}));
    EXPECT_DOUBLE_EQ(sales.profit, 70);
    // A department without entries gives no lines at all, not lines of zero.
    EXPECT_TRUE(statementTexts(profit(QDate(2015, 1, 1), QDate(2015, 12, 31), "MUU")).isEmpty());

    const QString body = IncomeStatementBody(sales);
    EXPECT_TRUE(body.endsWith("[* Kasum:: [> 70,00]]:: :: }}"));
    // The filter with a code gets a line under the period; the project, whose code is empty, gets
    // none.
    const QString header = IncomeStatementHeader({"Firma", "Periood: 01.01.2015 kuni 31.12.2015&", {}, {}},
                                                 {{"Osakond", "MYYK", "Müük"}, {"Projekt", "", ""}});
    EXPECT_EQ(header,
              "Firma&[> [1 Leht: ??P/??C&]][3 [* Kasumiaruanne ]]&[2 Periood: 01.01.2015 kuni "
              "31.12.2015&Osakond: MYYK Müük &]");
}

TEST_F(StatementsTest, ProfitCountsEachAmountOnceThoughRowsOverlap)
{
    scheme("P", "40", "Neli", "A", "+");
    scheme("P", "401", "Neli üks", "A", "+");
    scheme("P", "401", "Jälle", "A", "-"); // a repeated code
    account("3000", "C", "A", "a", QString(), "40");
    account("3010", "C", "A", "b", QString(), "401");
    entry("2015-03-01", "3000", 0, 10);
    entry("2015-03-01", "3010", 0, 5);
    // Row 40 takes in account 3010 as well, since that account's row 401 begins with 40: 10 + 5 =
    // 15. The repeated 401 shows the same 5 with its own sign.
    const StatementResult r = profit(QDate(), QDate());
    // The lines keep their roll-ups; the profit is 10 + 5.
    EXPECT_EQ(statementTexts(r), (QStringList{"D 40 15.00", "D 401 5.00", "D 401 -5.00"}));
    EXPECT_DOUBLE_EQ(r.profit, 15);
}

TEST_F(StatementsTest, RowCodesCompareExactlyNotAsPatterns)
{
    scheme("P", "1_", "Alakriips", "A", "+");
    scheme("P", "a", "Väike", "A", "+");
    account("3000", "C", "A", "a", QString(), "1x");
    account("3010", "C", "A", "b", QString(), "A");
    account("3020", "C", "A", "c", QString(), "1_");
    entry("2015-03-01", "3000", 0, 10);
    entry("2015-03-01", "3010", 0, 20);
    entry("2015-03-01", "3020", 0, 4);
    const StatementResult r = profit(QDate(), QDate());
    // In an SQL LIKE pattern the underscore stands for any one character, so 1_ would also take in
    // the 10 of row 1x and show 14. A match blind to case would likewise give row a the 20 of row
    // A.
    EXPECT_EQ(statementTexts(r), QStringList{"D 1_ 4.00"});
    EXPECT_DOUBLE_EQ(r.profit, 4);
}

TEST_F(StatementsTest, CashFlowCountsOnlyPaymentsAndReceipts)
{
    scheme("C", "11", "Laekumised", "A");
    scheme("C", "12", "Maksed", "A");
    // The bank account names no cash flow row, so the bank side of a voucher isn't counted against
    // its other side.
    account("1200", "D", "A", "Nõuded", QString(), QString(), "12", "11");
    account("2000", "C", "A", "Võlad", QString(), QString(), "12", QString());
    account("1010", "D", "A", "Pank");
    // A sales invoice: no cash moves.
    entry("2015-02-01", "1200", 124, 0, "A");
    // Its bank receipt: the receivable is credited.
    entry("2015-02-05", "1010", 124, 0, "F");
    entry("2015-02-05", "1200", 0, 124, "F");
    // A cash payment to a supplier.
    entry("2015-02-06", "2000", 40, 0, "G");
    entry("2015-02-06", "1010", 0, 40, "G");
    // A payment order with a debit and a credit on the same row: its debit counts.
    entry("2015-02-07", "1200", 3, 0, "E");
    entry("2015-02-07", "1200", 0, 1, "E");
    // Payments show as negative: 40 + 3 = 43. The credit of 1 isn't set off against the debit,
    // which would give 42.
    EXPECT_EQ(statementTexts(cashFlow(QDate(2015, 2, 1), QDate(2015, 2, 28))), (QStringList{"D 11 124.00", "D 12 -43.00"}));
    // The period holds the invoice alone, so no row has an amount and no line comes.
    EXPECT_TRUE(statementTexts(cashFlow(QDate(2015, 2, 1), QDate(2015, 2, 4))).isEmpty());
}

TEST_F(StatementsTest, PrintoutsEscapeTextsAndFollowTheLayouts)
{
    StatementResult r;
    r.lines = {{StatementLine::Heading, "1", "Aktiva [a]", 0, 0},
               {StatementLine::Detail, "11", "Raha & pank", 12.5, -3},
               {StatementLine::Total, "1", "Aktiva [a]", 12.5, -3}};
    // Brackets and ampersands in names get a backtick before them, so that they print as text and
    // aren't taken for layout marks. Amounts have a decimal comma.
    EXPECT_EQ(BalanceSheetBody(r),
              "[2 {{3:1:1~ [* Aktiva `[a`]:: :: :: ]Raha `& pank:: [> 12,50]:: [> -3,00]:: "
              "[* Aktiva `[a`] kokku:: [> 12,50]:: [> -3,00]]::  :: :: }}");
    // The period text goes into the header as given, its trailing ampersand being a layout mark
    // and so not escaped. An empty text leaves the bare "[2 ]" seen in the cash flow header below.
    EXPECT_EQ(BalanceSheetHeader({"F", "Periood:  kuni 31.01.2015&", QDate(), QDate(2015, 1, 31)}),
              "F&[1> Leht: ??P/??C&][3* Bilanss ]&[2 Periood:  kuni 31.01.2015&[2* {{3:1:1~;t7;b7 :: [> "
              "31.01.2015]:: [> Algus]}} ]]");
    EXPECT_EQ(CashFlowBody(r).left(12), "[2 {{2:1:2~ ");
    EXPECT_TRUE(CashFlowHeader({"F", QString(), {}, {}}).contains("[3 [* Rahavoogude aruanne ]]&[2 ]"));
}

TEST_F(StatementsTest, ACancelEndsTheComputation)
{
    scheme("B", "1", "Aktiva", "A");
    // The callback answers true to go on and false to stop: the first poll passes and the second
    // cancels. A count of exactly 2 shows that nothing polls again after the refusal.
    int steps = 0;
    StatementResult r;
    QString error;
    EXPECT_EQ(ComputeBalanceSheet(
                  companyDb(), {}, [&] { return ++steps < 2; }, r, &error),
              ReportOutcome::Canceled);
    EXPECT_EQ(steps, 2);
    // Without the scheme table the computation can't read its rows. That must come back as Failed
    // with an error text, apart from a cancel.
    ASSERT_TRUE(company.exec("drop table ACCTYPE"));
    EXPECT_EQ(ComputeBalanceSheet(companyDb(), {}, noCancel(), r, &error), ReportOutcome::Failed);
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Where the books hold a code decomposed (a base letter and its mark), as
// another tool stores it; elsewhere the same code is composed.
struct Decomposed {
    const char *name;
    bool sumRow = false;     // the scheme's sum row "Ö"
    bool subRows = false;    // the scheme's rows under it, "Ö1" and "Ö2"
    bool rowColumns = false; // the accounts' report-row columns
    bool entries = false;    // the account of the entries
    bool opening = false;    // the account of the opening document's line
};

// The flags are given by position, in the order of the fields above; a field added between them
// would shift the meaning of these rows.
const Decomposed kDecomposed[] = {
    {"nothing"},
    {"the sum row", true},
    {"the sub-rows", false, true},
    {"the accounts' row columns", false, false, true},
    {"the entries' account", false, false, false, true},
    {"the opening line's account", false, false, false, false, true},
    {"all but the entries", true, true, true, false, true},
};

// Form D splits a letter such as Ö into O and a combining mark: the same text to a reader, but
// other bytes to a plain comparison.
QString spelled(const QString &code, bool decomposed)
{
    return decomposed ? code.normalized(QString::NormalizationForm_D) : code;
}

// Brings the result to form C, so that the comparison doesn't depend on which spelling the
// statement gives back.
QStringList composed(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        out << t.normalized(QString::NormalizationForm_C);
    return out;
}

} // namespace

// Books from elsewhere holding a code in the other Unicode form, taken in
// as the program takes them (their codes brought to one spelling), give
// every statement what the same books composed give: the rows under a sum
// row nest and roll up under it, an account feeds its row and an entry its
// account, whichever form each was stored in.
TEST_F(StatementsTest, CodesInTheOtherUnicodeFormAreTheirTwins)
{
    // The rows carry no sign, so debits are negative: -(5 + 10) = -15, and -15 + 3 = -12.
    const QStringList balanceLines{"H Ö", "D Ö1 -15.00", "D Ö2 3.00", "T Ö -12.00"};
    // The opening 5 belongs to the balance sheet alone, so the income figure is -10.
    const QStringList profitLines{"H Ö", "D Ö1 -10.00", "D Ö2 3.00", "T Ö -7.00"};
    // A receipt counts as positive whichever side it stands on: the debit of 10 gives 10.00 here,
    // though -10.00 above.
    const QStringList cashLines{"H Ö", "D Ö1 10.00", "D Ö2 3.00", "T Ö 13.00"};
    for (const Decomposed &d : kDecomposed) {
        SCOPED_TRACE(d.name);
        // Each pass writes the same codes again, so what the last one left must go first, or its
        // amounts would add up with the new ones.
        ASSERT_TRUE(company.execAll({QStringLiteral("delete from ACCTYPE"), QStringLiteral("delete from ACCOUNTS"),
                                     QStringLiteral("delete from ENTRIES"), QStringLiteral("delete from ACCOUNTINITLIST"),
                                     QStringLiteral("delete from ACCOUNTINITDATA")}));
        for (const char *report : {"B", "P", "C"}) {
            scheme(report, spelled(QStringLiteral("Ö"), d.sumRow), QStringLiteral("Summa"), "S");
            scheme(report, spelled(QStringLiteral("Ö1"), d.subRows), QStringLiteral("Üks"), "A");
            scheme(report, spelled(QStringLiteral("Ö2"), d.subRows), QStringLiteral("Kaks"), "A");
        }
        // Rows of other letters around them, in either form, are not under "Ö".
        scheme("B", QStringLiteral("O"), QStringLiteral("O"), "A");
        // Ö decomposed begins with a plain O, as Õ does. A match on the bare start of the code
        // could roll Ö1 and Ö2 up into row O and bring a line that isn't expected.
        scheme("B", QStringLiteral("Õ"), QStringLiteral("Õ"), "A");
        const QString row1 = spelled(QStringLiteral("Ö1"), d.rowColumns);
        const QString row2 = spelled(QStringLiteral("Ö2"), d.rowColumns);
        account(QStringLiteral("1Ä00"), "D", "A", QStringLiteral("Üks"), row1, row1, row1, row1);
        account(QStringLiteral("1Ä10"), "D", "A", QStringLiteral("Kaks"), row2, row2, row2, row2);
        openingDoc(1, "2014-12-31");
        openingLine(1, spelled(QStringLiteral("1Ä00"), d.opening), 5, 0);
        entry("2015-01-10", spelled(QStringLiteral("1Ä00"), d.entries), 10, 0, "F");
        entry("2015-01-10", spelled(QStringLiteral("1Ä10"), d.entries), 0, 3, "F");
        // Must come after the last row is written and before the first statement is computed: it
        // brings the codes to one spelling, on which the matching of rows, accounts and entries
        // rests.
        takeInBooks(company.path());
        const QDate from(2015, 1, 1), to(2015, 1, 31);
        EXPECT_EQ(composed(statementTexts(balance(from, to))), balanceLines);
        EXPECT_EQ(composed(statementTexts(profit(from, to))), profitLines);
        EXPECT_EQ(composed(statementTexts(cashFlow(from, to))), cashLines);
    }
}
