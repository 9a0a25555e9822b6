/*
 * Checks trial balances computed over small test books against figures written out by hand and,
 * for random books, against plain SQL sums. The tests set up accounts, opening documents and
 * entries through the fixture, choose options, and compare the result as text: account, key when
 * itemised, then opening, turnover and closing, each as debit and credit. Where only the figures
 * matter, trialBalance does the work in one call. The printout and column tests instead keep the
 * loaded data between LoadTrialBalance and ComputeTrialBalance, because the body and the stated
 * columns are made from these two stages.
 */
#include "data/sql.h"
#include "data/values.h"
#include "reports/statementprint.h"
#include "reportfixture.h"
#include "support/takenin.h"

#include "qtf/qtf.h"

#include <QRandomGenerator>
#include <array>
#include <variant>

namespace {

// The day after 2014-12-31, the date several tests give their opening document, so that document
// supplies the opening balance and entries from this day on are turnover.
const QDate kJan1(2015, 1, 1);

class TrialBalanceTest : public ReportCompanyTest {
protected:
    // An omitted end stays a null date, which leaves the period open at that end. A null start
    // likewise means no start date, as the "without a start" case below uses it.
    TrialBalanceOptions from(const QDate &start, const QDate &end = QDate())
    {
        TrialBalanceOptions o;
        o.from = start;
        o.to = end;
        return o;
    }
};

} // namespace

// Account "1" has no entries of its own: its line gathers the accounts whose codes begin with "1",
// so it closes at 100 + 50 - 20 = 130.
TEST_F(TrialBalanceTest, SumAccountRollsUpItsDetailAccountsAndTheTotalCountsDetailsOnce)
{
    account("1", "D", "S");
    account("1000", "D");
    account("1100", "D");
    openingDoc(1, "2014-12-31");
    openingLine(1, "1000", 100, 0);
    entry("2015-01-05", "1000", 50, 0);
    entry("2015-01-06", "1100", 0, 20);
    const TrialBalance tb = trialBalance(from(kJan1));
    // A balance stays on its account's own side and goes negative there: 1100 is a debit account
    // with only a credit of 20, so it closes at -20.00 debit, not 20.00 credit.
    EXPECT_EQ(lineTexts(tb),
              (QStringList{"1 100.00 0.00 50.00 20.00 130.00 0.00", "1000 100.00 0.00 50.00 0.00 150.00 0.00",
                           "1100 0.00 0.00 0.00 20.00 -20.00 0.00"}));
    // Adding up the three lines would give 200.00 opening and 260.00 closing, as the sum account
    // repeats what its details hold.
    EXPECT_EQ(totalText(tb), "100.00 0.00 50.00 20.00 130.00 0.00");
}

// The first line carries the opening balance alone, with no date and no turnover. Each dated line
// then opens at the closing of the one before: 100 + 10 = 110, then 110 - 30 = 80.
TEST_F(TrialBalanceTest, ByDateTheBalanceRunsThroughTheDates)
{
    account("1000", "D");
    openingDoc(1, "2014-12-31");
    openingLine(1, "1000", 100, 0);
    entry("2015-01-05", "1000", 10, 0);
    entry("2015-01-07", "1000", 0, 30);
    TrialBalanceOptions o = from(kJan1);
    o.specify = TbSpecify::Date;
    EXPECT_EQ(lineTexts(trialBalance(o)),
              (QStringList{"1000 100.00 0.00 0.00 0.00 100.00 0.00", "1000 05.01.2015 100.00 0.00 10.00 0.00 110.00 0.00",
                           "1000 07.01.2015 110.00 0.00 0.00 30.00 80.00 0.00"}));
}

