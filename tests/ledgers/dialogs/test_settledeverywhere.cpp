#include "../../payments/dialogs/payfixture.h"

#include "documents/doclistquery.h"
#include "ledgers/clientledger.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "ui/messages.h"

// One rule of "settled" for an invoice, asked alike by every place that
// tells paid from unpaid: the payment window, the invoice lists' paid
// filter, the sales and purchase ledgers in each variant, and the remainder
// stored with the invoice. Invoices converted from elsewhere carry totals of
// three decimals; each is paid as the payment window offers it, or as given.

namespace {

struct Paid {
    const char *name;
    double total;
    // The payments' amounts; none: one payment of what the window offers.
    QList<double> payments;
    qint64 leftCents; // what is left to pay, 0 for settled
};

const Paid kPaid[] = {
    {"ThreeDecimalsRoundingUpPaidAsOffered", 12.345, {}, 0},
    {"ThreeDecimalsRoundingDownPaidAsOffered", 8.495, {}, 0},
    {"ThreeDecimalsBelowHalfPaidAsOffered", 12.344, {}, 0},
    {"ThreeDecimalsPaidInTwo", 12.345, {6.17, 6.18}, 0},
    {"ACentLeft", 10.0, {9.99}, 1},
    {"ThreeDecimalsACentLeft", 8.495, {8.48}, 1},
    {"NothingPaid", 12.345, {0.0}, 1235},
};

void PrintTo(const Paid &p, std::ostream *os) { *os << p.name; }

// Sales invoices paid by a bank receipt, purchase invoices by a cash payment.
struct Side {
    const char *name;
    const char *invoiceType;
    const char *payType;
    const char *client;
};

const Side kSides[] = {{"Sales", "A", "F", "OSTJA"}, {"Purchases", "B", "G", "TARNIJA"}};

void PrintTo(const Side &s, std::ostream *os) { *os << s.name; }

class SettledEverywhere : public PayCompanyTest, public ::testing::WithParamInterface<std::tuple<Paid, Side>> {
protected:
    // Whether the document list of the type shows the invoice under the filter.
    bool inList(const QString &type, qint64 id, FilterSettings::Paid paid)
    {
        FilterSettings filter;
        filter.paid = paid;
        QList<QVariantList> rows;
        QString error;
        EXPECT_TRUE(docList::load(companyDb(), type, filter, rows, &error)) << error.toStdString();
        return std::any_of(rows.cbegin(), rows.cend(), [&](const QVariantList &r) { return r.value(0).toLongLong() == id; });
    }
    // The ledger's lines of the variant for the invoice's number, as
    // "number left" in cents.
    QStringList ledgerLines(const QString &mode, ClientLedgerVariant variant)
    {
        ClientLedger ledger(companyDb());
        const ClientLedgerInputs in{mode, QDate(2015, 7, 1), QDate(2015, 7, 31), {}, {}};
        EXPECT_TRUE(ledger.Load(
            in, [] { return true; }, {}, variant))
            << ledger.error().toStdString();
        ClientLedgerFigures figures;
        ledger.Figures(variant, QStringLiteral("2015-12-31"), figures);
        QStringList out;
        for (const ClientLedgerSection &s : std::as_const(figures.sections)) {
            for (const ClientLedgerLine &l : s.lines)
                out << l.docNo + u' ' + QString::number(l.unpaidCents());
            out << QStringLiteral("saldo ") + QString::number(s.unpaidCents);
        }
        return out;
    }
};

std::string paidName(const ::testing::TestParamInfo<std::tuple<Paid, Side>> &info)
{
    return std::string(std::get<1>(info.param).name) + std::get<0>(info.param).name;
}

} // namespace

TEST_P(SettledEverywhere, EveryPlaceTellsPaidAlike)
{
    const auto &[p, side] = GetParam();
    const QString type = QString::fromLatin1(side.invoiceType);
    const QString payType = QString::fromLatin1(side.payType);
    const QString client = QString::fromLatin1(side.client);
    const qint64 id = invoice(type, QStringLiteral("K-1"), p.total, client);

    // The payment window offers the remainder in cents; the payment pays it,
    // or what the case gives.
    QList<double> payments = p.payments;
    {
        PaymentListDlg window(client, payType, QString(), false);
        ASSERT_EQ(window.gridCtrl.GetCount(), 1);
        window.TickRow(0, true);
        const double offered = ValueToDouble(window.gridCtrl.Get(0, PaymentListDlg::amountColumn()));
        EXPECT_EQ(CentsOf(offered), CentsOf(p.total));
        if (payments.isEmpty())
            payments << offered;
    }
    PaymentDocument pay = newPayment(payType, client);
    for (const double amount : std::as_const(payments))
        if (amount != 0)
            pay.rows.push_back(invoiceRow(id, amount));
    if (!pay.rows.empty()) {
        payCalc::recalcTotal(pay);
        QString error;
        ASSERT_TRUE(store->save(pay, &error)) << error.toStdString();
    }
    const bool settled = p.leftCents == 0;

    // The remainder stored with the invoice.
    EXPECT_EQ(CentsOf(unpaid(id)), p.leftCents);
    // The payment window: a settled invoice is offered no more.
    {
        PaymentListDlg window(client, payType, QString(), false);
        EXPECT_EQ(window.gridCtrl.GetCount(), settled ? 0 : 1);
        if (window.gridCtrl.GetCount() == 1) {
            EXPECT_EQ(CentsOf(ValueToDouble(window.gridCtrl.Get(0, QStringLiteral("PAYSUM")))), p.leftCents);
        }
    }
    // The invoice list's paid filter.
    EXPECT_EQ(inList(type, id, FilterSettings::Unpaid), !settled);
    EXPECT_EQ(inList(type, id, FilterSettings::PaidOnly), settled);
    // The ledger of the side: the open lines list it only while something
    // is left, and every variant leaves what the rule leaves.
    const QString left = QString::number(p.leftCents);
    const QStringList listed{QStringLiteral("K-1 ") + left, QStringLiteral("saldo ") + left};
    EXPECT_EQ(ledgerLines(type, ClientLedgerVariant::Unpaid), settled ? QStringList() : listed);
    EXPECT_EQ(ledgerLines(type, ClientLedgerVariant::Due), settled ? QStringList() : listed);
    EXPECT_EQ(ledgerLines(type, ClientLedgerVariant::All), listed);
}

INSTANTIATE_TEST_SUITE_P(EveryCaller, SettledEverywhere,
                         ::testing::Combine(::testing::ValuesIn(kPaid), ::testing::ValuesIn(kSides)), paidName);
