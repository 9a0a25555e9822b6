// The remainder of invoices set from the payment rows that name them.

#include "docfixture.h"

#include "data/dberror.h"
#include "data/transaction.h"
#include "documents/settlement.h"
#include "support/dbtexts.h"

namespace {

// Checks that settleInvoices recomputes PAYSUM as an invoice's total less the DOCROW payments
// whose IDOCID names it. Both tests save sales through the fixture, insert payment rows by SQL and
// read the header back. The second also shows that the work belongs to the caller's transaction
// and that a database refusal comes back as false with its text in lastDbError.
TEST_F(DocCompanyTest, SettlementIsTotalLessThePaymentRows)
{
    TradeDocument a = savedSale(QStringLiteral("TEENUS"), 2, 40); // 99.20
    TradeDocument b = savedSale(QStringLiteral("TEENUS"), 1, 50); // 62.00
    ASSERT_GT(a.id, 0);
    ASSERT_GT(b.id, 0);
    // Two receipts pay a in part, one pays b more than it owes.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) values "
                                             "(900, 'R', %1, 30), (901, 'R', %1, 40.05), (901, 'R', %2, 70), "
                                             "(901, 'R', NULL, 5)")
                                  .arg(a.id)
                                  .arg(b.id)));
    // Figures that no row explains are replaced.
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set PAYSUM = 1234")));
    struct Case {
        QList<qint64> ids;
        double a;
        double b;
    };
    // PAYSUM is not reset between cases, so their order matters: no ids leaves both at 1234, then
    // a alone becomes 99.20 - 30 - 40.05 = 29.15. Naming a twice must not subtract its payments
    // twice, and ids without an invoice are passed over. Overpaid b goes negative: 62 - 70 = -8.
    const Case cases[] = {
        {{}, 1234, 1234},
        {{a.id}, 29.15, 1234},
        {{a.id, b.id, a.id, 99999, -1}, 29.15, -8.0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(settleInvoices(companyDb(), c.ids));
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select PAYSUM from DOCHEADER where ID = %1").arg(a.id)).toDouble(), c.a);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select PAYSUM from DOCHEADER where ID = %1").arg(b.id)).toDouble(), c.b);
    }
}

// Inside the caller's transaction: rolled back with it.
TEST_F(DocCompanyTest, SettlementRollsBackWithTheCallersTransaction)
{
    TradeDocument a = savedSale(QStringLiteral("TEENUS"), 1, 50);
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) values (900, 'R', %1, 12)").arg(a.id)));
    const QString before = company->dump();
    {
        // Never committed, so leaving the block undoes the settlement.
        Transaction t(companyDb());
        ASSERT_TRUE(settleInvoices(companyDb(), {a.id}));
        sql::Query q(companyDb());
        const sql::FirstRow unpaid = q.scalar(sql::Select({col::PAYSUM}).from(col::DOCHEADER).where(col::ID == a.id));
        ASSERT_TRUE(unpaid.hasRow());
        EXPECT_DOUBLE_EQ(unpaid.value().toDouble(), 50.0); // 62.00 less 12
    }
    EXPECT_EQ(company->dump(), before);
    // Created after the rollback check because it would refuse the settlement above too.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before update on DOCHEADER begin select raise(abort, 'keelatud'); end")));
    EXPECT_FALSE(settleInvoices(companyDb(), {a.id}));
    EXPECT_EQ(lastDbError(), refusedByRule(company->path(), "keelatud"));
}

} // namespace
