// Random books on the small-company template: every closing balances and
// zeroes its accounts, a generated opening balance equals the ledger's
// balance of each detail account, and renumbering numbers consecutively with
// every entry row matching its header.

#include "journalfixture.h"

#include "journal/accountinit.h"
#include "journal/entrynumbering.h"
#include "journal/initbalances.h"
#include "journal/periodclosing.h"

#include <QRandomGenerator>
#include <map>

namespace {

// Builds books from a seeded random generator and checks the opening, closing and renumbering code
// against totals that the test works out itself. For each year it generates an opening, closes the
// year, then removes the opening and generates it again, because the closing has moved balances in
// between. ledgerBalances adds up the entries and generatedBalances the rows of an opening; both
// give whole cents per account, so the maps can be compared exactly. Renumbering comes last so
// that the closings are numbered too.
class JournalPropertyTest : public JournalCompanyTest, public ::testing::WithParamInterface<quint32> {
protected:
    struct Account {
        QString code;
        bool debitSide;
        bool client;
    };

    // Balanced vouchers over two years, amounts in cents, some with
    // departments and projects; 1200 always with its client.
    void randomBooks(QRandomGenerator &rng, int documents)
    {
        const std::vector<Account> accounts{{"1000", true, false},  {"1010", true, false},  {"1200", true, true},
                                            {"2300", false, false}, {"3000", false, false}, {"4000", false, false},
                                            {"4010", false, false}, {"5100", true, false},  {"5000", true, false}};
        const char *depts[] = {nullptr, "YLD", "MYYK"};
        for (int i = 0; i < documents; ++i) {
            const QDate date = QDate(2026, 1, 1).addDays(rng.bounded(2 * 365 + 1));
            std::vector<JournalRow> rows;
            qint64 balance = 0;
            // From one to four random rows, and the loop adds one more for k == n, so a voucher
            // has two to five rows.
            const int n = 1 + int(rng.bounded(4));
            for (int k = 0; k <= n; ++k) {
                const Account &a = accounts[rng.bounded(int(accounts.size()))];
                JournalRow r = row(a.code.toLatin1().constData(), {}, {}, a.client ? "OSTJA" : nullptr, depts[rng.bounded(3)],
                                   rng.bounded(4) == 0 ? "P001" : nullptr);
                qint64 amount;
                if (k < n) {
                    amount = qint64(rng.bounded(2000000)) - 400000; // -4000.00 .. 16000.00
                    balance += amount;
                } else {
                    // The last row takes whatever balances the voucher. After 5000,00 and -1200,00
                    // the balance is 380000 cents, so this row becomes -380000, a credit of
                    // 3800,00.
                    amount = -balance;
                }
                // The sign picks the column and the stored amount is not negative: -120000 cents
                // is written as a credit of 1200,00.
                if (amount >= 0)
                    r.DSUM = double(amount) / 100.0;
                else
                    r.CSUM = double(-amount) / 100.0;
                rows.push_back(r);
            }
            saveVoucher(date, rows, QStringLiteral("R%1").arg(i));
        }
    }

