// The sums of entry rows per account as the database hands a slice's
// accounts at once (ReadAccountSums): whatever the slices, each account's
// sums are those of the database's own grouped exact sum (lodrek_money_sum
// grouped by the account, its code read as the driver reads it), to the bit,
// over amounts of three decimals, huge and beyond money, NULL and texts, and
// over codes as other tools store them.

#include "reportfixture.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "reports/entryslices.h"
#include "reports/statements.h"

#include <map>

namespace {

struct Case {
    const char *name;
    // Rows of (ACCOUNT, TRDATE, DSUM, CSUM) as SQL values.
    QStringList rows;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// More accounts than a slice's table of them holds at first, so that it
// grows while a slice is read, the codes alike but for a byte.
QStringList manyAccounts()
{
    QStringList rows;
    for (int i = 0; i < 150; ++i)
        rows << QStringLiteral("'%1', '2025-01-%2', %3.%4, NULL")
                    .arg(1000 + i * 7)
                    .arg(1 + i % 5, 2, 10, QChar(u'0'))
                    .arg(i)
                    .arg(i % 100, 2, 10, QChar(u'0'));
    return rows;
}

const Case kCases[] = {
    {"three decimals",
     {"'1000', '2025-01-01', 1.885, NULL", "'1000', '2025-01-02', 242.23, NULL", "'3000', '2025-01-02', NULL, 4.775",
      "'3000', '2025-01-03', NULL, 3.72", "'1000', '2025-01-04', 0.001, 0.002"}},
    {"huge and beyond money",
     {"'1000', '2025-01-01', 9007199254740.99, NULL", "'1000', '2025-01-01', 82140099606.506, NULL",
      "'1000', '2025-01-02', 1e17, -1e17", "'2000', '2025-01-02', 5e18, NULL", "'2000', '2025-01-03', -5e18, 1e-20",
      "'2000', '2025-01-03', 0.1, 0.2"}},
    {"NULL, empty and text amounts",
     {"'1000', '2025-01-01', '', NULL", "'1000', '2025-01-02', NULL, NULL", "'2000', '2025-01-02', '12.5', 'x'",
      "'3000', '2025-01-03', NULL, NULL", "'2000', '2025-01-03', x'3132', 3", "'1000', NULL, 4, 5"}},
    {"codes other tools store",
     {"NULL, '2025-01-01', 5, 6", "'', '2025-01-01', 7, 8", "x'31303030', '2025-01-02', 1.5, NULL",
      "'1000', '2025-01-02', 2.25, NULL", "'Ä100', '2025-01-03', 3, NULL", "'A' || char(776) || '100', '2025-01-03', 4, NULL",
      "'1' || char(65534), '2025-01-04', 0.5, 0.25", "x'', '2025-01-04', 9, 9"}},
    {"codes stored as numbers, and long",
     {"1000, '2025-01-01', 1.5, NULL", "'1000', '2025-01-02', 2.5, NULL", "1000.5, '2025-01-02', NULL, 3",
      "x'31303030', '2025-01-03', 4, NULL", "-7, '2025-01-03', 0.01, 0.02", "1e300, '2025-01-04', 5, NULL",
      "'100000000001', '2025-01-04', 1.25, NULL", "'100000000002', '2025-01-04', NULL, 2.5"}},
    {"many accounts", manyAccounts()},
};

using Sums = std::vector<MoneySum>;
using ByAccount = std::map<QString, Sums>;

class AccountSumsTest : public ReportCompanyTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        QStringList inserts{QStringLiteral("begin")};
        // Each row twice, the second a day later: a slice's account meets
        // rows of others between its own.
        for (int round = 0; round < 2; ++round)
            for (const QString &row : GetParam().rows)
                inserts << QStringLiteral("insert into ENTRIES (ACCOUNT, TRDATE, DSUM, CSUM) values (%1)").arg(row);
        inserts << QStringLiteral("commit");
        ASSERT_TRUE(company.execAll(inserts));
        QString error;
        ASSERT_TRUE(sql::registerCentFunctions(companyDb(), &error)) << error.toStdString();
        ASSERT_TRUE(registerAccountSums(companyDb(), &error)) << error.toStdString();
    }

    // The database's own grouped sums of amounts, the code read as the
    // driver gives it, an account without one left out.
    ByAccount grouped(const QList<sql::Expr> &amounts)
    {
        QList<sql::Expr> columns{sql::Expr(col::ACCOUNT)};
        for (const sql::Expr &a : amounts)
            columns << sql::moneySum(a);
        ByAccount out;
        QString error;
        EXPECT_TRUE(ReadSums(
            companyDb(), sql::Select(columns).from(col::ENTRIES).groupBy({sql::Expr(col::ACCOUNT)}),
            [&](sql::Query &q) {
                if (IsNullValue(q.value(0)))
                    return true;
                Sums &sums = out[q.value(0).toString()];
                sums.resize(size_t(amounts.size()));
                for (int i = 0; i < amounts.size(); ++i) {
                    MoneySum s;
                    if (!MoneySum::fromValue(q.value(1 + i), s))
                        return false;
                    sums[size_t(i)] += s;
                }
                return true;
            },
            &error))
            << error.toStdString();
        return out;
    }

