/*
 * Lets the user tick a client's open invoices, set the amount paid on each, and read the result
 * back through Chosen(). The invoices are loaded once into a vector, and each grid row holds the
 * index of its own. A tick and a typed amount both change the row's two cells, pass the reference
 * rule and end in recount(), which adjusts running figures by that row's difference. One amount
 * converter serves all the rows, so its range has to follow the cursor. OK takes the open cell
 * before closing, while a cancel drops it.
 */
#include "payments/dialogs/paymentlistdlg.h"

#include "data/centsums.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "forms/formbuilder.h"
#include "ui/busyrun.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/placement.h"
#include "core/periodpresets.h"

#include <QKeyEvent>

namespace {

const QString kInvoice = QStringLiteral("invoice"); // index into the loaded invoices

QString id(const SqlId &c) { return c.toString(); }

} // namespace

QVariant BoundedAmountConvert::Scan(const QVariant &text) const
{
    const QVariant v = ConvertDouble::Scan(text);
    if (IsNull(v))
        return v;
    // Rounding comes before the range check, so 10.004 is judged, and returned, as 10.00.
    const double amount = RoundCents(v.toDouble());
    const QString error = RangeError(amount);
    return error.isEmpty() ? QVariant(amount) : MakeError(error);
}

QString BoundedAmountConvert::RangeError(double amount) const { return payableRefusal(CentsOf(amount), m_range); }

const QString &PaymentListDlg::payColumn()
{
    static const QString c = QStringLiteral("Tasu");
    return c;
}

const QString &PaymentListDlg::amountColumn()
{
    static const QString c = QStringLiteral("Tasuda");
    return c;
}

