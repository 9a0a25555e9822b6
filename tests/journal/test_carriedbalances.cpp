// The period closing empties every result account exactly, by its parts
// (departments, projects, clients), and carries the income statement's
// profit; the next opening carries each account on to the cent of the trial
// balance and opens none the closing emptied: on books of three-decimal
// amounts as other programs write them, checked against their sums in whole
// thousandths.

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "journal/initbalances.h"
#include "journal/periodclosing.h"
#include "reports/statements.h"
#include "reports/trialbalance.h"
#include "support/exactmoney.h"
#include "support/tempcompany.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

const QDate kStart(2026, 1, 1);
const QDate kEnd(2026, 12, 31);

// The small-company template, whose receivables also keep departments and
// projects, so that an opening splits them by all three.
class CarriedBalances : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(
            company.exec(QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1', PROJECTCHECK = '1' where ACCOUNT = '1200'")));
        for (const QVariantList &r : company.rows(QStringLiteral("select ACCOUNT, DC, ROWTYPE, PROFITROW from ACCOUNTS"))) {
            const QString account = r.value(0).toString();
            if (r.value(2).toString() != QLatin1String("A"))
                continue;
            m_detail.insert(account);
            if (r.value(1).toString() == QLatin1String("D"))
                m_debitSide.insert(account);
            if (!r.value(3).isNull())
                m_result << account;
        }
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    void TearDown() override { closeCompanyDb(); }

    struct Row {
        Row(const QString &a, qint64 d, qint64 c, const QString &cl = {}, const QString &dept = {}, const QString &proj = {})
            : account(a), debit(d), credit(c), client(cl), department(dept), project(proj)
        {}
        QString account;
        qint64 debit, credit; // thousandths
        QString client, department, project;
    };
    // One balanced document of rows on a date of the year, as a converted
    // book holds it.
    void document(const std::vector<Row> &rows, int day = 1)
    {
        const QString date = SqlDateText(kStart.addDays(day % 365));
        const auto text = [](const QString &s) { return s.isEmpty() ? QStringLiteral("NULL") : u'\'' + s + u'\''; };
        for (const Row &r : rows)
            m_inserts << QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID, "
                                        "DEPARTMENTID, PROJECTID) values (%1, 'I', '%2', '%3', %4, %5, %6, %7, %8)")
                             .arg(++m_docs)
                             .arg(date, r.account, exactmoney::sqlText(r.debit), exactmoney::sqlText(r.credit), text(r.client),
                                  text(r.department), text(r.project));
    }
    void writeBooks()
    {
        ASSERT_TRUE(company.execAll(QStringList{QStringLiteral("begin")} + m_inserts + QStringList{QStringLiteral("commit")}));
        m_inserts.clear();
    }

    // The trial balance's closing figure of every detail account, in cents on
    // the account's side, of the entries up to the end of the year (from its
    // start when asked).
    std::map<QString, qint64> figures(const QDate &from = {})
    {
        TrialBalanceOptions o;
        o.from = from;
        o.to = kEnd;
        TrialBalanceData data;
        QString error;
        EXPECT_EQ(LoadTrialBalance(
                      companyDb(), o, [] { return true; }, data, &error),
                  ReportOutcome::Done)
            << error.toStdString();
        std::map<QString, qint64> out;
        for (const TbLine &l : ComputeTrialBalance(data).lines)
            if (detail(l.account))
                out[l.account] = CentsOf(l.closeD + l.closeC);
        return out;
    }
    bool detail(const QString &account) const { return m_detail.contains(account); }
    bool debitSide(const QString &account) const { return m_debitSide.contains(account); }
    const QStringList &resultAccounts() const { return m_result; }
    // The rows of a table by account, in cents on the account's side (debit
    // minus credit on a "D" account, else credit minus debit); the number of
    // rows in *count.
    std::map<QString, qint64> rowsByAccount(const QString &table, qint64 docId, int *count = nullptr) const
    {
        std::map<QString, qint64> out;
        const QList<QVariantList> rows =
            company.rows(QStringLiteral("select ACCOUNT, DSUM, CSUM from %1 where DOCID = %2").arg(table).arg(docId));
        for (const QVariantList &r : rows) {
            const QString account = r.value(0).toString();
            const qint64 net = CentsOf(r.value(1).toDouble()) - CentsOf(r.value(2).toDouble());
            out[account] += debitSide(account) ? net : -net;
        }
        if (count)
            *count = int(rows.size());
        return out;
    }
    // The same in whole thousandths, each row read exactly (the books' own
    // amounts have three decimals).
    std::map<QString, qint64> thousandthsByAccount(const QString &table, qint64 docId) const
    {
        std::map<QString, qint64> out;
        for (const QVariantList &r : company.rows(
                 QStringLiteral("select ACCOUNT, sum(round(coalesce(DSUM, 0) * 1000) - round(coalesce(CSUM, 0) * 1000)) from %1 "
                                "where DOCID = %2 group by ACCOUNT")
                     .arg(table)
                     .arg(docId))) {
            const QString account = r.value(0).toString();
            out[account] = debitSide(account) ? r.value(1).toLongLong() : -r.value(1).toLongLong();
        }
        return out;
    }
    // Debits less credits of a document's rows, in cents.
    qint64 imbalance(const QString &table, qint64 docId) const
    {
        return company
            .scalar(QStringLiteral("select coalesce(sum(c), 0) from (select round(coalesce(DSUM, 0) * 100) - "
                                   "round(coalesce(CSUM, 0) * 100) as c from %1 where DOCID = %2)")
                        .arg(table)
                        .arg(docId))
            .toLongLong();
    }
    // The same in thousandths: a document of the exact sums balances so.
    qint64 exactImbalance(const QString &table, qint64 docId) const
    {
        return company
            .scalar(QStringLiteral("select coalesce(sum(round(coalesce(DSUM, 0) * 1000) - round(coalesce(CSUM, 0) * 1000)), 0) "
                                   "from %1 where DOCID = %2")
                        .arg(table)
                        .arg(docId))
            .toLongLong();
    }
    // The parts of result accounts (account, department, project, client)
    // whose entries up to the end of the year do not add up to nothing, in
    // thousandths: "account/department/project/client thousandths".
    QStringList resultPartsLeft() const
    {
        QStringList out;
        for (const QVariantList &r : company.rows(
                 QStringLiteral("select e.ACCOUNT, e.DEPARTMENTID, e.PROJECTID, e.CLIENTID, "
                                "sum(round(coalesce(e.DSUM, 0) * 1000) - round(coalesce(e.CSUM, 0) * 1000)) as t "
                                "from ENTRIES e join ACCOUNTS a on a.ACCOUNT = e.ACCOUNT where a.PROFITROW is not null "
                                "and e.TRDATE <= '%1' group by e.ACCOUNT, e.DEPARTMENTID, e.PROJECTID, e.CLIENTID having t <> 0")
                     .arg(SqlDateText(kEnd))))
            out << QStringLiteral("%1/%2/%3/%4 %5")
                       .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString())
                       .arg(r.value(4).toLongLong());
        return out;
    }

    qint64 close()
    {
        PeriodClosing closing(companyDb());
        PeriodClosing::Result r;
        QString error;
        EXPECT_TRUE(closing.run(kStart, kEnd, QStringLiteral("3210"), -1, r, &error)) << error.toStdString();
        return r.docId;
    }
    qint64 open()
    {
        InitBalanceGenerator gen(companyDb());
        InitBalanceGenerator::Result r;
        QString error;
        EXPECT_TRUE(gen.run(kEnd, r, &error)) << error.toStdString();
        return r.docId;
    }
    qint64 profit()
    {
        StatementResult s;
        QString error;
        EXPECT_EQ(ComputeIncomeStatement(
                      companyDb(), {kStart, kEnd}, QString(), QString(), [] { return true; }, s, &error),
                  ReportOutcome::Done)
            << error.toStdString();
        return CentsOf(s.profit);
    }

    // Closes the year and opens the next, checking each account's rows
    // against the exact sums of the books; the profit carried to the summary
    // account, in cents as printed.
    qint64 closeAndOpen()
    {
        const std::map<QString, qint64> year = exactSums();
        qint64 carried = 0; // thousandths
        const qint64 closingId = close();
        EXPECT_GE(closingId, 0);
        const std::map<QString, qint64> closed = thousandthsByAccount(QStringLiteral("ENTRIES"), closingId);
        for (const QString &account : resultAccounts()) {
            SCOPED_TRACE(account.toStdString());
            const auto found = year.find(account);
            const qint64 exact = found == year.end() ? 0 : found->second;
            // The closing takes off the account's exact sum: its rows on the
            // other side of it.
            const auto rows = closed.find(account);
            EXPECT_EQ(rows == closed.end() ? 0 : -rows->second, exact);
            carried += debitSide(account) ? -exact : exact;
        }
        EXPECT_EQ(exactImbalance(QStringLiteral("ENTRIES"), closingId), 0);
        const auto summary = closed.find(QStringLiteral("3210"));
        EXPECT_EQ(summary == closed.end() ? 0 : summary->second, carried);
        // Nothing is left on any part of a result account.
        EXPECT_EQ(resultPartsLeft(), QStringList());

        // Every result account is left at nothing; the opening carries every
        // account as the trial balance then shows it, but for the cents that
        // make it balance, and none of the result accounts.
        const std::map<QString, qint64> after = figures();
        for (const QString &account : resultAccounts()) {
            const auto found = after.find(account);
            EXPECT_EQ(found == after.end() ? 0 : found->second, 0) << account.toStdString();
        }
        const qint64 openingId = open();
        EXPECT_GE(openingId, 0);
        expectOpening(after, openingId);
        const std::map<QString, qint64> opened = rowsByAccount(QStringLiteral("ACCOUNTINITDATA"), openingId);
        for (const QString &account : resultAccounts())
            EXPECT_EQ(opened.count(account), 0u) << account.toStdString();
        EXPECT_EQ(company
                      .scalar(QStringLiteral("select count(*) from ACCOUNTINITDATA d join ACCOUNTS a on a.ACCOUNT = d.ACCOUNT "
                                             "where d.DOCID = %1 and a.PROFITROW is not null")
                                  .arg(openingId))
                      .toLongLong(),
                  0);
        return CentsOf(exactmoney::figure(carried));
    }

    // The exact sum of every detail account, in thousandths on the account's
    // side, of the entries up to the end of the year.
    std::map<QString, qint64> exactSums() const
    {
        std::map<QString, qint64> out;
        for (const QVariantList &r :
             company.rows(QStringLiteral("select ACCOUNT, sum(round(coalesce(DSUM, 0) * 1000) - round(coalesce(CSUM, 0) * 1000)) "
                                         "from ENTRIES where TRDATE <= '%1' group by ACCOUNT")
                              .arg(SqlDateText(kEnd)))) {
            const QString account = r.value(0).toString();
            if (detail(account))
                out[account] = debitSide(account) ? r.value(1).toLongLong() : -r.value(1).toLongLong();
        }
        return out;
    }

    // An opening of the books balances; each account opens within a cent of
    // its exact sum, at the trial balance's figure when that is whole cents
    // or when the figures balance already, and as few accounts as the
    // balance needs differ. A cent goes to an account the trial balance
    // shows at 0,00 (a result account left with a fraction) only when no
    // account that opens could take it.
    void expectOpening(const std::map<QString, qint64> &trialBalance, qint64 openingId)
    {
        EXPECT_EQ(imbalance(QStringLiteral("ACCOUNTINITDATA"), openingId), 0);
        const std::map<QString, qint64> opened = rowsByAccount(QStringLiteral("ACCOUNTINITDATA"), openingId);
        const std::map<QString, qint64> exact = exactSums();
        const auto at = [](const std::map<QString, qint64> &m, const QString &account) {
            const auto found = m.find(account);
            return found == m.end() ? qint64(0) : found->second;
        };
        // Debits less credits of the trial balance's figures: the cents the
        // opening moves.
        qint64 out = 0;
        for (const auto &[account, figure] : trialBalance)
            out += debitSide(account) ? figure : -figure;
        std::map<QString, qint64> expected;
        for (const auto &[account, figure] : trialBalance)
            if (figure != 0)
                expected[account] = figure;
        std::map<QString, qint64> got;
        for (const auto &[account, figure] : opened)
            if (figure != 0)
                got[account] = figure;
        if (out == 0) {
            EXPECT_EQ(got, expected);
            return;
        }
        QSet<QString> accounts;
        for (const auto &m : {trialBalance, opened, exact})
            for (const auto &entry : m)
                accounts.insert(entry.first);
        // The way a cent moves an account's debit less credit.
        const qint64 toward = out > 0 ? -1 : 1;
        qint64 changed = 0;
        bool zeroTook = false;         // an account the trial balance shows at nothing took a cent
        bool openingCouldTake = false; // an account that opens was left, rounded the other way
        for (const QString &account : accounts) {
            SCOPED_TRACE(account.toStdString());
            const qint64 thousandths = at(exact, account);
            const qint64 cents = at(opened, account);
            const qint64 figure = at(trialBalance, account);
            EXPECT_LT(std::abs(cents * 10 - thousandths), 10);
            if (thousandths % 10 == 0) {
                EXPECT_EQ(cents * 10, thousandths);
            }
            if (cents != figure) {
                ++changed;
                EXPECT_EQ(debitSide(account) ? cents - figure : figure - cents, toward);
                zeroTook = zeroTook || figure == 0;
            } else {
                const qint64 leftOver = (debitSide(account) ? 1 : -1) * (thousandths - figure * 10);
                openingCouldTake = openingCouldTake || (figure != 0 && leftOver * toward > 0);
            }
        }
        EXPECT_EQ(changed, std::abs(out));
        EXPECT_FALSE(zeroTook && openingCouldTake);
    }

    TempCompany company{QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db")};

private:
    QSet<QString> m_detail, m_debitSide; // the detail accounts, those of the debit side
    QStringList m_result;                // the income-statement accounts
    QStringList m_inserts;
    int m_docs = 100000; // ids no document the generators write takes
};

