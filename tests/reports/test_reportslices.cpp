// The statements and the trial balance read the entry rows they sum in
// slices of a bounded number of rows, the window answering between two: the
// figures are those of one read, a cancel between two slices stops the
// reading, and a write meanwhile fails the report.

#include "reportfixture.h"

#include <QRandomGenerator>
#include <cctype>
#include <functional>
#include <limits>

namespace {

constexpr qint64 kSliceRows = 5;

// One computation as its figures in text; outcome and error from it.
using Run = std::function<QStringList(const EntrySlicing &, ReportOutcome &, QString &)>;

struct Case {
    const char *name;
    Run run;
    // The entry rows the computation reads.
    const char *rowsRead;
};

QStringList statementRun(const std::function<ReportOutcome(StatementResult &, QString *, const EntrySlicing &)> &compute,
                         const EntrySlicing &slicing, ReportOutcome &outcome, QString &error)
{
    StatementResult r;
    outcome = compute(r, &error, slicing);
    QStringList out = statementTexts(r, true);
    out << QString::number(r.profit, 'f', 2);
    return out;
}

Run balanceSheet(const QDate &from, const QDate &to)
{
    return [=](const EntrySlicing &slicing, ReportOutcome &outcome, QString &error) {
        return statementRun(
            [&](StatementResult &r, QString *e, const EntrySlicing &s) {
                return ComputeBalanceSheet(
                    companyDb(), {from, to}, [] { return true; }, r, e, s);
            },
            slicing, outcome, error);
    };
}

Run incomeStatement(const QDate &from, const QDate &to, const QString &department = QString())
{
    return [=](const EntrySlicing &slicing, ReportOutcome &outcome, QString &error) {
        return statementRun(
            [&](StatementResult &r, QString *e, const EntrySlicing &s) {
                return ComputeIncomeStatement(
                    companyDb(), {from, to}, department, QString(), [] { return true; }, r, e, s);
            },
            slicing, outcome, error);
    };
}

Run cashFlow(const QDate &from, const QDate &to)
{
    return [=](const EntrySlicing &slicing, ReportOutcome &outcome, QString &error) {
        return statementRun(
            [&](StatementResult &r, QString *e, const EntrySlicing &s) {
                return ComputeCashFlow(
                    companyDb(), {from, to}, [] { return true; }, r, e, s);
            },
            slicing, outcome, error);
    };
}

Run trialBalance(const TrialBalanceOptions &o)
{
    return [=](const EntrySlicing &slicing, ReportOutcome &outcome, QString &error) {
        TrialBalanceData data;
        outcome = LoadTrialBalance(
            companyDb(), o, [] { return true; }, data, &error, slicing);
        const TrialBalance tb = ComputeTrialBalance(data);
        return lineTexts(tb) << totalText(tb);
    };
}

TrialBalanceOptions tbOptions(const QDate &from, const QDate &to, TbSpecify specify = TbSpecify::None,
                              const QString &client = QString(), bool noClosing = false, const QString &account = QString())
{
    TrialBalanceOptions o;
    o.from = from;
    o.to = to;
    o.specify = specify;
    o.client = client;
    o.noClosingEntries = noClosing;
    o.account = account;
    return o;
}

const QDate kStart(2015, 1, 1), kMid(2015, 7, 1), kEnd(2015, 12, 31);

const Case kCases[] = {
    {"balance sheet, all", balanceSheet({}, {}), "select count(*) from ENTRIES"},
    {"balance sheet, from an opening document", balanceSheet(kMid, kEnd),
     "select count(*) from ENTRIES where TRDATE > '2014-12-31'"},
    {"income statement", incomeStatement(kMid, kEnd),
     "select count(*) from ENTRIES where TRDATE between '2015-07-01' and '2015-12-31'"},
    {"income statement of a department", incomeStatement(kStart, kEnd, "OS1"),
     "select count(*) from ENTRIES where DEPARTMENTID = 'OS1'"},
    {"cash flow", cashFlow(kStart, kEnd), "select count(*) from ENTRIES where TRDATE >= '2015-01-01'"},
    {"trial balance, no start", trialBalance(tbOptions({}, kEnd)), "select count(*) from ENTRIES"},
    {"trial balance with its opening", trialBalance(tbOptions(kMid, kEnd)),
     "select count(*) from ENTRIES where TRDATE > '2014-12-31'"},
    {"trial balance by date", trialBalance(tbOptions(kMid, kEnd, TbSpecify::Date)),
     "select count(*) from ENTRIES where TRDATE > '2014-12-31'"},
    {"trial balance of a client by client", trialBalance(tbOptions(kMid, kEnd, TbSpecify::Client, "K1")),
     "select count(*) from ENTRIES where CLIENTID = 'K1'"},
    {"trial balance without closings, an account prefix", trialBalance(tbOptions(kMid, {}, TbSpecify::None, {}, true, "1")),
     "select count(*) from ENTRIES where TRDATE > '2014-12-31' and ACCOUNT like '1%'"},
};

class ReportSlicesTest : public ReportCompanyTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        scheme("B", "1", "Aktiva", "S", "-");
        scheme("B", "11", "Raha", "A", "-");
        scheme("B", "12", "Nõuded", "A", "-");
        scheme("B", "2", "Passiva", "A", "+");
        scheme("P", "1", "Tulud", "A", "+");
        scheme("P", "2", "Kulud", "A", "-");
        scheme("C", "11", "Laekumised", "A");
        scheme("C", "12", "Maksed", "A");
        account("1", "D", "S");
        account("1000", "D", "A", "Raha", "11", QString(), "12", "11");
        account("1200", "D", "A", "Nõuded", "12", QString(), "12", "11");
        account("2000", "C", "A", "Võlad", "2", QString(), "12", QString());
        account("3000", "C", "A", "Müük", "2", "1");
        account("4000", "D", "A", "Kulu", "2", "2");
        openingDoc(1, "2014-12-31");
        openingLine(1, "1000", 500, 0);
        openingLine(1, "2000", 0, 500);
        // Balanced vouchers over two years, of every kind the reports tell apart.
        const QStringList accounts{"1000", "1200", "2000", "3000", "4000"};
        const QStringList types{"I", "A", "B", "E", "F", "G", "H", "J"};
        QRandomGenerator rng(77);
        QStringList inserts{QStringLiteral("begin")};
        for (int v = 0; v < 150; ++v) {
            const QString date = QDate(2014, 1, 1).addDays(int(rng.bounded(730))).toString(Qt::ISODate);
            const QString type = types[int(rng.bounded(types.size()))];
            const QString client = QStringLiteral("K%1").arg(rng.bounded(3));
            const QString department = QStringLiteral("OS%1").arg(rng.bounded(2));
            const double amount = double(rng.bounded(100000)) / 100.0;
            for (bool debit : {true, false})
                inserts << QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, %1, DOCTYPE, CLIENTID, DEPARTMENTID) "
                                          "values (%2, '%3', '%4', %5, '%6', '%7', '%8')")
                               .arg(debit ? "DSUM" : "CSUM")
                               .arg(v + 1)
                               .arg(date, accounts[int(rng.bounded(accounts.size()))])
                               .arg(amount)
                               .arg(type, client, department);
        }
        inserts << QStringLiteral("commit");
        ASSERT_TRUE(company.execAll(inserts));
    }
};

} // namespace