// The opening comes from the latest document dated strictly before the start. The documents hold
// 100, 200 and 300, so the opening figure tells which one was used.
TEST_F(TrialBalanceTest, OpeningDocumentRules)
{
    account("1000", "D");
    openingDoc(1, "2014-12-31");
    openingLine(1, "1000", 100, 0);
    openingDoc(3, "2015-01-01");
    openingLine(3, "1000", 300, 0);
    openingDoc(2, "2015-01-01"); // the same date, a lower id: this one counts
    openingLine(2, "1000", 200, 0);
    // The amounts 7, 5 and 1 have distinct sums, so a figure shows which entries were counted: 6
    // is 5 + 1, 13 is all three, and 12, the opening once the documents are deleted, is 7 + 5.
    entry("2014-12-31", "1000", 7, 0); // on the first document's date: inside it
    entry("2015-01-01", "1000", 5, 0);
    entry("2015-01-02", "1000", 1, 0);

    // Starting 01.01.2015: the document of 31.12.2014, no entry added to it.
    EXPECT_EQ(lineTexts(trialBalance(from(kJan1))).first(), "1000 100.00 0.00 6.00 0.00 106.00 0.00");
    // Starting 02.01.2015: the document of 01.01.2015 with the lower id; the
    // entries of its date are in it.
    EXPECT_EQ(lineTexts(trialBalance(from(QDate(2015, 1, 2)))).first(), "1000 200.00 0.00 1.00 0.00 201.00 0.00");
    // No start date: no opening balance, every entry is turnover.
    EXPECT_EQ(lineTexts(trialBalance(TrialBalanceOptions())).first(), "1000 0.00 0.00 13.00 0.00 13.00 0.00");
    // Without a document before the start, the opening is every earlier entry.
    ASSERT_TRUE(company.exec("delete from ACCOUNTINITLIST"));
    EXPECT_EQ(lineTexts(trialBalance(from(QDate(2015, 1, 2)))).first(), "1000 12.00 0.00 1.00 0.00 13.00 0.00");
}

// The option drops the "J" entry of 2015-12-31 from the turnover, so the closing is -40 + 100 =
// 60. The "J" entry of 2014 stays in the opening: dropping it too would open at 0 and close at
// 100.
TEST_F(TrialBalanceTest, WithoutClosingEntriesOnlyThePeriodsClosingLeavesTheTurnover)
{
    account("3000", "C");
    entry("2014-12-31", "3000", 40, 0, "J");
    entry("2015-06-30", "3000", 0, 100);
    entry("2015-12-31", "3000", 100, 0, "J");
    TrialBalanceOptions o = from(kJan1, QDate(2015, 12, 31));
    EXPECT_EQ(lineTexts(trialBalance(o)), QStringList{"3000 0.00 -40.00 100.00 100.00 0.00 -40.00"});
    o.noClosingEntries = true;
    EXPECT_EQ(lineTexts(trialBalance(o)), QStringList{"3000 0.00 -40.00 0.00 100.00 0.00 60.00"});
}

TEST_F(TrialBalanceTest, AccountFilterIsAnExactPrefixWithTheUsersWildcards)
{
    for (const char *code : {"1", "10", "1000", "1_1", "1a", "1A", "2", "210"})
        account(code, "D");
    // Each account needs some turnover, because a line with nothing but zeros is left out and its
    // absence would say nothing about the filter.
    for (const char *code : {"1", "10", "1000", "1_1", "1a", "1A", "2", "210"})
        entry("2015-01-05", code, 1, 0);
    // Gives the account codes of the lines that pass the filter, in the order the lines come.
    auto accounts = [&](const QString &filter) {
        TrialBalanceOptions o;
        o.account = filter;
        QStringList out;
        for (const TbLine &l : trialBalance(o).lines)
            out << l.account;
        return out;
    };
    EXPECT_EQ(accounts("10"), (QStringList{"10", "1000"}));
    EXPECT_EQ(accounts("1_"), QStringList{"1_1"}); // "_" is no wildcard
    EXPECT_EQ(accounts("1a"), QStringList{"1a"});  // case counts
    // "?" stands for exactly one character and the rest is still a prefix: "1000" begins with
    // "100", while "10" is too short and "1_1" has no 0 in third place.
    EXPECT_EQ(accounts("1?0"), QStringList{"1000"});
    EXPECT_EQ(accounts("?0"), (QStringList{"10", "1000"}));
    // "*" stands for a run of characters, so this finds a code with an underscore further on.
    EXPECT_EQ(accounts("*_"), QStringList{"1_1"});
    EXPECT_EQ(accounts("9"), QStringList{});
}

