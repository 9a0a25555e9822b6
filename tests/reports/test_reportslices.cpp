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

// A statement's computation over the books, from the slicing.
using StatementCompute = std::function<ReportOutcome(StatementResult &, QString *, const EntrySlicing &)>;

// A statement's run: its figures and profit as text.
Run statementRun(const StatementCompute &compute)
{
    return [=](const EntrySlicing &slicing, ReportOutcome &outcome, QString &error) {
        StatementResult r;
        outcome = compute(r, &error, slicing);
        QStringList out = statementTexts(r, true);
        out << QString::number(r.profit, 'f', 2);
        return out;
    };
}

Run balanceSheet(const QDate &from, const QDate &to)
{
    return statementRun([=](StatementResult &r, QString *e, const EntrySlicing &s) {
        return ComputeBalanceSheet(
            companyDb(), {from, to}, [] { return true; }, r, e, s);
    });
}

Run incomeStatement(const QDate &from, const QDate &to, const QString &department = QString())
{
    return statementRun([=](StatementResult &r, QString *e, const EntrySlicing &s) {
        return ComputeIncomeStatement(
            companyDb(), {from, to}, department, QString(), [] { return true; }, r, e, s);
    });
}

Run cashFlow(const QDate &from, const QDate &to)
{
    return statementRun([=](StatementResult &r, QString *e, const EntrySlicing &s) {
        return ComputeCashFlow(
            companyDb(), {from, to}, [] { return true; }, r, e, s);
    });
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
    {"trial balance by date, the end before the last entries",
     trialBalance(tbOptions(kMid, QDate(2015, 10, 31), TbSpecify::Date)),
     "select count(*) from ENTRIES where TRDATE > '2014-12-31' and TRDATE <= '2015-10-31'"},
    {"trial balance by date, no start, the end before the last entries",
     trialBalance(tbOptions({}, QDate(2015, 10, 31), TbSpecify::Date)),
     "select count(*) from ENTRIES where TRDATE <= '2015-10-31'"},
    {"trial balance of a client by client", trialBalance(tbOptions(kMid, kEnd, TbSpecify::Client, "K1")),
     "select count(*) from ENTRIES where CLIENTID = 'K1'"},
    {"trial balance without closings, an account prefix", trialBalance(tbOptions(kMid, {}, TbSpecify::None, {}, true, "1")),
     "select count(*) from ENTRIES where TRDATE > '2014-12-31' and ACCOUNT like '1%'"},
};

// The schemes, the chart and the opening every case reads.
class SlicedReportTest : public ReportCompanyTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        tradeSchemes();
        account("1", "D", "S");
        account("1000", "D", "A", "Raha", "11", QString(), "12", "11");
        account("1200", "D", "A", "Nõuded", "12", QString(), "12", "11");
        account("2000", "C", "A", "Võlad", "2", QString(), "12", QString());
        account("3000", "C", "A", "Müük", "2", "1");
        account("4000", "D", "A", "Kulu", "2", "2");
        openingDoc(1, "2014-12-31");
        openingLine(1, "1000", 500, 0);
        openingLine(1, "2000", 0, 500);
    }
};

