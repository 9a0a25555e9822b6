// Books with amounts of three decimals, as converted books hold them, read
// by every statement and the trial balance in slices of 1, 2 and 3 rows and
// of the default size: each figure is the exact decimal sum of its rows
// rounded once, whatever the slices, and a figure made of others (a row fed
// by several accounts, a sum account, a closing balance, a total) is made
// of their exact sums.

#include "reportfixture.h"
#include "support/exactmoney.h"

#include <map>
#include <set>

using namespace exactmoney;

namespace {

struct Row {
    QString date;
    QString account;
    qint64 debit = 0; // thousandths
    qint64 credit = 0;
    QString docType = QStringLiteral("I");
};

struct Books {
    const char *name = "";
    std::vector<Row> rows;
};

const QString kDay1 = QStringLiteral("2025-05-05"), kDay2 = QStringLiteral("2025-05-06");

// The accounts: a sum account "3" over the two income accounts, which feed
// one income-statement row; the cash and receivables accounts feed one
// cash-flow row.
const QStringList kAccounts{"1000", "1200", "2000", "3000", "3100", "4000"};

std::vector<Books> books()
{
    std::vector<Books> out{
        // An income row of two accounts: 1,885 + 242,23 is 244,115.
        {"two accounts 1,885 and 242,23",
         {{kDay1, "3000", 0, 1885}, {kDay2, "3100", 0, 242230}, {kDay1, "1000", 1885, 0}, {kDay2, "1200", 242230, 0}}},
        // 4,775 + 3,72 is 8,495, which the rule rounds as the double nearest to it.
        {"two accounts 4,775 and 3,72",
         {{kDay1, "3000", 0, 4775}, {kDay2, "3100", 0, 3720}, {kDay1, "1000", 4775, 0, "H"}, {kDay2, "1000", 3720, 0, "H"}}},
        // A closing balance of 633,257 - 497,082 = 136,175.
        {"closing of 497,082 and 633,257", {{kDay1, "2000", 497082, 0}, {kDay2, "2000", 0, 633257}}},
        // Rows in several parts whose sum lies on half a cent.
        {"half a cent in six rows",
         {{kDay1, "4000", 9331, 0},
          {kDay1, "4000", 6648, 0},
          {kDay1, "4000", 2846, 0},
          {kDay2, "4000", 5509, 0},
          {kDay2, "4000", 8516, 0},
          {kDay2, "4000", 2155, 0}}},
        // Large rows, two to a figure, whose sums end on half a cent: their
        // doubles, and amounts read to the millionth of their doubles, add up
        // to the other cent.
        {"large rows on half a cent",
         {{kDay1, "4000", 82140099606506, 0},
          {kDay2, "4000", 10398499, 0},
          {kDay1, "3000", 0, 41985499540003},
          {kDay2, "3100", 0, 60760312},
          {kDay1, "1000", 10198074726946, 0},
          {kDay2, "1200", 30844459, 0},
          {kDay1, "2000", 0, 82140099606506},
          {kDay2, "2000", 0, 10398499}}},
    };
    // Random books: amounts of three decimals on a few days, on every
    // account and side, of every document type the reports tell apart.
    const QStringList types{"I", "E", "F", "G", "H"};
    for (quint32 seed : {11u, 12u, 13u}) {
        Books b{"random", {}};
        QRandomGenerator rng(seed);
        const std::vector<qint64> amounts = randomAmounts(seed, 60);
        for (size_t i = 0; i < amounts.size(); ++i) {
            Row r;
            r.date = QDate(2025, 5, 4).addDays(int(rng.bounded(4))).toString(Qt::ISODate);
            r.account = kAccounts[int(rng.bounded(kAccounts.size()))];
            (rng.bounded(2) ? r.debit : r.credit) = amounts[i];
            r.docType = types[int(rng.bounded(types.size()))];
            b.rows.push_back(r);
        }
        out.push_back(std::move(b));
    }
    return out;
}

// Exact sums in thousandths.
struct Sides {
    qint64 debit = 0, credit = 0;
};

// One book of the table per test: the company holds its rows.
class ExactSums : public ReportCompanyTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        tradeSchemes();
        account("1000", "D", "A", "Raha", "11", QString(), "12", "11");
        account("1200", "D", "A", "Nõuded", "12", QString(), "12", "11");
        account("2000", "C", "A", "Võlad", "2");
        account("3", "C", "S", "Tulud");
        account("3000", "C", "A", "Müük", "2", "1");
        account("3100", "C", "A", "Muu tulu", "2", "1");
        account("4000", "D", "A", "Kulu", "2", "2");
        b = books().at(GetParam());
        SCOPED_TRACE(b.name);
        write(b);
    }

    void write(const Books &books)
    {
        QStringList inserts{QStringLiteral("begin")};
        int doc = 0;
        for (const Row &r : books.rows)
            inserts << QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, DSUM, CSUM, DOCTYPE) "
                                      "values (%1, '%2', '%3', %4, %5, '%6')")
                           .arg(++doc)
                           .arg(r.date, r.account, sqlText(r.debit), sqlText(r.credit), r.docType);
        inserts << QStringLiteral("commit");
        ASSERT_TRUE(company.execAll(inserts));
    }

    Books b;

    // The rows' exact sums per account, of the rows before `from` or from it on.
    static std::map<QString, Sides> sums(const Books &books, const QString &from, bool before,
                                         const QStringList &types = QStringList())
    {
        std::map<QString, Sides> out;
        for (const Row &r : books.rows) {
            if (!from.isEmpty() && (r.date < from) != before)
                continue;
            if (!types.isEmpty() && !types.contains(r.docType))
                continue;
            out[r.account].debit += r.debit;
            out[r.account].credit += r.credit;
        }
        return out;
    }
    // Credit minus debit over the accounts.
    static qint64 creditLessDebit(const std::map<QString, Sides> &s, const QStringList &accounts)
    {
        qint64 t = 0;
        for (const QString &a : accounts)
            if (const auto it = s.find(a); it != s.end())
                t += it->second.credit - it->second.debit;
        return t;
    }
};