// Account 10 is a detail account, yet its line also takes in 100: 5 + 7 = 12. The total is 12 as
// well, not the 19 that adding the two lines would give.
TEST_F(TrialBalanceTest, ADetailCodeThatBeginsAnotherKeepsItsRollUpButTheTotalsCountEachAmountOnce)
{
    account("10", "D");
    account("100", "D");
    entry("2015-01-05", "10", 5, 0);
    entry("2015-01-05", "100", 7, 0);
    entry("2015-01-05", "200", 0, 12); // an account not in the chart: in no line, in no total
    const TrialBalance tb = trialBalance(TrialBalanceOptions());
    EXPECT_EQ(lineTexts(tb), (QStringList{"10 0.00 0.00 12.00 0.00 12.00 0.00", "100 0.00 0.00 7.00 0.00 7.00 0.00"}));
    EXPECT_EQ(totalText(tb), "0.00 0.00 12.00 0.00 12.00 0.00");
}

// The arguments after the document type begin with the client, and the last one is the invoice
// number. With the client filter, K1 shows 50 + 10 = 60; the 999 would appear if the document's
// own date were counted again.
TEST_F(TrialBalanceTest, ClientFilterAndItemisationByClientAndInvoice)
{
    account("1200", "D");
    openingDoc(1, "2014-12-31");
    openingLine(1, "1200", 50, 0, "K1");
    openingLine(1, "1200", 30, 0, "K2");
    entry("2014-12-31", "1200", 999, 0, "A", "K1"); // inside the document
    entry("2015-01-03", "1200", 10, 0, "A", "K1", QString(), QString(), "A-1");
    entry("2015-01-04", "1200", 0, 4, "F", "K2", QString(), QString(), "A-2");
    // Without a client this entry lands on the line with no key when itemised by client, giving
    // -1.00. By invoice it joins K2's entry under A-2, whose credit becomes 4 + 1 = 5.
    entry("2015-01-04", "1200", 0, 1, "F", QString(), QString(), QString(), "A-2");

    TrialBalanceOptions o = from(kJan1);
    o.client = "K1";
    EXPECT_EQ(lineTexts(trialBalance(o)), QStringList{"1200 50.00 0.00 10.00 0.00 60.00 0.00"});

    o.client.clear();
    o.specify = TbSpecify::Client;
    EXPECT_EQ(lineTexts(trialBalance(o)),
              (QStringList{"1200 0.00 0.00 0.00 1.00 -1.00 0.00", "1200 K1 50.00 0.00 10.00 0.00 60.00 0.00",
                           "1200 K2 30.00 0.00 0.00 4.00 26.00 0.00"}));

    // Both opening lines therefore gather on the line without a key, 50 + 30 = 80, and the invoice
    // lines open at zero.
    o.specify = TbSpecify::Invoice; // the document's lines stay unitemised
    EXPECT_EQ(lineTexts(trialBalance(o)),
              (QStringList{"1200 80.00 0.00 0.00 0.00 80.00 0.00", "1200 A-1 0.00 0.00 10.00 0.00 10.00 0.00",
                           "1200 A-2 0.00 0.00 0.00 5.00 -5.00 0.00"}));
}

TEST_F(TrialBalanceTest, LinesWithNothingToShowAreLeftOutButStillCount)
{
    account("1000", "D");
    account("2000", "C");
    account("3000", ""); // an empty side counts as credit
    // A tenth of a cent shows as 0.00 in each column, so this account's line is left out just like
    // that of 2000, which has no entries.
    entry("2015-01-05", "1000", 0.001, 0);
    entry("2015-01-05", "3000", 0, 8);
    const TrialBalance tb = trialBalance(TrialBalanceOptions());
    EXPECT_EQ(lineTexts(tb), QStringList{"3000 0.00 0.00 0.00 8.00 0.00 8.00"});
}

