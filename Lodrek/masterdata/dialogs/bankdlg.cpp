/*
 * Holds two dialogs over the bank accounts: one edits and prints them, the other lists them
 * without editing so that the user can pick one. The picker closes with IDOK or IDCANCEL, and its
 * getters read the row under the grid's cursor, so they are to be called while the dialog object
 * still exists. Its window geometry and grid layout are loaded from a settings slot on
 * construction and stored there again on destruction.
 */
#include "masterdata/dialogs/bankdlg.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "forms/formbuilder.h"
#include "ui/busyrun.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/placement.h"

#include <QByteArray>
#include <QKeyEvent>

namespace {
const convertToUpperAscii kUpperAscii;
constexpr int kPickerSlot = 53;
}

BankDlg::BankDlg(QWidget *parent)
    : ListEditor(ListTable(col::BANKACCOUNTS, {col::ACCOUNTNO, col::NAME, col::BANK, col::ACCOUNT}),
                 Options{42, QStringLiteral("Pangakontod"), false}, parent)
{
    form::setMaxLength(accountNoEdit, 31);
    accountNoEdit.SetConvert(kUpperAscii);
    form::setMaxLength(bankEdit, 12);
    bankEdit.SetConvert(kUpperAscii);
    // The same limit of 10 that the chart of accounts sets on its code field, so a code typed
    // there fits here.
    form::setMaxLength(accountEdit, 10);
    accountEdit.SetList(accountLookup());

    BeginColumns();
    gridCtrl.AddColumn(col::ACCOUNTNO.toString(), form::text("Arvelduskonto"), 100).Edit(accountNoEdit).Whole();
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimi"), 200).Edit(nameEdit);
    gridCtrl.AddColumn(col::BANK.toString(), form::text("Panga kood"), 100).Edit(bankEdit);
    gridCtrl.AddColumn(col::ACCOUNT.toString(), form::text("Konto"), 100).Edit(accountEdit).SetConvert(StdConvert());
    FinishSetup();
}

BankDlg::~BankDlg() = default;

Verdict BankDlg::Validate(const RowValues &row) { return rules::bankAccount(Db(), row); }

// On paper the name comes before the account number, the reverse of the grid. The headings and the
// GridTexts columns follow the paper's order and must be changed together.
void BankDlg::Print()
{
    // The rows as the grid holds them, an open row as it stands: the print
    // neither checks nor asks about the open row, which stays open.
    RunListReport(form::text("Pangakontod"),
                  listHeader(QStringLiteral("[1 {{3:1:1:1~;t5;b5 [* %s:: %s:: %s:: %s]}}]"),
                             {form::text("Kirjeldus"), form::text("Pangakonto"), form::text("Panga kood"), form::text("Konto")}),
                  listBody(QStringLiteral("[1 {{3:1:1:1~ "), QStringLiteral("%s:: %s:: %s:: %s"),
                           GridTexts({col::NAME, col::ACCOUNTNO, col::BANK, col::ACCOUNT})));
}

// ---- the picker

BankSelectDlg::BankSelectDlg(QWidget *parent) : WithReportListLayout<QDialog>(parent)
{
    setWindowTitle(form::text("Vali pangakonto"));
    setSizeGripEnabled(true);
    gridCtrl.Editing(false);
    gridCtrl.Ready(false);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Kirjeldus"), 100);
    gridCtrl.AddColumn(col::BANK.toString(), form::text("Pangakood"), 50);
    // The heading "Konto" stands over the bank account number here; the bookkeeping account is the
    // index column added next, which GetAccount reads.
    gridCtrl.AddColumn(col::ACCOUNTNO.toString(), form::text("Konto"), 50).Whole();
    gridCtrl.AddIndex(col::ACCOUNT.toString());
    gridCtrl.Ready(true);
    const QString state = Params().slot(kPickerSlot);
    // The columns have to be declared before this, as the kept layout is applied to them. The
    // first placement is used only when no kept state could be restored.
    if (!LoadState(state))
        placeFirst(*this);

    const BusyRun busy;
    QList<QVariantList> accounts;
    QString error;
    // m_read tells a failed read from a company without bank accounts, since the grid is empty in
    // both cases.
    m_read = readBankAccounts(companyDb(), accounts, &error);
    if (m_read) {
        // Rows go in as they were read, so readBankAccounts must deliver its values in the order
        // of the columns above: name, bank, account number, account.
        for (const QVariantList &row : std::as_const(accounts))
            gridCtrl.Add(row);
    } else {
        ShowDbError(error);
    }
    // With the first row current, Enter can pick it at once. An empty grid keeps no current row,
    // and the getters then return empty strings.
    if (gridCtrl.GetCount() > 0)
        gridCtrl.SetCursor(0);

    selectBtn.setIcon(LodrekImg::icon(LodrekImg::Accept));
    cancelBtn.setIcon(LodrekImg::icon(LodrekImg::Reject));
    connect(&selectBtn, &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    // Double click and Enter in the grid end as the select button does, with IDOK whether or not a
    // row is current.
    gridCtrl.WhenLeftDouble = [this] { done(IDOK); };
    gridCtrl.WhenEnter = [this] { done(IDOK); };
}

// Runs however the dialog was closed, so a layout changed before cancelling is kept as well.
BankSelectDlg::~BankSelectDlg() { Params().setSlot(kPickerSlot, StoreState()); }

QString BankSelectDlg::Current(const SqlId &column) const
{
    const int row = gridCtrl.GetCursor();
    if (row < 0)
        return {};
    return DisplayText(gridCtrl.Get(row, column.toString()));
}

QString BankSelectDlg::GetAccount() const { return Current(col::ACCOUNT); }
QString BankSelectDlg::GetAccountNo() const { return Current(col::ACCOUNTNO); }
QString BankSelectDlg::GetBank() const { return Current(col::BANK); }

QString BankSelectDlg::StoreState() const
{
    // Base64 text from toBase64 holds no line break, so the first newline marks where the geometry
    // ends, even if the grid's own string contains more of them.
    return QString::fromLatin1(saveGeometry().toBase64()) + QLatin1Char('\n') + gridCtrl.StoreAsString();
}

bool BankSelectDlg::LoadState(const QString &state)
{
    // With the newline at position 40, left(40) is the geometry and mid(41) the grid layout.
    const qsizetype nl = state.indexOf(QLatin1Char('\n'));
    if (nl < 0)
        return false; // none, or not ours: the defaults stay
    return restoreKeptState(*this, QByteArray::fromBase64(state.left(nl).toLatin1()),
                            [&] { gridCtrl.LoadFromString(state.mid(nl + 1)); });
}

// QDialog calls reject() when the window is closed, and would end with its own Rejected; this
// gives the same result as the cancel button.
void BankSelectDlg::reject() { done(IDCANCEL); }

void BankSelectDlg::keyPressEvent(QKeyEvent *e)
{
    // Taken before QDialog sees the key, as its own handling of Enter would press whichever button
    // is the default.
    if (form::isEnter(e)) {
        done(IDOK);
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        done(IDCANCEL);
        return;
    }
    QDialog::keyPressEvent(e);
}
