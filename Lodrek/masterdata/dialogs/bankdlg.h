#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "ui/combo.h"
#include "ui/editfield.h"
#include "forms/dialogforms.h"

#include <QDialog>

// The company's own bank accounts (BANKACCOUNTS).
class BankDlg : public ListEditor {
    Q_OBJECT
public:
    explicit BankDlg(QWidget *parent = nullptr);
    ~BankDlg() override;

    void Print() override;

protected:
    Verdict Validate(const RowValues &row) override;

private:
    EditField accountNoEdit;
    EditField nameEdit;
    EditField bankEdit;
    xCombo accountEdit;
};

// "Vali pangakonto": picks one of the company's bank accounts. Callers read
// GetCount first: with one account they take it without showing the window,
// with none they warn "Pangakontosid pole määratud".
class BankSelectDlg : public WithReportListLayout<QDialog> {
    Q_OBJECT
public:
    explicit BankSelectDlg(QWidget *parent = nullptr);
    ~BankSelectDlg() override; // keeps the placement and column layout in Params slot 53

    int GetCount() const { return gridCtrl.GetCount(); }
    // False when the accounts could not be read (the error was shown then).
    bool Read() const { return m_read; }
    QString GetAccount() const;   // ledger account of the current row; "" without rows
    QString GetAccountNo() const; // IBAN
    QString GetBank() const;      // bank code

    // The saved state: window geometry and column layout.
    QString StoreState() const;
    // The placement and columns kept; false, with nothing changed, when no
    // placement was or what was kept is damaged.
    bool LoadState(const QString &state);

    void reject() override; // Esc and the close box: 2

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString Current(const SqlId &column) const;

    bool m_read = false;
};
