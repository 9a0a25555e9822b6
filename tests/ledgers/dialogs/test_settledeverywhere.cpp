#include "../../payments/dialogs/payfixture.h"

#include "documents/dialogs/docdlg.h"
#include "documents/doclistcolumns.h"
#include "documents/doclistquery.h"
#include "documents/docstore.h"
#include "ledgers/clientledger.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "ui/messages.h"

// One rule of "settled" for an invoice, asked alike by every place that
// tells paid from unpaid: the payment window, the invoice lists' paid
// filter and its "Tasumata" column, the invoice's editor, the sales and
// purchase ledgers in each variant, and the remainder stored with the
// invoice. Invoices converted from elsewhere carry totals of three decimals;
// each is paid as the payment window offers it, or as given. Converted
// invoices paid by rows of three decimals carry the remainder the program
// they came from left (PAYSUM): every place reads the rule, not that.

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

// What each place says of an invoice.
class SettledPlaces : public PayCompanyTest {
protected:
    // The list of the type under the paid setting, every row, read once.
    QList<QVariantList> listed(const QString &type, FilterSettings::Paid paid)
    {
        FilterSettings filter;
        filter.paid = paid;
        QList<QVariantList> rows;
        QString error;
        EXPECT_TRUE(docList::load(companyDb(), type, filter, rows, &error)) << error.toStdString();
        return rows;
    }
    // Whether the document list of the type shows the invoice under the filter.
    bool inList(const QString &type, qint64 id, FilterSettings::Paid paid)
    {
        const QList<QVariantList> rows = listed(type, paid);
        return std::any_of(rows.cbegin(), rows.cend(), [&](const QVariantList &r) { return r.value(0).toLongLong() == id; });
    }
    // What the invoice list's "Tasumata" column shows for the invoice, in
    // cents, from the whole list and from the one row read again; -999999
    // when the list does not hold it.
    std::pair<qint64, qint64> listedUnpaid(const QString &type, qint64 id)
    {
        const QList<docList::Column> columns = docList::tradeColumns(type);
        qsizetype at = -1;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].id == col::PAYSUM)
                at = i;
        EXPECT_GE(at, 0);
        QList<QVariantList> rows;
        QString error;
        EXPECT_TRUE(docList::load(companyDb(), type, FilterSettings(), rows, &error)) << error.toStdString();
        qint64 whole = -999999;
        for (const QVariantList &r : std::as_const(rows))
            if (r.value(0).toLongLong() == id)
                whole = CentsOf(ValueToDouble(r.value(at)));
        const std::optional<QVariantList> one = docList::row(companyDb(), type, id, &error);
        EXPECT_TRUE(one.has_value()) << error.toStdString();
        return {whole, one ? CentsOf(ValueToDouble(one->value(at))) : -999999};
    }
    // What the invoice's editor shows as left to pay, in cents.
    qint64 editorUnpaid(const QString &type, qint64 id)
    {
        DocDlg dlg(id, type);
        return CentsOf(ValueToDouble(dlg.paySumEdit.GetData()));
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

class SettledEverywhere : public SettledPlaces, public ::testing::WithParamInterface<std::tuple<Paid, Side>> {};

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

namespace {

// Invoices converted from elsewhere, paid there by rows of three decimals:
// the remainder that program stored (PAYSUM) is its own, not the rule's.
struct Converted {
    const char *name;
    const char *type; // "A" sales, "B" purchases
    double total;
    QList<double> payments;
    double storedPaySum; // as the other program left it
    qint64 leftCents;    // by the rule: the total in cents less each row in cents
};

const Converted kConverted[] = {
    {"SaleOf10_006PaidInTwoRowsOfThousandths", "A", 10.006, {5.003, 5.0}, 0.003, 1},
    {"SaleOf10_004PaidInOneRowOfThousandths", "A", 10.004, {9.996}, 0.008, 0},
    {"PurchaseOf10_006PaidInTwoRowsOfThousandths", "B", 10.006, {5.003, 5.0}, 0.003, 1},
    {"PurchaseOf10_004PaidInOneRowOfThousandths", "B", 10.004, {9.996}, 0.008, 0},
    {"CreditNoteOf10_006RefundedInTwoRows", "A", -10.006, {-5.003, -5.0}, -0.003, -1},
    {"CreditNoteOf10_004RefundedInOneRow", "A", -10.004, {-9.996}, -0.008, 0},
    {"PurchaseCreditNoteOf10_004", "B", -10.004, {-9.996}, -0.008, 0},
    {"SalePaidInFullStoredAsUnpaid", "A", 25.5, {25.5}, 25.5, 0},
    {"SaleUnpaidStoredAsPaid", "A", 7.125, {}, 0.0, 713},
};

class ConvertedInvoices : public SettledPlaces {};

} // namespace

// Each converted invoice of the table on the books at once; every place
// tells each by the rule.
TEST_F(ConvertedInvoices, EveryPlaceTellsPaidByTheRule)
{
    std::vector<qint64> ids;
    for (const Converted &c : kConverted) {
        const bool sales = QLatin1String(c.type) == QLatin1String("A");
        const QString client = sales ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA");
        const qint64 id = invoice(QLatin1String(c.type), QString::fromLatin1(c.name), c.total, client);
        ids.push_back(id);
        ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set PAYSUM = %1 where ID = %2")
                                      .arg(QString::number(c.storedPaySum, 'g', 17))
                                      .arg(id)));
        for (const double amount : c.payments) {
            ASSERT_TRUE(company->exec(
                QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                               "TOTALSUM) values ('%1', 'P', '2015-07-20', '2015-07-20', '%2', '1010', %3)")
                    .arg(sales ? QStringLiteral("F") : QStringLiteral("E"), client, QString::number(amount, 'g', 17))));
            const qint64 doc = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
            ASSERT_TRUE(
                company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) values "
                                             "(%1, 'R', %2, '%3', '%4', %5)")
                                  .arg(doc)
                                  .arg(id)
                                  .arg(QString::fromLatin1(c.name), sales ? QStringLiteral("1200") : QStringLiteral("2100"),
                                       QString::number(amount, 'g', 17))));
        }
    }
    for (const char *side : {"A", "B"}) {
        const bool sales = QLatin1String(side) == QLatin1String("A");
        const QString type = QLatin1String(side);
        const QString client = sales ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA");
        PaymentListDlg window(client, sales ? QStringLiteral("F") : QStringLiteral("G"), QString(), false);
        QHash<QString, qint64> offered;
        for (int row = 0; row < window.gridCtrl.GetCount(); ++row)
            offered.insert(window.gridCtrl.Get(row, QStringLiteral("DOCNO")).toString(),
                           CentsOf(ValueToDouble(window.gridCtrl.Get(row, QStringLiteral("PAYSUM")))));
        const QStringList lines[] = {ledgerLines(type, ClientLedgerVariant::Unpaid), ledgerLines(type, ClientLedgerVariant::Due),
                                     ledgerLines(type, ClientLedgerVariant::All)};
        for (size_t i = 0; i < std::size(kConverted); ++i) {
            const Converted &c = kConverted[i];
            if (QLatin1String(c.type) != type)
                continue;
            SCOPED_TRACE(c.name);
            const qint64 id = ids[i];
            const bool settled = c.leftCents == 0;
            const QString name = QString::fromLatin1(c.name);
            // The payment window offers what is left, and nothing settled.
            EXPECT_EQ(offered.contains(name), !settled);
            if (offered.contains(name)) {
                EXPECT_EQ(offered.value(name), c.leftCents);
            }
            // The invoice list: its filter and its column, whole and one row read again.
            EXPECT_EQ(inList(type, id, FilterSettings::Unpaid), !settled);
            EXPECT_EQ(inList(type, id, FilterSettings::PaidOnly), settled);
            EXPECT_EQ(listedUnpaid(type, id), std::make_pair(c.leftCents, c.leftCents));
            // The editor.
            EXPECT_EQ(editorUnpaid(type, id), c.leftCents);
            // The ledgers, every variant.
            const QString line = name + u' ' + QString::number(c.leftCents);
            EXPECT_EQ(lines[0].contains(line), !settled) << lines[0].join(u'|').toStdString();
            EXPECT_EQ(lines[1].contains(line), !settled) << lines[1].join(u'|').toStdString();
            EXPECT_TRUE(lines[2].contains(line)) << lines[2].join(u'|').toStdString();
        }
    }
}

