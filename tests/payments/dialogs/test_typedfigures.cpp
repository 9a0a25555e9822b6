// Every cell of the payment windows that takes a figure takes it typed: the
// invoice picker's "Tasuda", however the user reaches it from the keyboard,
// and an invoice row's "Summa" in the payment document, bounded as the
// picker bounds "Tasuda".

#include "payfixture.h"

#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "shell/companydata.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/uitest.h"
#include "payments/dialogs/paydocdlg_fortests.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

namespace {

class TypedFigures : public PayCompanyTest {};

QStringList chosen(const PaymentListDlg &p)
{
    QStringList out;
    for (const PaymentListDlg::Choice &c : p.Chosen())
        out << c.invoice.DOCNO.toString() + QLatin1Char(' ') + AmountText(c.amount);
    return out;
}

} // namespace

// The help ("Maksedokumendid"): tick the invoices to pay and correct the sum
// in "Tasuda" where less is paid. Each way to the cell from the keyboard,
// then a figure typed and Return: the invoice is paid that much.
TEST_F(TypedFigures, PickerTasudaTakesAFigureTyped)
{
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    ScriptedDialogs boxes;
    const struct {
        const char *way;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int row;
    } ways[] = {
        {"Tab", {{Qt::Key_Tab, Qt::NoModifier}}, 0},
        {"Space, Tab", {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}}, 0},
        {"Right", {{Qt::Key_Right, Qt::NoModifier}}, 0},
        {"Space, Right", {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}}, 0},
        {"Return", {{Qt::Key_Return, Qt::NoModifier}}, 0},
        {"Space, Return", {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, 0},
        {"Down, Space, Tab", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}}, 1},
        {"Tab, Return, Down",
         {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}},
         1},
        {"Tab, Return, Down, Shift+Tab, Space, Tab",
         {{Qt::Key_Tab, Qt::NoModifier},
          {Qt::Key_Return, Qt::NoModifier},
          {Qt::Key_Down, Qt::NoModifier},
          {Qt::Key_Tab, Qt::ShiftModifier},
          {Qt::Key_Space, Qt::NoModifier},
          {Qt::Key_Tab, Qt::NoModifier}},
         1},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        PaymentListDlg p(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
        ASSERT_TRUE(showActive(p));
        for (const auto &[key, mods] : w.keys)
            keyToFocus(key, mods);
        const int amount = p.gridCtrl.FindCol(PaymentListDlg::amountColumn());
        EXPECT_TRUE(p.gridCtrl.IsEdit());
        EXPECT_EQ(p.gridCtrl.GetCursor(), w.row);
        EXPECT_EQ(p.gridCtrl.GetColCursor(), amount);
        EXPECT_EQ(QApplication::focusWidget(), &p.amountEdit);
        for (QChar ch : QStringLiteral("12,5"))
            keyToFocus(ch == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key(Qt::Key_0 + ch.digitValue()));
        keyToFocus(Qt::Key_Return);
        const QString doc = w.row == 0 ? QStringLiteral("O-1") : QStringLiteral("O-2");
        EXPECT_TRUE(chosen(p).contains(doc + QStringLiteral(" 12,50"))) << chosen(p).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
        boxes.clear();
    }
}

// The payment's "Klient" takes the client's code as the invoice's does: the
// picker then offers that client's invoices.
TEST_F(TypedFigures, PaymentClientTakesTheCode)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('TARN1', 'Tarnija Kaks OÜ')")));
    SetLookupColumns();
    ASSERT_TRUE(LoadCompanyData());
    invoice(QStringLiteral("B"), QStringLiteral("K-1"), 40, QStringLiteral("TARN1"));
    ScriptedDialogs boxes;
    qint64 id = -1;
    PayDocDlg dlg(id, QStringLiteral("G"));
    ASSERT_TRUE(showActive(dlg));
    dlg.clientEdit.setFocus();
    QTest::keyClicks(&dlg.clientEdit, QStringLiteral("TARN1"));
    EXPECT_EQ(dlg.clientEdit.text(), QStringLiteral("TARN1"));
    QTest::keyClick(&dlg.clientEdit, Qt::Key_Tab);
    EXPECT_EQ(dlg.clientEdit.text(), QStringLiteral("Tarnija Kaks OÜ"));
    QStringList offered;
    paydocdlg::setPickerRunner([&offered](PaymentListDlg &p) {
        for (const OpenInvoice &inv : p.Invoices())
            offered << inv.DOCNO.toString();
        return IDCANCEL;
    });
    dlg.PickInvoices();
    paydocdlg::setPickerRunner({});
    EXPECT_EQ(offered, QStringList{QStringLiteral("K-1")});
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