TEST_F(TrialBalanceTest, PrintoutEscapesDataAndClosesWithTheTotals)
{
    // The name is full of characters that the layout language reads as markup. Each must come out
    // with a backtick before it, or the name would open cells and groups of its own.
    account("1000", "D", "A", "Kassa [eur] & :: {x}");
    entry("2015-01-05", "1000", 12.5, 0);
    TrialBalanceData data;
    QString error;
    ASSERT_EQ(LoadTrialBalance(companyDb(), TrialBalanceOptions(), noCancel(), data, &error), ReportOutcome::Done);
    const QString body = TrialBalanceBody(ComputeTrialBalance(data));
    EXPECT_TRUE(body.startsWith("[0 {{3:3:1:1:1:1:1:1~; 1000 Kassa `[eur`] `& `:`: `{x`}:: :: [> 0,00]"));
    EXPECT_TRUE(body.endsWith("t5 [* Kokku:: :: [> 0,00]:: [> 0,00]:: [> 12,50]:: [> 0,00]:: [> 12,50]:: [> 0,00]]}}"));
    // The company name and the filter's value are data as well, so the "&" and the "[" in them are
    // escaped here too.
    const QString header = TrialBalanceHeader({"A & B", QString(), {}, {}}, {{"Konto", "1[", "N"}}, TbSpecify::None);
    EXPECT_TRUE(header.startsWith("A `& B&[> [1 ??D Leht: ??P/??C&]][3 [* Käibeandmik ]]&[2 Konto: 1`[ N &]&"));
}

namespace {

// The columns TrialBalanceColumns states, as the layout reads them.
std::vector<qtf::ColumnWidths::Column> statedColumns(const QString &columns)
{
    // The stated columns are only a fragment of a table, so they are wrapped in one with eight
    // columns and a cell of text to make it parse. The result is copied out because the parsed
    // document ends with this function. An empty result means no table stated its columns, which
    // the caller's size check catches.
    const qtf::Document doc = qtf::parse(QStringLiteral("[0 {{1:1:1:1:1:1:1:1~") + columns + QStringLiteral(" x}}]"));
    for (const qtf::Block &b : doc.blocks)
        if (const auto *t = std::get_if<std::unique_ptr<qtf::Table>>(&b); t && (*t)->format.widest.stated())
            return *(*t)->format.widest.columns;
    return {};
}

// The longest text stated in a column.
qsizetype statedLength(const qtf::ColumnWidths::Column &column)
{
    // Counts characters, not drawn width, and stays 0 for a column that states no text.
    qsizetype out = 0;
    for (const auto &[text, format] : column.texts)
        out = std::max(out, text.size());
    return out;
}

struct ColumnsCase {
    const char *name;
    TbSpecify specify;
    QDate from;
};

} // namespace