EntrySlicing slicing(qint64 size)
{
    EntrySlicing s;
    if (size > 0)
        s.sliceRows = size;
    return s;
}

std::map<QString, double> amounts(const StatementResult &r, StatementLine::Kind kind, bool start = false)
{
    std::map<QString, double> out;
    for (const StatementLine &l : r.lines)
        if (l.kind == kind)
            out[l.rowNo] = start ? l.start : l.amount;
    return out;
}

} // namespace

TEST_P(ExactSums, StatementFiguresAreTheExactSumsRoundedOnceWhateverTheSlices)
{
    {
        SCOPED_TRACE(b.name);
        const std::map<QString, Sides> all = sums(b, QString(), false);
        const std::map<QString, Sides> before = sums(b, kDay2, true);
        const QStringList passiva{"2000", "3000", "3100", "4000"};
        for (const qint64 size : kSliceSizes) {
            SCOPED_TRACE(size);
            QString error;
            StatementResult r;

            // Income statement: "Tulud" of two accounts, "Kulud" negated;
            // the profit the exact sum of every row's accounts.
            ASSERT_EQ(ComputeIncomeStatement(companyDb(), {}, QString(), QString(), noCancel(), r, &error, slicing(size)),
                      ReportOutcome::Done)
                << error.toStdString();
            const qint64 income = creditLessDebit(all, {"3000", "3100"}), cost = creditLessDebit(all, {"4000"});
            std::map<QString, double> expected;
            if (income != 0)
                expected["1"] = figure(income);
            if (cost != 0)
                expected["2"] = figure(-cost);
            EXPECT_EQ(amounts(r, StatementLine::Detail), expected);
            EXPECT_EQ(r.profit, figure(income + cost));

            // Balance sheet from the second day: the start of the rows
            // before it, the end of them all; a group's total of its rows'
            // exact sums.
            ASSERT_EQ(ComputeBalanceSheet(companyDb(), {QDate(2025, 5, 6), {}}, noCancel(), r, &error, slicing(size)),
                      ReportOutcome::Done)
                << error.toStdString();
            const std::map<QString, QStringList> rowAccounts{{"11", {"1000"}}, {"12", {"1200"}}, {"2", passiva}};
            std::map<QString, double> end, start;
            for (const auto &[row, accounts] : rowAccounts) {
                const qint64 e = creditLessDebit(all, accounts), s = creditLessDebit(before, accounts);
                if (figure(e) == 0 && figure(s) == 0)
                    continue;
                const double sign = row == u"2" ? 1 : -1;
                end[row] = RoundCents(sign * figure(e));
                start[row] = RoundCents(sign * figure(s));
            }
            EXPECT_EQ(amounts(r, StatementLine::Detail), end);
            EXPECT_EQ(amounts(r, StatementLine::Detail, true), start);
            const QStringList assets{"1000", "1200"};
            std::map<QString, double> totalEnd, totalStart;
            if (const qint64 e = creditLessDebit(all, assets), s = creditLessDebit(before, assets);
                figure(e) != 0 || figure(s) != 0) {
                totalEnd["1"] = figure(-e);
                totalStart["1"] = figure(-s);
            }
            EXPECT_EQ(amounts(r, StatementLine::Total), totalEnd);
            EXPECT_EQ(amounts(r, StatementLine::Total, true), totalStart);

            // Cash flow: receipts ("H", "F") on the cash and receivables
            // accounts in one row, their debit sums when they have one.
            ASSERT_EQ(ComputeCashFlow(companyDb(), {}, noCancel(), r, &error, slicing(size)), ReportOutcome::Done)
                << error.toStdString();
            const std::map<QString, Sides> receipts = sums(b, QString(), false, {"H", "F"});
            const std::map<QString, Sides> payments = sums(b, QString(), false, {"G", "E"});
            auto flow = [](const std::map<QString, Sides> &s) {
                Sides t;
                bool anyDebit = false;
                for (const QString &a : {QStringLiteral("1000"), QStringLiteral("1200")})
                    if (const auto it = s.find(a); it != s.end()) {
                        t.debit += it->second.debit;
                        t.credit += it->second.credit;
                        anyDebit = anyDebit || it->second.debit != 0;
                    }
                return anyDebit ? t.debit : t.credit;
            };
            expected.clear();
            if (const qint64 in = flow(receipts); in != 0)
                expected["11"] = figure(in);
            if (const qint64 out = flow(payments); out != 0)
                expected["12"] = figure(-out);
            EXPECT_EQ(amounts(r, StatementLine::Detail), expected);
        }
    }
}