namespace {

// An invoice row's "Summa" retyped: the invoice, the document's rows that
// pay it (stored), what another payment pays it, the row retyped and the
// figure typed; what the editor says (nothing: taken) and what is left of
// the invoice once the document is saved.
struct RowSumCase {
    const char *name;
    double total;
    std::vector<double> rows;
    double paidElsewhere;
    int row;
    const char *typed;
    const char *refusal;
    double leftAfterSave;
};

const RowSumCase kRowSumCases[] = {
    {"Within", 100, {100}, 0, 0, "40", "", 60},
    {"EqualToUnpaid", 100, {40}, 0, 0, "100", "", 0},
    {"Above", 100, {40}, 0, 0, "100,01", "Summa peab olema vahemikus 0,00 kuni 100,00", 60},
    {"Negative", 100, {40}, 0, 0, "-5", "Summa peab olema vahemikus 0,00 kuni 100,00", 60},
    {"AnotherPaymentCounts", 100, {40}, 30, 0, "70,01", "Summa peab olema vahemikus 0,00 kuni 70,00", 30},
    {"AnotherPaymentCountsEqual", 100, {40}, 30, 0, "70", "", 0},
    {"TwoRowsOfOneInvoiceAbove", 100, {30, 50}, 0, 1, "71", "Summa peab olema vahemikus 0,00 kuni 70,00", 20},
    {"TwoRowsOfOneInvoiceEqual", 100, {30, 50}, 0, 1, "70", "", 0},
    {"TwoRowsOfOneInvoiceFirst", 100, {30, 50}, 0, 0, "50,01", "Summa peab olema vahemikus 0,00 kuni 50,00", 20},
    {"CreditNoteWithin", -20, {-20}, 0, 0, "-5", "", -15},
    {"CreditNoteAboveNothing", -20, {-20}, 0, 0, "5", "Summa peab olema vahemikus -20,00 kuni 0,00", 0},
    {"CreditNoteBeyondItsTotal", -20, {-20}, 0, 0, "-20,01", "Summa peab olema vahemikus -20,00 kuni 0,00", 0},
};

class RowSums : public PayCompanyTest, public ::testing::WithParamInterface<RowSumCase> {
protected:
    // The invoice, paid elsewhere as the case says, and the cash payment
    // with the case's rows, stored.
    void SetUp() override
    {
        PayCompanyTest::SetUp();
        const RowSumCase &c = GetParam();
        invoiceId = purchase(QStringLiteral("O-1"), c.total);
        if (c.paidElsewhere != 0) {
            PaymentDocument other = newPayment(QStringLiteral("G"));
            other.rows.push_back(invoiceRow(invoiceId, c.paidElsewhere));
            QString error;
            ASSERT_TRUE(store->save(other, &error)) << error.toStdString();
        }
        PaymentDocument d = newPayment(QStringLiteral("G"));
        for (double amount : c.rows)
            d.rows.push_back(invoiceRow(invoiceId, amount));
        QString error;
        ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
        docId = d.id;
    }
    qint64 invoiceId = -1;
    qint64 docId = -1;
};

void PrintTo(const RowSumCase &c, std::ostream *os) { *os << c.name; }

// The figure the case types, as a number.
double typedAmount(const RowSumCase &c) { return QString::fromLatin1(c.typed).replace(u',', u'.').toDouble(); }

std::string rowSumName(const ::testing::TestParamInfo<RowSumCase> &info) { return info.param.name; }

} // namespace