// The columns of figures are stated before any line is made, at the largest
// amount the books take: no figure of a line or of the totals within it is
// longer, with its sign, whatever the accounts' sides, the roll-up of sum
// accounts or the balance running through the dates (a wider one is fitted
// by the layout: WideFigures).
TEST_F(TrialBalanceTest, NoFigureIsLongerThanItsColumnStates)
{
    account("1", "D", "S", "Varad");
    account("1000", "D", "A", "Kassa");
    account("1010", "D", "A", "Arvelduskonto pangas");
    account("2000", "C", "A", "Võlad tarnijatele");
    account("3000", "C", "A", "Osakapital");
    openingDoc(1, "2014-12-31");
    openingLine(1, "1000", 900000000, 0);
    openingLine(1, "1010", 0, 50);
    openingLine(1, "2000", 90000000, 800000000);
    openingLine(1, "3000", 0, 999999999.99);
    // The two large debits on 1000 add up to 1999999999.98, one digit longer than any single
    // amount here, so columns sized for one entry would be too narrow.
    entry("2015-01-05", "1000", 999999999.99, 0, "I", "K1");
    entry("2015-01-05", "2000", 0, 999999999.99, "I", "K1");
    // The negative debit and the large credit drive this debit account far below zero, which tests
    // the room for the sign.
    entry("2015-01-06", "1010", -70, 999999999.99, "I", "K2");
    entry("2015-01-07", "1000", 999999999.99, 0.5, "I", "K2");
    entry("2015-01-07", "3000", 0, 999999999.99);
    const ColumnsCase cases[] = {{"unitemised", TbSpecify::None, kJan1},
                                 {"by date", TbSpecify::Date, kJan1},
                                 {"by client", TbSpecify::Client, kJan1},
                                 {"without a start", TbSpecify::None, QDate()}};
    for (const ColumnsCase &c : cases) {
        SCOPED_TRACE(c.name);
        TrialBalanceOptions o = from(c.from);
        o.specify = c.specify;
        TrialBalanceData data;
        QString error;
        ASSERT_EQ(LoadTrialBalance(companyDb(), o, noCancel(), data, &error), ReportOutcome::Done) << error.toStdString();
        const std::vector<qtf::ColumnWidths::Column> columns = statedColumns(TrialBalanceColumns(data));
        ASSERT_EQ(columns.size(), 8u);
        const TrialBalance tb = ComputeTrialBalance(data);
        ASSERT_FALSE(tb.lines.isEmpty());
        QList<std::array<double, 6>> rows;
        // The order must follow the printed columns: figure i is compared with column i + 2, since
        // the account and the key come first.
        for (const TbLine &l : tb.lines)
            rows.push_back({l.openD, l.openC, l.turnD, l.turnC, l.closeD, l.closeC});
        // The totals go through the same check as one more row.
        rows.push_back({tb.openD, tb.openC, tb.turnD, tb.turnC, tb.closeD, tb.closeC});
        for (const auto &row : rows)
            for (size_t i = 0; i < row.size(); ++i)
                EXPECT_LE(AmountText(row[i], 2).size(), statedLength(columns[i + 2]))
                    << "column " << i + 2 << ": " << AmountText(row[i], 2).toStdString();
        // The key column holds the dates when itemised by them; unitemised it
        // is empty and gives its room.
        EXPECT_EQ(columns[1].texts.empty(), c.specify != TbSpecify::Date);
        EXPECT_EQ(columns[1].breaks, c.specify != TbSpecify::None && c.specify != TbSpecify::Date);
    }
}