TEST_P(ReportSlicesTest, ReadsInBoundedSlicesWithTheFiguresOfOneRead)
{
    const Case &c = GetParam();
    ReportOutcome outcome = ReportOutcome::Failed;
    QString error;
    const QStringList whole = c.run({{}, std::numeric_limits<int>::max()}, outcome, error);
    ASSERT_EQ(outcome, ReportOutcome::Done) << error.toStdString();

    int polls = 0;
    const QStringList sliced = c.run({[&polls] { return ++polls > 0; }, kSliceRows}, outcome, error);
    ASSERT_EQ(outcome, ReportOutcome::Done) << error.toStdString();
    EXPECT_EQ(sliced, whole);
    // The window answered after every slice: a slice holds the rows of the
    // dates (or codes) up to kSliceRows rows on, and that date's, so no more
    // than twice that.
    const qint64 rows = company.scalar(QString::fromLatin1(c.rowsRead)).toLongLong();
    ASSERT_GT(rows, 8 * kSliceRows);
    EXPECT_GE(polls, rows / (2 * kSliceRows)) << rows << " rows read";
}

TEST_P(ReportSlicesTest, ACancelBetweenSlicesStopsTheReading)
{
    int polls = 0;
    ReportOutcome outcome = ReportOutcome::Done;
    QString error;
    GetParam().run({[&polls] { return ++polls < 2; }, kSliceRows}, outcome, error);
    EXPECT_EQ(outcome, ReportOutcome::Canceled);
    EXPECT_EQ(polls, 2);
}

TEST_P(ReportSlicesTest, AWriteBetweenSlicesFailsTheReport)
{
    bool written = false;
    ReportOutcome outcome = ReportOutcome::Done;
    QString error;
    GetParam().run(
        {[&] { return written || (written = company.exec("update ENTRIES set DSUM = DSUM + 1 where ID = 1")); }, kSliceRows},
        outcome, error);
    EXPECT_TRUE(written);
    EXPECT_EQ(outcome, ReportOutcome::Failed);
    EXPECT_EQ(error, "Kanded muutusid aruande koostamise ajal");
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportSlicesTest, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<Case> &param) {
    std::string name;
    for (const char *p = param.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});