    // The same read in slices of `rows` rows by ID.
    ByAccount inSlices(const QList<sql::Expr> &amounts, int rows, const sql::Expr &side = {})
    {
        ByAccount out;
        const int count = int(side.isEmpty() ? amounts.size() : 2 * amounts.size());
        const qint64 last = company.scalar(QStringLiteral("select max(ID) from ENTRIES")).toLongLong();
        for (qint64 low = 0; low <= last; low += rows) {
            QString error;
            EXPECT_TRUE(ReadAccountSums(
                companyDb(), (sql::Expr(col::ID) > QVariant(low)) && (sql::Expr(col::ID) <= QVariant(low + rows)), amounts,
                [&](const QString &account, const MoneySum *sums) {
                    Sums &kept = out[account];
                    kept.resize(size_t(count));
                    for (int i = 0; i < count; ++i)
                        kept[size_t(i)] += sums[i];
                    return true;
                },
                &error, side))
                << error.toStdString();
        }
        return out;
    }
};

// Every figure of the sums, to the bit, with whether each is empty.
QStringList texts(const ByAccount &sums)
{
    QStringList out;
    for (const auto &[account, s] : sums) {
        QStringList parts{account};
        for (const MoneySum &m : s)
            parts << (m.isEmpty() ? QStringLiteral("empty") : m.text(6) + u' ' + QString::number(m.value(), 'g', 17));
        out << parts.join(u'|');
    }
    return out;
}

} // namespace

TEST_P(AccountSumsTest, EachAccountHasTheDatabasesGroupedExactSumsWhateverTheSlices)
{
    const sql::Expr early = sql::Expr(col::TRDATE) < QVariant(QStringLiteral("2025-01-03"));
    const QList<QList<sql::Expr>> reads{
        {sql::Expr(col::DSUM), sql::Expr(col::CSUM)},
        {sql::caseWhen(early, col::DSUM, sql::Expr::null()), sql::caseWhen(early, col::CSUM, sql::Expr::null()),
         sql::caseWhen(!early, col::DSUM, sql::Expr::null()), sql::caseWhen(!early, col::CSUM, sql::Expr::null())}};
    for (const QList<sql::Expr> &amounts : reads) {
        SCOPED_TRACE(amounts.size());
        const ByAccount whole = grouped(amounts);
        ASSERT_FALSE(whole.empty());
        for (const int rows : {1, 3, 1000}) {
            SCOPED_TRACE(rows);
            const ByAccount sliced = inSlices(amounts, rows);
            EXPECT_EQ(texts(sliced), texts(whole));
            // Equal to the last byte, not only as printed.
            EXPECT_TRUE(sliced == whole);
        }
    }
    // The rows before the date and those after told apart once a row: the
    // sums of each side are those of its amounts taken by a test each.
    const ByAccount whole = grouped(reads.back());
    const sql::Expr side =
        sql::caseWhen(early, sql::Expr::value(0), sql::caseWhen(!early, sql::Expr::value(1), sql::Expr::null()));
    for (const int rows : {1, 3, 1000}) {
        SCOPED_TRACE(rows);
        const ByAccount sliced = inSlices(reads.front(), rows, side);
        EXPECT_EQ(texts(sliced), texts(whole));
        EXPECT_TRUE(sliced == whole);
    }
}

// The side of a row before a start and of one from it on, as the reports
// give it (PeriodSide): the sums of each side are those of its amounts taken
// by a test each, the rows with no date on neither side; with more asked of
// the rows of the period, those that fail it on neither side too.
TEST_P(AccountSumsTest, EachPeriodSideHasTheSumsOfItsRowsTakenApart)
{
    const QVariant from(QStringLiteral("2025-01-03"));
    const sql::Expr early = sql::Expr(col::TRDATE) < from;
    const sql::Expr more = sql::notNull(sql::unindexed(sql::Expr(col::DSUM)));
    for (const sql::Expr &asked : {sql::Expr(), more}) {
        const sql::Expr late = asked.isEmpty() ? !early : (!early && asked);
        SCOPED_TRACE(asked.text().toStdString());
        const ByAccount whole =
            grouped({sql::caseWhen(early, col::DSUM, sql::Expr::null()), sql::caseWhen(early, col::CSUM, sql::Expr::null()),
                     sql::caseWhen(late, col::DSUM, sql::Expr::null()), sql::caseWhen(late, col::CSUM, sql::Expr::null())});
        for (const int rows : {1, 3, 1000}) {
            SCOPED_TRACE(rows);
            const ByAccount sliced = inSlices({sql::Expr(col::DSUM), sql::Expr(col::CSUM)}, rows, PeriodSide(from, asked));
            EXPECT_EQ(texts(sliced), texts(whole));
            EXPECT_TRUE(sliced == whole);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AccountSumsTest, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<Case> &param) {
    std::string name;
    for (const char *p = param.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});