// The issue's own books: 12 x 12,344 on 4000, six in each of two
// departments, is 148,13, not 74,06 + 74,06; the year's profit is the
// income statement's.
TEST_F(CarriedBalances, IncomeInTwoDepartments)
{
    for (int i = 0; i < 12; ++i)
        document({{QStringLiteral("1010"), 12344, 0},
                  {QStringLiteral("4000"), 0, 12344, {}, i % 2 ? QStringLiteral("YLD") : QStringLiteral("MYYK")}},
                 i);
    document({{QStringLiteral("5100"), 12345000, 0}, {QStringLiteral("1010"), 0, 12345000}}, 20);
    document({{QStringLiteral("1010"), 12468440, 0}, {QStringLiteral("4010"), 0, 12468440}}, 21);
    writeBooks();
    EXPECT_EQ(closeAndOpen(), profit());
    EXPECT_EQ(profit(), 27157);
}

// A receivable of 12,344 on each of two clients opens at the trial
// balance's 24,69, against the profit carried: the opening balances.
TEST_F(CarriedBalances, ReceivableOfTwoClients)
{
    for (const char *client : {"OSTJA", "TARNIJA"})
        document({{QStringLiteral("1200"), 12344, 0, QString::fromLatin1(client)}, {QStringLiteral("4000"), 0, 12344}});
    writeBooks();
    EXPECT_EQ(closeAndOpen(), profit());
    const qint64 openingId = company.scalar(QStringLiteral("select max(ID) from ACCOUNTINITLIST")).toLongLong();
    EXPECT_EQ(CentsOf(company
                          .scalar(QStringLiteral("select sum(DSUM) from ACCOUNTINITDATA where DOCID = %1 and ACCOUNT = '1200'")
                                      .arg(openingId))
                          .toDouble()),
              2469);
    EXPECT_EQ(imbalance(QStringLiteral("ACCOUNTINITDATA"), openingId), 0);
}