PaymentListDlg::PaymentListDlg(const QString &client, const QString &payType, const QString &refNo, bool hasInvoiceRows,
                               qint64 docId, const QHash<qint64, double> &livePaid, QWidget *parent)
    : WithPaymentListLayout<QDialog>(parent), m_payType(payType), m_client(client), m_refNo(refNo),
      m_hasInvoiceRows(hasInvoiceRows)
{
    setWindowTitle(QStringLiteral("Arvete tasumine"));
    setSizeGripEnabled(true);
    setMinimumSize(size());
    docSum.SetConvert(m_moneyConvert);
    docSum.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paySum.SetConvert(m_moneyConvert);
    paySum.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amountEdit.SetConvert(m_amountConvert);

    gridCtrl.Ready(false);
    gridCtrl.AddIndex(id(col::ID));
    // The row carries its invoice's index because the grid may be sorted, after which the row
    // number no longer tells which invoice it shows.
    gridCtrl.AddIndex(kInvoice);
    gridCtrl.AddColumn(id(col::ACCOUNT), QStringLiteral("Konto"), 70).NoEdit();
    gridCtrl.AddColumn(id(col::DOCNO), QStringLiteral("Dok.nr"), 70).NoEdit();
    gridCtrl.AddColumn(id(col::DOCDATE), QStringLiteral("Kuupäev"), 70).SetConvert(m_dateConvert).NoEdit();
    gridCtrl.AddColumn(id(col::DUEDATE), QStringLiteral("Tähtaeg"), 70).SetConvert(m_dateConvert).NoEdit();
    gridCtrl.AddColumn(payColumn(), QStringLiteral("Tasu"), 40).Option().Edit(payEdit);
    gridCtrl.AddColumn(amountColumn(), QStringLiteral("Tasuda"), 70)
        .SetConvert(m_amountConvert)
        .Edit(amountEdit)
        .AlignRight()
        .Whole();
    gridCtrl.AddColumn(id(col::TOTALSUM), QStringLiteral("Summa"), 70).SetConvert(m_moneyConvert).AlignRight().Whole().NoEdit();
    gridCtrl.AddColumn(id(col::PAYSUM), QStringLiteral("Tasumata"), 70).SetConvert(m_moneyConvert).AlignRight().Whole().NoEdit();
    gridCtrl.AddColumn(id(col::REFNO), QStringLiteral("Viitenr"), 70).NoEdit();
    gridCtrl.AddColumn(id(col::DEPARTMENTID), QStringLiteral("Osakond"), 70).NoEdit();
    gridCtrl.AddColumn(id(col::PROJECTID), QStringLiteral("Projekt"), 70).NoEdit();
    gridCtrl.Ready(true);
    // The cell opens by itself: Esc is the window's cancel, whatever the
    // open cell holds.
    gridCtrl.EscToWindow();
    // Enter in "Tasu" leads on to "Tasuda" as Tab does; "Tasuda" keeps its
    // own Enter, which takes the amount.
    gridCtrl.EnterLikeTab();

    restoreState();
    load(docId, livePaid);

    selectBtn.setIcon(LodrekImg::icon(LodrekImg::Accept));
    cancelBtn.setIcon(LodrekImg::icon(LodrekImg::Reject));
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Finish(IDOK); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { Finish(IDCANCEL); });
    payEdit.WhenToggle = [this] { PayToggled(); };
    amountEdit.WhenEnter = [this] { AmountEntered(); };
    // An amount is taken when its cell is accepted (Enter, or the cursor
    // moving on): the tick, "Märgitud" and the reference rule always follow it.
    gridCtrl.WhenAcceptRow = [this] {
        // An untouched cell is skipped, so merely passing through it neither runs the reference
        // rule nor counts the row again.
        if (!amountEdit.IsModified())
            return;
        const int cur = gridCtrl.GetEditRow();
        const QVariant v = amountEdit.GetData();
        // Value and flag are taken before EnterAmount(), which may move the cursor or show a
        // message. Should the row be accepted again meanwhile, the test above ends it at once.
        amountEdit.ClearModify();
        if (cur >= 0)
            EnterAmount(cur, v);
    };
    gridCtrl.WhenCursor = [this] { SetAmountRange(); };
    gridCtrl.WhenLeftClick = [this] { gridCtrl.StartEdit(gridCtrl.GetColCursor()); };

    gridCtrl.setFocus();
    toFirstInvoice();
    // Set here as well because an empty list has no row for the cursor; the range is then that of
    // a remainder of 0.
    SetAmountRange();
}

void PaymentListDlg::toFirstInvoice()
{
    if (gridCtrl.GetCount() > 0)
        gridCtrl.SetCursor(0, gridCtrl.FindCol(payColumn()));
}

PaymentListDlg::~PaymentListDlg() = default;

void PaymentListDlg::load(qint64 docId, const QHash<qint64, double> &livePaid)
{
    const BusyRun busy;
    PaymentStore store(companyDb());
    QString error;
    if (!store.openInvoices(m_client, m_payType, docId, livePaid, m_invoices, &error)) {
        // After a failed read the window still opens, with no rows and a total of 0.
        m_invoices.clear();
        ShowDbError(error);
    }
    const QString today = SqlDateText(PeriodPresets::today());
    // The invoices' totals added exactly and rounded once, as every total.
    MoneySum total;
    for (size_t i = 0; i < m_invoices.size(); ++i) {
        const OpenInvoice &inv = m_invoices[i];
        const int row = gridCtrl.Add();
        gridCtrl.Set(row, id(col::ID), inv.id);
        gridCtrl.Set(row, kInvoice, qint64(i));
        gridCtrl.Set(row, id(col::ACCOUNT), inv.ACCOUNT);
        gridCtrl.Set(row, id(col::DOCNO), inv.DOCNO);
        gridCtrl.Set(row, id(col::DOCDATE), inv.DOCDATE);
        gridCtrl.Set(row, id(col::DUEDATE), inv.DUEDATE);
        gridCtrl.Set(row, id(col::TOTALSUM), inv.TOTALSUM);
        gridCtrl.Set(row, id(col::PAYSUM), inv.unpaid);
        gridCtrl.Set(row, id(col::REFNO), inv.REFNO);
        gridCtrl.Set(row, id(col::DEPARTMENTID), inv.DEPARTMENTID);
        gridCtrl.Set(row, id(col::PROJECTID), inv.PROJECTID);
        // Overdue: due before today (stored date texts compare as text).
        if (!IsNullValue(inv.DUEDATE) && inv.DUEDATE.toString() < today)
            gridCtrl.SetRowInk(row, QColor(255, 0, 0));
        total.add(ValueToDouble(inv.TOTALSUM));
    }
    gridCtrl.ClearOperations();
    docSum.SetData(total.rounded());
    // One zeroed entry per invoice matches the fresh rows, which have neither tick nor amount. The
    // size matters: recount() ignores an index beyond it.
    m_counted.assign(m_invoices.size(), Counted{});
}