TEST_P(ExactSums, TrialBalanceLinesAndTotalsAreTheExactSumsRoundedOnceWhateverTheSlices)
{
    {
        SCOPED_TRACE(b.name);
        const std::map<QString, Sides> opening = sums(b, kDay2, true), turnover = sums(b, kDay2, false);
        const std::set<QString> creditSide{"2000", "3", "3000", "3100"};
        for (const qint64 size : kSliceSizes) {
            SCOPED_TRACE(size);
            TrialBalanceOptions o;
            o.from = QDate(2025, 5, 6);
            TrialBalanceData data;
            QString error;
            ASSERT_EQ(LoadTrialBalance(companyDb(), o, noCancel(), data, &error, slicing(size)), ReportOutcome::Done)
                << error.toStdString();
            const TrialBalance tb = ComputeTrialBalance(data);

            // Each account's line, the sum account's of its two accounts'
            // exact sums; its closing balance of the exact opening and
            // turnover, not of its printed columns.
            QStringList expected;
            qint64 t[6] = {0, 0, 0, 0, 0, 0};
            for (const QString &account : QStringList{"1000", "1200", "2000", "3", "3000", "3100", "4000"}) {
                const QStringList under = account == u"3" ? QStringList{"3000", "3100"} : QStringList{account};
                Sides open, turn;
                for (const QString &a : under) {
                    if (const auto it = opening.find(a); it != opening.end()) {
                        open.debit += it->second.debit;
                        open.credit += it->second.credit;
                    }
                    if (const auto it = turnover.find(a); it != turnover.end()) {
                        turn.debit += it->second.debit;
                        turn.credit += it->second.credit;
                    }
                }
                const bool debitSide = !creditSide.count(account);
                const qint64 balance = debitSide ? open.debit - open.credit : open.credit - open.debit;
                const qint64 closing = balance + (debitSide ? turn.debit - turn.credit : turn.credit - turn.debit);
                TbLine l;
                l.account = account;
                l.openD = debitSide ? figure(balance) : 0;
                l.openC = debitSide ? 0 : figure(balance);
                l.turnD = figure(turn.debit);
                l.turnC = figure(turn.credit);
                l.closeD = debitSide ? figure(closing) : 0;
                l.closeC = debitSide ? 0 : figure(closing);
                if (l.openD == 0 && l.openC == 0 && l.turnD == 0 && l.turnC == 0)
                    continue;
                expected << lineText(l);
                if (account == u"3")
                    continue; // a sum account counts in no total
                t[debitSide ? 0 : 1] += balance;
                t[2] += turn.debit;
                t[3] += turn.credit;
                t[debitSide ? 4 : 5] += closing;
            }
            EXPECT_EQ(lineTexts(tb), expected);
            // The totals of the lines' exact sums.
            TrialBalance totals;
            totals.openD = figure(t[0]);
            totals.openC = figure(t[1]);
            totals.turnD = figure(t[2]);
            totals.turnC = figure(t[3]);
            totals.closeD = figure(t[4]);
            totals.closeC = figure(t[5]);
            EXPECT_EQ(totalText(tb), totalText(totals));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Books, ExactSums, ::testing::Range(size_t(0), books().size()));

// The cases as printed: a line of two accounts as of one, and a closing
// balance as its exact opening and turnover give it, not its printed columns.
class NamedExactSums : public ExactSums {};

TEST_P(NamedExactSums, PrintAsTheExactSumsGive)
{
    SCOPED_TRACE(b.name);
    const char *const printed[] = {"244.12", "8.49"};
    for (const qint64 size : kSliceSizes) {
        SCOPED_TRACE(size);
        QString error;
        if (GetParam() < 2) {
            StatementResult r;
            ASSERT_EQ(ComputeIncomeStatement(companyDb(), {}, QString(), QString(), noCancel(), r, &error, slicing(size)),
                      ReportOutcome::Done);
            EXPECT_EQ(QString::number(amounts(r, StatementLine::Detail).at("1"), 'f', 2),
                      QString::fromLatin1(printed[GetParam()]));
        } else {
            TrialBalanceData data;
            ASSERT_EQ(LoadTrialBalance(companyDb(), {}, noCancel(), data, &error, slicing(size)), ReportOutcome::Done);
            const TrialBalance tb = ComputeTrialBalance(data);
            ASSERT_EQ(tb.lines.size(), 1);
            EXPECT_EQ(lineText(tb.lines[0]), QStringLiteral("2000 0.00 0.00 497.08 633.26 0.00 136.18"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Books, NamedExactSums, ::testing::Range(size_t(0), size_t(3)));