// Random books, by seed: sales, credit notes, costs and payments of three
// decimals by department, project and client. Amounts are in even
// thousandths, so that no account ends in exactly half a cent.
//
// On "confined" books the part of a cent is only on sales (receivables
// against income); where every account has parts of a cent, the accounts'
// figures need not add up to the figure of their sum: the opening balances
// by taking the cents over from accounts rounded the other way. The closing
// carries the exact profit either way, the income statement's "Kasum".
struct RandomBooks {
    quint32 seed;
    bool confined;
};

class CarriedRandomBooks : public CarriedBalances, public ::testing::WithParamInterface<RandomBooks> {};

std::string randomBooksName(const ::testing::TestParamInfo<RandomBooks> &info)
{
    return std::string(info.param.confined ? "Confined" : "Everywhere") + std::to_string(info.param.seed);
}

TEST_P(CarriedRandomBooks, CarryEveryAccountAsTheTrialBalancePrintsIt)
{
    const RandomBooks books = GetParam();
    QRandomGenerator rng(books.seed);
    const auto pick = [&](std::initializer_list<const char *> of) {
        const char *const *at = of.begin() + rng.bounded(int(of.size()));
        return QString::fromLatin1(*at);
    };
    // Even thousandths; in whole cents where asked.
    const auto amount = [&](bool cents) {
        const qint64 t = 2 * (1 + qint64(rng.bounded(50000)));
        return cents ? t / 10 * 10 + 10 : t;
    };
    for (int d = 0; d < 80; ++d) {
        const QString client = pick({"OSTJA", "TARNIJA", ""});
        const QString department = pick({"YLD", "MYYK", ""});
        const QString project = pick({"P001", ""});
        const int day = int(rng.bounded(365));
        switch (rng.bounded(4)) {
        case 0:
        case 1: { // a sale, or now and then a credit note
            const qint64 net = amount(false) * (rng.bounded(5) == 0 ? -1 : 1);
            const qint64 vat = books.confined ? 0 : net / 10 * 2;
            // The confined books' parts of a cent are on one income account.
            const QString income = books.confined ? QStringLiteral("4000") : pick({"4000", "4010"});
            document({{QStringLiteral("1200"), net + vat, 0, client, department, project},
                      {income, 0, net, {}, department, project},
                      {QStringLiteral("2300"), 0, vat}},
                     day);
            break;
        }
        case 2: { // a cost
            const qint64 cost = amount(books.confined);
            document(
                {{pick({"5000", "5100", "5200"}), cost, 0, {}, department, project}, {QStringLiteral("2100"), 0, cost, client}},
                day);
            break;
        }
        default: { // a payment received
            const qint64 paid = amount(books.confined);
            document({{QStringLiteral("1010"), paid, 0}, {QStringLiteral("1200"), 0, paid, client, department, project}}, day);
            break;
        }
        }
    }
    writeBooks();
    EXPECT_EQ(closeAndOpen(), profit());
}