// A row counts as paid by its tick or by a nonzero amount, so either one is enough to bring it
// under the reference rule.
bool PaymentListDlg::paidRow(int row) const
{
    if (gridCtrl.Get(row, payColumn()).toString() == QLatin1String("1"))
        return true;
    const QVariant amount = gridCtrl.Get(row, amountColumn());
    return !IsNull(amount) && amount.toDouble() != 0;
}

// Changes only the two cells. The caller must call recount() and showMarked() afterwards, or the
// running figures keep the old tick and amount.
void PaymentListDlg::untick(int row)
{
    gridCtrl.Set(row, payColumn(), QStringLiteral("0"));
    gridCtrl.Set(row, amountColumn(), QVariant());
}

void PaymentListDlg::TickRow(int row, bool on)
{
    if (row < 0 || row >= gridCtrl.GetCount())
        return;
    // CheckRefNo() judges the cursor row, not a row passed to it, so the cursor must stand on this
    // row first.
    if (gridCtrl.GetCursor() != row)
        gridCtrl.SetCursor(row);
    if (on) {
        gridCtrl.Set(row, payColumn(), QStringLiteral("1"));
        // The whole remainder is proposed: an invoice with 120.50 unpaid gets 120.50 in "Tasuda".
        gridCtrl.Set(row, amountColumn(), gridCtrl.Get(row, id(col::PAYSUM)));
    } else {
        untick(row);
    }
    // A tick the rule refuses is taken back. After an untick the row is no longer paid, so the
    // check passes without a message.
    if (!CheckRefNo())
        untick(row);
    // Needed even after a refusal: CheckRefNo() has already counted the row as ticked, and this
    // count takes it out again.
    recount(row);
    showMarked();
}

bool PaymentListDlg::EnterAmount(int row, const QVariant &amount)
{
    if (row < 0 || row >= gridCtrl.GetCount())
        return false;
    if (gridCtrl.GetCursor() != row)
        gridCtrl.SetCursor(row);
    // The bounds must be this row's before RangeError() is asked, since the converter is shared by
    // all rows.
    SetAmountRange();
    if (IsError(amount)) {
        Exclamation(ErrorText(amount));
        return false;
    }
    // An emptied cell counts as 0 and so unticks the row below, the same as a typed 0.
    const double v = IsNull(amount) ? 0.0 : RoundCents(ValueToDouble(amount));
    if (const QString error = m_amountConvert.RangeError(v); !error.isEmpty()) {
        Exclamation(error);
        return false;
    }
    if (v == 0) {
        untick(row);
    } else {
        gridCtrl.Set(row, payColumn(), QStringLiteral("1"));
        gridCtrl.Set(row, amountColumn(), v);
        if (!CheckRefNo())
            untick(row);
    }
    recount(row);
    showMarked();
    return true;
}