// The help ("Maksedokumendid") has the sum corrected where it is paid: the
// payment document's invoice row takes a figure typed into its "Summa" as
// the user reaches it (Ctrl+Tab into the rows, Down to the row, Return to
// open it, Tab to "Summa"), up to what the invoice leaves to pay with the
// document's other rows counted, and refuses one outside that, saying so,
// with the cell open and the books as they were.
TEST_P(RowSums, AnInvoiceRowsSumTakesAFigureTypedWithinWhatTheInvoiceLeaves)
{
    const RowSumCase &c = GetParam();
    const QString refusal = QString::fromUtf8(c.refusal);
    const QString before = company->dump();
    ScriptedDialogs boxes;
    qint64 id = docId;
    PayDocDlg dlg(id, QStringLiteral("G"));
    ASSERT_TRUE(showActive(dlg));
    keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
    for (int r = 0; r < c.row; ++r)
        keyToFocus(Qt::Key_Down);
    ASSERT_EQ(dlg.rowGrid.GetCursor(), c.row);
    keyToFocus(Qt::Key_Return);
    ASSERT_TRUE(dlg.rowGrid.IsEdit());
    while (QApplication::focusWidget() == &dlg.rowDescription)
        keyToFocus(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &dlg.rowSum);
    QTest::keyClicks(&dlg.rowSum, QString::fromLatin1(c.typed));
    EXPECT_EQ(dlg.rowSum.text(), QString::fromLatin1(c.typed));
    keyToFocus(Qt::Key_Return);
    const QString shownBefore = AmountText(c.rows[size_t(c.row)]);
    if (refusal.isEmpty()) {
        EXPECT_EQ(boxes.texts(), QStringList{});
        EXPECT_FALSE(dlg.rowGrid.IsEdit());
        EXPECT_EQ(AmountText(dlg.rowGrid.Get(c.row, col::SUM.toString())), AmountText(typedAmount(c)));
    } else {
        // Refused as the picker refuses: the row keeps its sum, the cell
        // stays open with the figure typed, for the user to mend.
        EXPECT_EQ(dlg.rowSum.text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(boxes.texts(), QStringList{refusal});
        EXPECT_TRUE(dlg.rowGrid.IsEdit());
        EXPECT_EQ(QApplication::focusWidget(), &dlg.rowSum);
        EXPECT_EQ(AmountText(dlg.rowGrid.GetRow(c.row).value(dlg.rowGrid.FindCol(col::SUM.toString()))), shownBefore);
        // A save asked for now refuses it again and writes nothing.
        boxes.clear();
        keyToFocus(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(boxes.texts(), QStringList{refusal});
        EXPECT_EQ(company->dump(), before);
        return;
    }
    boxes.clear();
    keyToFocus(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(boxes.texts(), QStringList{});
    EXPECT_DOUBLE_EQ(unpaid(invoiceId), c.leftAfterSave);
}

// The store refuses in its save whatever the editor refuses, and saves what
// it takes: the row changed as the case types it, saved through the store.
TEST_P(RowSums, TheStoresSaveRefusesWhatTheRowRefuses)
{
    const RowSumCase &c = GetParam();
    const QString refusal = QString::fromUtf8(c.refusal);
    std::optional<PaymentDocument> d = store->load(docId);
    ASSERT_TRUE(d);
    d->rows[size_t(c.row)].SUM = typedAmount(c);
    d->rows[size_t(c.row)].state = RowChanged;
    const QString before = company->dump();
    QString error;
    const bool saved = store->save(*d, &error);
    if (refusal.isEmpty()) {
        EXPECT_TRUE(saved) << error.toStdString();
        EXPECT_DOUBLE_EQ(unpaid(invoiceId), c.leftAfterSave);
    } else {
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, refusal);
        EXPECT_EQ(company->dump(), before);
        const std::optional<store::Refusal> f = store->check(*d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->row, c.row);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RowSums, ::testing::ValuesIn(kRowSumCases), rowSumName);

// Books kept elsewhere paid the invoice past its total: the row left as it
// was stored is taken and saved as it is; retyped, it is bounded as any.
TEST_F(TypedFigures, AnInvoiceRowOverpaidElsewhereIsTakenAsItWasStored)
{
    const qint64 inv = purchase(QStringLiteral("O-1"), 100);
    PaymentDocument d = newPayment(QStringLiteral("G"));
    d.rows.push_back(manualRow(QStringLiteral("5000"), 1));
    ASSERT_TRUE(store->save(d));
    ASSERT_TRUE(company->exec(
        QStringLiteral("update DOCROW set SUM = 150, IDOCID = %1, IDOCNO = 'O-1', ACCOUNT = '2100' where DOCID = %2")
            .arg(inv)
            .arg(d.id)));
    ScriptedDialogs boxes;
    for (const char *typed : {"", "149"}) {
        SCOPED_TRACE(typed);
        qint64 id = d.id;
        PayDocDlg dlg(id, QStringLiteral("G"));
        ASSERT_TRUE(showActive(dlg));
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        keyToFocus(Qt::Key_Return);
        while (QApplication::focusWidget() == &dlg.rowDescription)
            keyToFocus(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), &dlg.rowSum);
        if (*typed)
            QTest::keyClicks(&dlg.rowSum, QString::fromLatin1(typed));
        keyToFocus(Qt::Key_Return);
        keyToFocus(Qt::Key_S, Qt::AltModifier);
        if (*typed) {
            EXPECT_EQ(boxes.texts(),
                      (QStringList{QStringLiteral("Summa peab olema vahemikus 0,00 kuni 100,00"),
                                   QStringLiteral("Summa peab olema vahemikus 0,00 kuni 100,00")}));
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{});
            EXPECT_DOUBLE_EQ(unpaid(inv), -50.0);
        }
        boxes.clear();
    }
}