    // Per detail account, its balance on its side from every entry up to date.
    std::map<QString, qint64> ledgerBalances(const QString &date) const
    {
        std::map<QString, qint64> out;
        sql::Query q(companyDb());
        q.exec(sql::Select({sql::Expr(col::ENTRIES, col::ACCOUNT), sql::Expr(col::ENTRIES, col::DSUM),
                            sql::Expr(col::ENTRIES, col::CSUM), sql::Expr(col::ACCOUNTS, col::DC)})
                   .from(col::ENTRIES)
                   .innerJoin(col::ACCOUNTS, sql::Expr(col::ACCOUNTS, col::ACCOUNT) == sql::Expr(col::ENTRIES, col::ACCOUNT))
                   .where(sql::Expr(col::ENTRIES, col::TRDATE) <= date
                          && sql::Expr(col::ACCOUNTS, col::ROWTYPE) == QStringLiteral("A")));
        while (q.next()) {
            // Multiplying by 100 can land just beside a whole number, so the result is rounded and
            // not cut off. The vouchers hold whole cents, so rounding row by row loses nothing.
            const qint64 d = qint64(std::llround(ValueToDouble(q.value(1)) * 100));
            const qint64 c = qint64(std::llround(ValueToDouble(q.value(2)) * 100));
            // The balance is counted on the account's own side: a credit of 50,00 adds 5000 to an
            // account of credit side and takes 5000 from one of debit side.
            out[q.value(0).toString()] += q.value(3).toString() == QLatin1String("D") ? d - c : c - d;
        }
        // Accounts that net to zero are dropped, since an opening need not have a row for them; a
        // zero left in one map would make equal balances compare as different. erase returns the
        // next element, so the loop advances either way.
        for (auto it = out.begin(); it != out.end();)
            it = it->second == 0 ? out.erase(it) : std::next(it);
        return out;
    }
    // Adds debit and credit without a sign. That matches ledgerBalances as long as each row has
    // its amount on the account's own side, and a row on the wrong side makes the comparison fail.
    // Several rows of one account, such as those per client or department, are added up.
    std::map<QString, qint64> generatedBalances(qint64 docId) const
    {
        std::map<QString, qint64> out;
        sql::Query q(companyDb());
        q.exec(sql::Select({col::ACCOUNT, col::DSUM, col::CSUM}).from(col::ACCOUNTINITDATA).where(col::DOCID == docId));
        while (q.next())
            out[q.value(0).toString()] +=
                qint64(std::llround(ValueToDouble(q.value(1)) * 100)) + qint64(std::llround(ValueToDouble(q.value(2)) * 100));
        for (auto it = out.begin(); it != out.end();)
            it = it->second == 0 ? out.erase(it) : std::next(it);
        return out;
    }
};

TEST_P(JournalPropertyTest, ClosingOpeningAndNumberingHoldOnRandomBooks)
{
    // The same seed gives the same books, so a failing case can be run again.
    QRandomGenerator rng(GetParam());
    randomBooks(rng, 60);
    PeriodClosing closing(companyDb());
    // A missing summary account becomes an empty text and stops the test at the next line, before
    // anything is closed.
    const QString summary = closing.summaryAccount().value_or(QString());
    ASSERT_FALSE(summary.isEmpty());
    // The years run in order on the same books: the opening and closing of 2026 are still there
    // when 2027 is handled, while ledgerBalances goes on summing all entries from the start.
    for (int year : {2026, 2027}) {
        SCOPED_TRACE(year);
        const QDate start(year, 1, 1);
        const QDate end(year, 12, 31);
        // The opening of 1 January is the ledger's balance taken before generating.
        const std::map<QString, qint64> before = ledgerBalances(SqlDateText(end));
        InitBalanceGenerator gen(companyDb());
        InitBalanceGenerator::Result balances;
        ASSERT_TRUE(gen.run(end, balances));
        EXPECT_EQ(generatedBalances(balances.docId), before);

        PeriodClosing::Result closed;
        ASSERT_TRUE(closing.run(start, end, summary, -1, closed));
        ASSERT_GE(closed.docId, 0);
        // Debits equal credits to the cent.
        EXPECT_EQ(value(QStringLiteral("select sum(round(ifnull(DSUM,0)*100)) - sum(round(ifnull(CSUM,0)*100)) "
                                       "from ENTRIES where DOCID = %1")
                            .arg(closed.docId))
                      .toLongLong(),
                  0);
        // Every income-statement account nets to 0,00 over the period.
        sql::Query q(companyDb());
        // Accounts with a PROFITROW are the ones a closing has to empty. Its own rows fall inside
        // the period and are counted, so income of 100,00 and the closing's debit of 100,00 give
        // 0.
        ASSERT_TRUE(q.exec(QStringLiteral("select e.ACCOUNT, sum(round(ifnull(e.DSUM,0)*100)) - sum(round(ifnull(e.CSUM,0)*100)) "
                                          "from ENTRIES e join ACCOUNTS a on a.ACCOUNT = e.ACCOUNT "
                                          "where a.PROFITROW is not null and e.TRDATE between ? and ? group by e.ACCOUNT"),
                           {SqlDateText(start), SqlDateText(end)}));
        while (q.next())
            EXPECT_EQ(q.value(1).toLongLong(), 0) << q.value(0).toString().toStdString();
        // After the closing the generated balances still equal the ledger's.
        const std::map<QString, qint64> after = ledgerBalances(SqlDateText(end));
        InitBalanceGenerator::Result again;
        // The first opening is removed, rows and list entry both, so that the second run for the
        // same date does not meet it and works from the closed books.
        ASSERT_TRUE(company->exec(QStringLiteral("delete from ACCOUNTINITDATA where DOCID = %1").arg(balances.docId)));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from ACCOUNTINITLIST where ID = %1").arg(balances.docId)));
        ASSERT_TRUE(gen.run(end, again));
        EXPECT_EQ(generatedBalances(again.docId), after);
    }

    EntryNumbering numbering(companyDb());
    EntryNumbering::Renumbered r;
    ASSERT_TRUE(numbering.renumber(QDate(2026, 1, 1), QDate(2027, 12, 31), 1000, QVariant(), r));
    // Renumbered.next is the first unused number: 60 vouchers and two closings numbered from 1000
    // give 1062.
    EXPECT_EQ(r.next, 1000 + count(QStringLiteral("DOCHEADER")));
    sql::Query q(companyDb());
    // Numbers are expected to follow the header ids, not the dates, which are random and so do not
    // rise with the id.
    ASSERT_TRUE(q.exec(sql::Select({col::ENTRYNO}).from(col::DOCHEADER).orderBy({col::ID})));
    qint64 expected = 1000;
    while (q.next())
        EXPECT_EQ(q.value(0).toLongLong(), expected++);
    // In SQLite "is not" also compares null: a number on one side and null on the other counts as
    // a difference, where "<>" would give null and the row would be passed over.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES e join DOCHEADER h on h.ID = e.DOCID "
                                   "where e.ENTRYNO is not h.ENTRYNO or e.DOCTYPE is not h.DOCTYPE "
                                   "or e.DOCNO is not h.DOCNO or e.TRDATE is not h.TRDATE"))
                  .toLongLong(),
              0);
}

// Each seed runs the whole test on its own set of books; another seed in this list adds another
// set.
INSTANTIATE_TEST_SUITE_P(Seeds, JournalPropertyTest, ::testing::Values(1u, 7u, 2026u));

} // namespace