bool PaymentListDlg::CheckRefNo()
{
    // Only type "E" is held to one reference number; other types pass without any counting.
    if (m_payType != QLatin1String("E"))
        return true;
    const int cur = gridCtrl.GetCursor();
    if (cur < 0 || !paidRow(cur))
        return true;
    const QString ref = gridCtrl.Get(cur, id(col::REFNO)).toString();
    // Every ticked row of the reference: the cursor row as it now stands,
    // the others as counted.
    recount(cur);
    // All ticked rows must share the cursor row's reference. With two rows ticked for "100" and
    // the cursor row newly ticked for "200", m_tickedBy gives 1 for "200" while m_ticked is 3, so
    // the tick is refused. If the document already has invoice rows, the reference must also equal
    // the one the window was opened with.
    const bool ok = !(m_hasInvoiceRows && ref != m_refNo) && m_tickedBy.value(ref) == m_ticked;
    if (!ok) {
        Exclamation(QStringLiteral("Maksekorraldusel ei saa olla erinevate viitenumbriga arveid"));
        return false;
    }
    // The accepted reference becomes the one RefNo() reports. An unpaid cursor row returns earlier
    // and leaves it unchanged.
    m_refNo = ref;
    return true;
}

// Replaces what the row last counted for with what it holds now. Calling it twice for an unchanged
// row changes nothing, which is why CheckRefNo() may count the row and its caller count it again.
void PaymentListDlg::recount(int row)
{
    const qint64 index = gridCtrl.Get(row, kInvoice).toLongLong();
    if (index < 0 || index >= qint64(m_counted.size()))
        return;
    Counted &counted = m_counted[size_t(index)];
    // Taking an amount off is adding it negated: the sum stays the exact
    // sum of the amounts the rows hold.
    if (const double amount = ValueToDouble(gridCtrl.Get(row, amountColumn())); amount != counted.amount) {
        // Raising a row from 30.00 to 50.00 takes 30.00 off the sum and adds 50.00, without
        // reading the other rows.
        m_marked -= MoneySum(counted.amount);
        m_marked += MoneySum(amount);
        counted.amount = amount;
    }
    // The old tick is removed under the reference stored with it, then the present one is added.
    // The order keeps m_ticked equal to the sum of the counts in m_tickedBy.
    if (counted.ticked) {
        if (--m_tickedBy[counted.refNo] == 0)
            m_tickedBy.remove(counted.refNo);
        --m_ticked;
    }
    counted.ticked = gridCtrl.Get(row, payColumn()).toString() == QLatin1String("1");
    counted.refNo = gridCtrl.Get(row, id(col::REFNO)).toString();
    if (counted.ticked) {
        ++m_tickedBy[counted.refNo];
        ++m_ticked;
    }
}

void PaymentListDlg::showMarked() { paySum.SetData(m_marked.rounded()); }

void PaymentListDlg::SetAmountRange()
{
    const int cur = gridCtrl.GetCursor();
    // Without a cursor row the remainder is taken as 0.
    const double unpaid = cur < 0 ? 0.0 : ValueToDouble(gridCtrl.Get(cur, id(col::PAYSUM)));
    m_amountConvert.SetRange(payableRange(CentsOf(unpaid)));
}

void PaymentListDlg::PayToggled()
{
    const int cur = gridCtrl.GetCursor();
    if (cur < 0)
        return;
    // The box is read before EndEdit() closes it. TickRow() comes after the cell has been
    // accepted, so a tick it refuses is not put back by the editor's value.
    const bool on = payEdit.GetData().toString() == QLatin1String("1");
    gridCtrl.EndEdit(true);
    TickRow(cur, on);
    payEdit.ClearModify();
    gridCtrl.StartEdit(gridCtrl.GetColCursor());
}

void PaymentListDlg::AmountEntered()
{
    // Accepting the cell takes the amount (WhenAcceptRow); a refused one
    // leaves the cell open as it is.
    const int col = gridCtrl.GetColCursor();
    gridCtrl.EndEdit(true);
    gridCtrl.StartEdit(col);
}