namespace {

class ListedSettlement : public SettledPlaces {
protected:
    // Rows as texts, their values joined by "|".
    static QStringList texts(const QList<QVariantList> &rows)
    {
        QStringList out;
        for (const QVariantList &r : rows) {
            QStringList values;
            for (const QVariant &v : r)
                values << v.toString();
            out << values.join(u'|');
        }
        return out;
    }
    // A payment row of a document of its own, as books from elsewhere hold
    // it; a null id leaves IDOCID NULL.
    void payRow(const QString &payType, const QVariant &invoiceId, double amount)
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, ACCOUNT, TOTALSUM) "
                                                 "values ('%1', 'P', '2015-07-20', '2015-07-20', '1010', %2)")
                                      .arg(payType, QString::number(amount, 'g', 17))));
        const qint64 doc = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, ACCOUNT, SUM) values "
                           "(%1, 'R', %2, '1200', %3)")
                .arg(doc)
                .arg(invoiceId.isNull() ? QStringLiteral("NULL") : invoiceId.toString(), QString::number(amount, 'g', 17))));
    }
};

} // namespace

// The invoice lists, of sales and of purchases, under each paid setting: a
// row listed is the row the one invoice's read gives (its "Tasumata" the
// rule's), the unpaid setting lists the rows of the whole list with
// something left and the paid setting those with nothing, whatever pays
// them: rows of three decimals, a row of no invoice, an invoice paid by
// rows of both sides, a total that is no number.
TEST_F(ListedSettlement, EachPaidSettingListsTheRowsOfTheWholeListByTheRule)
{
    const qint64 threeDecimals = invoice(QStringLiteral("A"), QStringLiteral("S-1"), 10.006, QStringLiteral("OSTJA"));
    payRow(QStringLiteral("F"), threeDecimals, 5.003);
    payRow(QStringLiteral("F"), threeDecimals, 5.0);
    const qint64 settled = invoice(QStringLiteral("A"), QStringLiteral("S-2"), 10.004, QStringLiteral("OSTJA"));
    payRow(QStringLiteral("F"), settled, 9.996);
    invoice(QStringLiteral("A"), QStringLiteral("S-3"), 7.125, QStringLiteral("OSTJA"));
    payRow(QStringLiteral("F"), QVariant(), 7.125);
    const qint64 credit = invoice(QStringLiteral("A"), QStringLiteral("S-4"), -10.004, QStringLiteral("OSTJA"));
    payRow(QStringLiteral("F"), credit, -9.996);
    const qint64 bothSides = invoice(QStringLiteral("B"), QStringLiteral("O-1"), 20.0, QStringLiteral("TARNIJA"));
    payRow(QStringLiteral("G"), bothSides, 15.0);
    payRow(QStringLiteral("F"), bothSides, 5.0);
    const qint64 partly = invoice(QStringLiteral("B"), QStringLiteral("O-2"), 12.345, QStringLiteral("TARNIJA"));
    payRow(QStringLiteral("G"), partly, 12.34);
    const qint64 noNumber = invoice(QStringLiteral("B"), QStringLiteral("O-3"), 0, QStringLiteral("TARNIJA"));
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set TOTALSUM = '' where ID = %1").arg(noNumber)));
    invoice(QStringLiteral("B"), QStringLiteral("O-4"), 3.5, QStringLiteral("TARNIJA"));

    for (const char *side : {"A", "B"}) {
        const QString type = QLatin1String(side);
        SCOPED_TRACE(side);
        const QList<docList::Column> columns = docList::tradeColumns(type);
        qsizetype at = -1;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].display == docList::Display::Unpaid)
                at = i;
        ASSERT_GE(at, 0);
        const QList<QVariantList> all = listed(type, FilterSettings::All);
        ASSERT_EQ(all.size(), 4);
        QList<QVariantList> unpaid, paid;
        for (const QVariantList &r : all) {
            QString error;
            const std::optional<QVariantList> one = docList::row(companyDb(), type, r.value(0).toLongLong(), &error);
            ASSERT_TRUE(one.has_value()) << error.toStdString();
            EXPECT_EQ(texts({*one}), texts({r}));
            (CentsOf(ValueToDouble(r.value(at))) == 0 ? paid : unpaid) << r;
        }
        EXPECT_EQ(texts(listed(type, FilterSettings::Unpaid)), texts(unpaid));
        EXPECT_EQ(texts(listed(type, FilterSettings::PaidOnly)), texts(paid));
        EXPECT_FALSE(unpaid.isEmpty());
        EXPECT_FALSE(paid.isEmpty());
    }
}