class ReportSlicesTest : public SlicedReportTest {
protected:
    void SetUp() override
    {
        SlicedReportTest::SetUp();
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

// Books whose every dated row lies in the period are read in the order they
// are kept, not through the date index: a row without a date still counts
// only where no date bounds the read, as the index's read counts it.
TEST_F(SlicedReportTest, AnUndatedRowCountsOnlyWhereNoDateBoundsTheRead)
{
    ASSERT_TRUE(company.execAll({"insert into ENTRIES (TRDATE, ACCOUNT, DSUM, CSUM) values ('2015-03-01', '1000', 100, NULL)",
                                 "insert into ENTRIES (TRDATE, ACCOUNT, DSUM, CSUM) values ('2015-03-01', '2000', NULL, 100)",
                                 "insert into ENTRIES (TRDATE, ACCOUNT, DSUM, CSUM) values (NULL, '1000', 7, NULL)",
                                 "insert into ENTRIES (TRDATE, ACCOUNT, DSUM, CSUM) values (NULL, '2000', NULL, 7)"}));
    const struct {
        TrialBalanceOptions options;
        const char *total;
    } cases[] = {
        {tbOptions(kStart, kEnd), "500.00 500.00 100.00 100.00 600.00 600.00"},
        {tbOptions({}, kEnd), "0.00 0.00 100.00 100.00 100.00 100.00"},
        {tbOptions({}, {}), "0.00 0.00 107.00 107.00 107.00 107.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total);
        for (const qint64 rows : {qint64(1), qint64(3), qint64(1000)}) {
            ReportOutcome outcome = ReportOutcome::Failed;
            QString error;
            const QStringList texts = ::trialBalance(c.options)({{}, rows}, outcome, error);
            ASSERT_EQ(outcome, ReportOutcome::Done) << error.toStdString();
            EXPECT_EQ(texts.constLast(), QString::fromLatin1(c.total)) << rows;
        }
    }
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

// Books converted from elsewhere hold amounts of three decimals: a sum on
// half a cent rounds to the cent above or below by a hair's breadth, so that
// the slices' sums added as doubles moved a figure by a cent with the slice
// size. Each case reads a voucher of six such rows on one account, whose sum
// is 35,005, besides others.
class HalfCentSlicesTest : public SlicedReportTest {
protected:
    void SetUp() override
    {
        SlicedReportTest::SetUp();
        // Before the middle of the year: the opening of the reports from it.
        voucher(2, "2015-02-01", "1200", "2000", "I", "K1", "OS0");
        // A receipt, and a cost of one department, in the middle.
        voucher(3, "2015-08-01", "1000", "3000", "F", "K1", "OS0");
        voucher(4, "2015-09-01", "4000", "2000", "I", "K1", "OS1");
        // A payment over two days: the slices cut it anywhere.
        voucher(5, "2015-10-01", "2000", "1000", "G", "K1", "OS1", 3);
    }

    // Six debit rows of three decimals on `debit` (from the day `date`, the
    // next row a day on every `perDay` rows), their sum 35,005 in one credit
    // row on `credit`.
    void voucher(int doc, const char *date, const char *debit, const char *credit, const char *type, const char *client,
                 const char *department, int perDay = 6)
    {
        const char *amounts[] = {"9.331", "6.648", "2.846", "5.509", "8.516", "2.155"};
        QStringList inserts{QStringLiteral("begin")};
        const QString insert = QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, %1, DOCTYPE, CLIENTID, DEPARTMENTID) "
                                              "values (%2, '%3', '%4', %5, '%6', '%7', '%8')");
        for (int i = 0; i < 6; ++i)
            inserts
                << insert.arg(QStringLiteral("DSUM"))
                       .arg(doc)
                       .arg(QDate::fromString(QString::fromLatin1(date), Qt::ISODate).addDays(i / perDay).toString(Qt::ISODate),
                            QString::fromLatin1(debit), QString::fromLatin1(amounts[i]), QString::fromLatin1(type),
                            QString::fromLatin1(client), QString::fromLatin1(department));
        inserts << insert.arg(QStringLiteral("CSUM"))
                       .arg(doc)
                       .arg(QString::fromLatin1(date), QString::fromLatin1(credit), QStringLiteral("35.005"),
                            QString::fromLatin1(type), QString::fromLatin1(client), QString::fromLatin1(department));
        inserts << QStringLiteral("commit");
        ASSERT_TRUE(company.execAll(inserts));
    }
};

TEST_P(HalfCentSlicesTest, AFigureOnHalfACentIsTheSameInSlicesOfAnySize)
{
    const Case &c = GetParam();
    ReportOutcome outcome = ReportOutcome::Failed;
    QString error;
    const QStringList whole = c.run({{}, std::numeric_limits<int>::max()}, outcome, error);
    ASSERT_EQ(outcome, ReportOutcome::Done) << error.toStdString();
    ASSERT_FALSE(whole.isEmpty());
    for (const qint64 size : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 20, 50, 100, 1000, 10000}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(c.run({{}, size}, outcome, error), whole);
        EXPECT_EQ(outcome, ReportOutcome::Done) << error.toStdString();
    }
}

// The sum of the six rows is taken as one sum of the amounts as written,
// 35,005, and rounded once, as one read over them rounded it.
TEST_F(HalfCentSlicesTest, TheFiguresAreThoseOfTheSumOfTheRows)
{
    ReportOutcome outcome = ReportOutcome::Failed;
    QString error;
    const QStringList tb = ::trialBalance(tbOptions(kMid, kEnd))({{}, 2}, outcome, error);
    ASSERT_EQ(outcome, ReportOutcome::Done) << error.toStdString();
    // The opening of 1200 before the middle of the year, the turnover of
    // 1000 and 4000 in the second half.
    EXPECT_TRUE(tb.contains("1200 35.01 0.00 0.00 0.00 35.01 0.00")) << tb.join(u'\n').toStdString();
    EXPECT_TRUE(tb.contains("4000 0.00 0.00 35.01 0.00 35.01 0.00")) << tb.join(u'\n').toStdString();
    const QStringList income = incomeStatement(kMid, kEnd, "OS1")({{}, 2}, outcome, error);
    ASSERT_EQ(outcome, ReportOutcome::Done) << error.toStdString();
    EXPECT_TRUE(income.contains("D 2 35.01 0.00")) << income.join(u'\n').toStdString();
}

// Itemised by date over a period that starts after the first entries, the
// first account's lines come as the period is read and its branch's opening
// is read apart from the other accounts': over books other tools wrote (codes
// stored as numbers, blobs, empty texts and decomposed letters, amounts of
// three decimals and huge ones, '' for a NULL amount or date), whatever the
// slices, the report is that of the period read with every account's opening
// at once (the books' later rows taken away, no end given).
TEST_F(SlicedReportTest, ByDateFromAfterTheFirstEntriesTheLinesAsTheyComeAreThoseOfTheWholeRead)
{
    const QStringList accounts{"'1000'", "1200",        "x'31303530'", "'1' || char(0x41, 0x308)", "''",    "'1'", "'2000'",
                               "2000",   "x'32303030'", "'3000'",      "'2' || char(0x41, 0x308)", "'4000'"};
    const QStringList dates{"'2014-03-01'", "''",           "NULL",         "'2015-01-15'", "'2015-06-30'",     "'2015-07-01'",
                            "'2015-08-15'", "'2015-10-31'", "'2015-11-01'", "'2015-12-31'", "x'323031352d3038'"};
    const QStringList amounts{"0.005", "12.345", "''", "NULL", "1.8e15", "-3.333", "'7.25'", "100"};
    QStringList inserts{QStringLiteral("begin")};
    int n = 0;
    for (const QString &date : dates)
        for (const QString &account : accounts) {
            ++n;
            inserts << QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, DSUM, CSUM, DOCTYPE) "
                                      "values (%1, %2, %3, %4, %5, 'I')")
                           .arg(100 + n)
                           .arg(date, account, amounts[n % amounts.size()], amounts[(n * 3 + 1) % amounts.size()]);
        }
    inserts << QStringLiteral("commit");
    ASSERT_TRUE(company.execAll(inserts));
    const auto texts = [](const QList<TbLine> &lines, const TrialBalance &totals) {
        TrialBalance tb = totals;
        tb.lines = lines;
        return lineTexts(tb) << totalText(tb);
    };

    // Each period after the later rows of the one before are gone; the
    // last after the rows of no date and those before the opening document:
    // the rows before its start are then most of the books' days, read in
    // one pass by ID.
    const struct {
        QDate from, to;
        const char *before;
    } periods[] = {
        {kMid, kEnd, nullptr},
        {kMid, QDate(2015, 10, 31), nullptr},
        {QDate(2015, 8, 15), QDate(2015, 10, 31), "delete from ENTRIES where TRDATE = '' or TRDATE < '2015-01-01'"},
    };
    for (const auto &period : periods) {
        SCOPED_TRACE(period.from.toString(Qt::ISODate).toStdString() + " " + period.to.toString(Qt::ISODate).toStdString());
        if (period.before) {
            ASSERT_TRUE(company.exec(QString::fromLatin1(period.before)));
        }
        const TrialBalanceOptions o = tbOptions(period.from, period.to, TbSpecify::Date);
        QStringList streamed[3];
        int at = 0;
        for (const qint64 slice : {qint64(1), qint64(3), qint64(1000)}) {
            TrialBalanceReading reading(companyDb(), o, {{}, slice});
            QString error;
            ASSERT_EQ(reading.begin(&error), ReportOutcome::Done) << error.toStdString();
            QList<TbLine> lines;
            qsizetype whileRead = 0;
            for (int steps = 0; !reading.atEnd() && steps < 100000; ++steps) {
                QList<TbLine> piece;
                ASSERT_EQ(reading.next(piece, 4, 50, &error), ReportOutcome::Done) << error.toStdString();
                whileRead += reading.isRead() ? 0 : piece.size();
                lines += piece;
            }
            ASSERT_TRUE(reading.atEnd());
            EXPECT_GT(whileRead, 0) << "slices of " << slice << ": no line came while the period was read";
            streamed[at++] = texts(lines, reading.totals());
        }
        EXPECT_EQ(streamed[1], streamed[0]);
        EXPECT_EQ(streamed[2], streamed[0]);

        // The same period read at once, with no end: the later rows go for
        // it; a row of no date (before the opening document, so in no
        // figure) keeps its rows before the start read through the date index.
        ASSERT_TRUE(company.exec(QStringLiteral("delete from ENTRIES where TRDATE > '%1'").arg(period.to.toString(Qt::ISODate))));
        ASSERT_TRUE(company.exec(QStringLiteral("insert into ENTRIES (TRDATE, ACCOUNT, DSUM) values ('', '1000', 1)")));
        TrialBalanceOptions once = o;
        once.to = QDate();
        TrialBalanceData data;
        QString error;
        ASSERT_EQ(LoadTrialBalance(companyDb(), once, [] { return true; }, data, &error, {{}, std::numeric_limits<int>::max()}),
                  ReportOutcome::Done)
            << error.toStdString();
        const TrialBalance whole = ComputeTrialBalance(data);
        EXPECT_EQ(streamed[0], texts(whole.lines, whole));
    }
}

namespace {

std::string caseName(const ::testing::TestParamInfo<Case> &param)
{
    std::string name;
    for (const char *p = param.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Reports, ReportSlicesTest, ::testing::ValuesIn(kCases), caseName);
INSTANTIATE_TEST_SUITE_P(Reports, HalfCentSlicesTest, ::testing::ValuesIn(kCases), caseName);
