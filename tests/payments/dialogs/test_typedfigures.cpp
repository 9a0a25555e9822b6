// Every cell of the payment windows that takes a figure takes it typed: the
// invoice picker's "Tasuda", however the user reaches it from the keyboard.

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