std::vector<PaymentListDlg::Choice> PaymentListDlg::Chosen() const
{
    std::vector<Choice> out;
    for (int r = 0; r < gridCtrl.GetCount(); ++r) {
        if (gridCtrl.Get(r, payColumn()).toString() != QLatin1String("1"))
            continue;
        // A row can be ticked with amount 0, for instance when its remainder is 0; it pays nothing
        // and is left out below.
        const double amount = RoundCents(ValueToDouble(gridCtrl.Get(r, amountColumn())));
        const qint64 index = gridCtrl.Get(r, kInvoice).toLongLong();
        if (amount == 0 || index < 0 || index >= qint64(m_invoices.size()))
            continue;
        // The invoice is copied, so the result stays valid after the window and its m_invoices are
        // gone.
        out.push_back({m_invoices[size_t(index)], amount});
    }
    return out;
}

void PaymentListDlg::Finish(int code)
{
    if (code == IDOK) {
        // If the open cell cannot be accepted, or the reference rule fails, the window stays open
        // and nothing is stored.
        if (!gridCtrl.EndEdit(true) || !CheckRefNo())
            return;
    } else {
        dropOpenCell();
    }
    storeState();
    done(code);
}

void PaymentListDlg::reject()
{
    dropOpenCell();
    done(IDCANCEL);
}

void PaymentListDlg::dropOpenCell()
{
    // A cancel takes nothing: what waits in the open cell goes unread, so
    // no text in it (out of range, no number) can keep the window open.
    gridCtrl.CancelEdit();
}

bool PaymentListDlg::event(QEvent *e)
{
    // The base class handles the activation first, so the focus set afterwards is the one that
    // stays.
    const bool handled = WithPaymentListLayout<QDialog>::event(e);
    if (e->type() == QEvent::WindowActivate)
        gridCtrl.FocusEdit();
    return handled;
}

void PaymentListDlg::keyPressEvent(QKeyEvent *e)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    // Esc is taken here because QDialog would send it to reject(), which closes without keeping
    // the window state.
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Finish(IDCANCEL);
        return;
    }
    // Ctrl+Tab switches between the grid and the select button, since plain Tab inside the grid
    // moves between cells.
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && mods == Qt::ControlModifier) {
        if (gridCtrl.hasFocus() || gridCtrl.isAncestorOf(focusWidget())) {
            selectBtn.setFocus();
        } else {
            // The first invoice's box open with the focus, whatever cell
            // was open: the next Space ticks it.
            toFirstInvoice();
            gridCtrl.FocusEdit();
        }
        return;
    }
    // Enter moves the focus as Tab does and does not reach QDialog, which would press the default
    // button.
    if (form::isEnter(e, Qt::NoModifier) || (e->key() == Qt::Key_Tab && mods == Qt::NoModifier)) {
        focusNextPrevChild(true);
        return;
    }
    if (form::isEnter(e, Qt::ShiftModifier) || e->key() == Qt::Key_Backtab) {
        focusNextPrevChild(false);
        return;
    }
    QDialog::keyPressEvent(e);
}

void PaymentListDlg::storeState()
{
    // Base64 text contains no '|', so the first bar in the slot ends the geometry, whatever the
    // grid's own text holds.
    Params().setSlot(kParamsSlot, QString::fromLatin1(saveGeometry().toBase64()) + QLatin1Char('|') + gridCtrl.StoreAsString());
}

void PaymentListDlg::restoreState()
{
    const QString state = Params().slot(kParamsSlot);
    const qsizetype bar = state.indexOf(QLatin1Char('|'));
    // Without a bar the kept state is not tried at all, and the window gets its first placement.
    if (bar < 0 || !restoreKeptState(*this, QByteArray::fromBase64(state.left(bar).toLatin1()), [&] {
            gridCtrl.LoadFromString(state.mid(bar + 1));
        }))
        placeFirst(*this); // nothing kept, or not ours
}