INSTANTIATE_TEST_SUITE_P(Seeds, CarriedRandomBooks,
                         ::testing::Values(RandomBooks{1, true}, RandomBooks{2, true}, RandomBooks{3, true}, RandomBooks{4, true},
                                           RandomBooks{5, false}, RandomBooks{6, false}, RandomBooks{7, false},
                                           RandomBooks{8, false}),
                         randomBooksName);

// Result accounts whose exact sum ends in half a cent (or any part of one),
// of every kind, against the bank account: one document each, on the
// account's parts as given.
struct HalfCentRow {
    const char *account;
    qint64 credit; // thousandths on the account's credit side, negative for a debit
    const char *department = "";
    const char *project = "";
    const char *client = "";
};
struct HalfCentCase {
    const char *name;
    std::vector<HalfCentRow> rows;
};

void PrintTo(const HalfCentCase &c, std::ostream *os) { *os << c.name; }

class HalfCents : public CarriedBalances, public ::testing::WithParamInterface<HalfCentCase> {};

std::string halfCentName(const ::testing::TestParamInfo<HalfCentCase> &info) { return info.param.name; }

TEST_P(HalfCents, TheClosingEmptiesEveryResultAccountAndTheOpeningOpensNone)
{
    int day = 0;
    for (const HalfCentRow &r : GetParam().rows) {
        const qint64 credit = r.credit > 0 ? r.credit : 0;
        const qint64 debit = r.credit < 0 ? -r.credit : 0;
        document({{QLatin1String(r.account), debit, credit, QLatin1String(r.client), QLatin1String(r.department),
                   QLatin1String(r.project)},
                  {QStringLiteral("1010"), credit, debit}},
                 ++day);
    }
    writeBooks();
    EXPECT_EQ(closeAndOpen(), profit());
    // A second closing of the year writes the same rows, and leaves the same.
    const QString rows = QStringLiteral("select ACCOUNT, DSUM, CSUM, DEPARTMENTID, PROJECTID, CLIENTID from ENTRIES "
                                        "where DOCTYPE = 'J' order by ID");
    const QList<QVariantList> first = company.rows(rows);
    const qint64 closingId = company.scalar(QStringLiteral("select max(ID) from DOCHEADER where DOCTYPE = 'J'")).toLongLong();
    PeriodClosing closing(companyDb());
    PeriodClosing::Result again;
    QString error;
    ASSERT_TRUE(closing.run(kStart, kEnd, QStringLiteral("3210"), closingId, again, &error)) << error.toStdString();
    EXPECT_EQ(company.rows(rows), first);
    EXPECT_EQ(resultPartsLeft(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HalfCents,
    ::testing::Values(
        HalfCentCase{"Income1_005", {{"4000", 1005}}}, HalfCentCase{"Income0_125", {{"4000", 125}}},
        HalfCentCase{"Cost2_675", {{"5100", -2675}}}, HalfCentCase{"IncomeMinus1_005", {{"4000", -1005}}},
        HalfCentCase{"TwoDepartments0_503And0_502", {{"4000", 503, "YLD"}, {"4000", 502, "MYYK"}}},
        HalfCentCase{"TwoProjectsAndClients", {{"4010", 503, "", "P001", "OSTJA"}, {"4010", 502, "", "", "TARNIJA"}}},
        HalfCentCase{"CostsInParts", {{"5000", -1005, "YLD"}, {"5000", -2, "MYYK", "P001"}, {"5200", -125}}},
        HalfCentCase{"Large123456789012_345", {{"4000", 123456789012345}}},
        HalfCentCase{"EveryKind",
                     {{"4000", 1005}, {"4010", 125, "YLD"}, {"5100", -2675}, {"5000", 1005}, {"4000", 503, "MYYK"}}}),
    halfCentName);

// Random books of any three decimals (half cents too) on every kind of
// account and part.
class AnyThousandths : public CarriedBalances, public ::testing::WithParamInterface<quint32> {};

TEST_P(AnyThousandths, TheClosingEmptiesEveryResultAccountAndTheOpeningOpensNone)
{
    QRandomGenerator rng(GetParam());
    const auto pick = [&](std::initializer_list<const char *> of) {
        return QString::fromLatin1(*(of.begin() + rng.bounded(int(of.size()))));
    };
    for (int d = 0; d < 60; ++d) {
        const qint64 amount = (1 + qint64(rng.bounded(99999))) * (rng.bounded(6) == 0 ? -1 : 1);
        const QString department = pick({"YLD", "MYYK", ""});
        const QString project = pick({"P001", ""});
        const QString client = pick({"OSTJA", "TARNIJA", ""});
        const int day = int(rng.bounded(365));
        if (rng.bounded(2) == 0)
            document({{QStringLiteral("1200"), amount, 0, client, department, project},
                      {pick({"4000", "4010"}), 0, amount, client, department, project}},
                     day);
        else
            document({{pick({"5000", "5100", "5200"}), amount, 0, client, department, project},
                      {QStringLiteral("2100"), 0, amount, client}},
                     day);
    }
    writeBooks();
    EXPECT_EQ(closeAndOpen(), profit());
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnyThousandths, ::testing::Range(quint32(11), quint32(19)));

} // namespace