TEST_F(TrialBalanceTest, RandomBalancedBooksBalanceAndEveryLineIsAPlainSqlSum)
{
    // Codes of one or two characters become sum accounts and longer ones details. 100 and 200 are
    // details that also begin other codes, so the roll-up of a detail account is covered too.
    const QStringList codes{"1", "10", "100", "1000", "1001", "101", "2", "20", "200", "2000", "21", "3", "30"};
    for (const QString &c : codes)
        account(c, c.startsWith('1') ? "D" : "C", c.size() >= 3 ? "A" : "S");
    QStringList details;
    for (const QString &c : codes)
        if (c.size() >= 3)
            details << c;
    // The fixed seed gives the same books on each run, so a failure can be repeated.
    QRandomGenerator rng(11);
    QStringList inserts;
    // Each round writes one debit and one credit of the same amount on the same date, so the books
    // balance for whatever period is cut out of them. Both may fall on the same account.
    for (int v = 0; v < 400; ++v) {
        const QDate d = QDate(2014, 1, 1).addDays(int(rng.bounded(730)));
        const double amount = double(rng.bounded(100000)) / 100.0;
        const QString a = details[int(rng.bounded(details.size()))], b = details[int(rng.bounded(details.size()))];
        inserts << QStringLiteral("insert into ENTRIES (TRDATE, ACCOUNT, DSUM, DOCTYPE) values ('%1', '%2', %3, 'I')")
                       .arg(d.toString(Qt::ISODate), a)
                       .arg(amount)
                << QStringLiteral("insert into ENTRIES (TRDATE, ACCOUNT, CSUM, DOCTYPE) values ('%1', '%2', %3, 'I')")
                       .arg(d.toString(Qt::ISODate), b)
                       .arg(amount);
    }
    ASSERT_TRUE(company.execAll(inserts));

    for (const TrialBalanceOptions &o : {TrialBalanceOptions(), from(QDate(2015, 1, 1), QDate(2015, 6, 30))}) {
        const TrialBalance tb = trialBalance(o);
        EXPECT_EQ(tb.turnD, tb.turnC);
        // Balanced books: debit-side balances equal credit-side balances.
        EXPECT_NEAR(tb.openD, tb.openC, 0.011);
        EXPECT_NEAR(tb.closeD, tb.closeC, 0.011);
        for (const TbLine &l : tb.lines) {
            // Comparing the leading characters for equality mirrors the roll-up: it gives a sum
            // account its details and a detail account the longer codes it begins, with no
            // wildcards involved.
            const QString prefix = QStringLiteral("substr(ACCOUNT, 1, %1) = '%2'").arg(l.account.size()).arg(l.account);
            const QString dates =
                o.from.isValid() ? QStringLiteral(" and TRDATE >= '2015-01-01' and TRDATE <= '2015-06-30'") : QString();
            const double td = RoundCents(ValueToDouble(company.scalar("select sum(DSUM) from ENTRIES where " + prefix + dates)));
            const double tc = RoundCents(ValueToDouble(company.scalar("select sum(CSUM) from ENTRIES where " + prefix + dates)));
            EXPECT_DOUBLE_EQ(l.turnD, td) << l.account.toStdString();
            EXPECT_DOUBLE_EQ(l.turnC, tc) << l.account.toStdString();
            if (o.from.isValid()) {
                const QString before = QStringLiteral(" and TRDATE < '2015-01-01'");
                const double od = ValueToDouble(company.scalar("select sum(DSUM) from ENTRIES where " + prefix + before));
                const double oc = ValueToDouble(company.scalar("select sum(CSUM) from ENTRIES where " + prefix + before));
                const bool debitSide = l.account.startsWith('1');
                // Codes beginning with 1 were set up as debit accounts, so their opening is debit
                // less credit; for the others it is the reverse.
                EXPECT_DOUBLE_EQ(debitSide ? l.openD : l.openC, RoundCents(debitSide ? od - oc : oc - od));
            }
        }
    }
}

// An entry or an opening line from elsewhere that names an account in the
// other Unicode form is the account's once the books are taken in: a sum
// account rolls it up, and the total counts it once.
TEST_F(TrialBalanceTest, AnAccountNamedInTheOtherUnicodeFormIsTheAccount)
{
    // In this form the "Ä" is an "A" followed by a combining mark, so the text differs from the
    // stored code and does not begin with the sum account's "Ä".
    const QString decomposed = QStringLiteral("Ä100").normalized(QString::NormalizationForm_D);
    account(QStringLiteral("Ä"), "D", "S");
    account(QStringLiteral("Ä100"), "D");
    openingDoc(1, "2014-12-31");
    openingLine(1, decomposed, 100, 0);
    entry("2015-01-05", decomposed, 50, 0);
    entry("2015-01-06", QStringLiteral("Ä100"), 0, 20);
    // Has to run after the lines and entries are written and before the balance is read, since it
    // is what brings the two spellings together.
    takeInBooks(company.path());
    const TrialBalance tb = trialBalance(from(kJan1));
    EXPECT_EQ(lineTexts(tb), (QStringList{"Ä 100.00 0.00 50.00 20.00 130.00 0.00", "Ä100 100.00 0.00 50.00 20.00 130.00 0.00"}));
    EXPECT_EQ(totalText(tb), "100.00 0.00 50.00 20.00 130.00 0.00");
}
