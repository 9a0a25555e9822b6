#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "ui/combo.h"
#include "ui/editfield.h"
#include "ui/option.h"
#include "ui/popuptable.h"

// The chart of accounts (ACCOUNTS): code, name, side, row type, the rows of
// the three statements and the three posting checks.
class AccountDlg : public ListEditor {
    Q_OBJECT
public:
    explicit AccountDlg(QWidget *parent = nullptr);
    ~AccountDlg() override;

    void Print() override;

    // The six drop-down lists, for tests.
    xPopUpTable dcList;
    xPopUpTable typeList;
    xPopUpTable balanceRowList;
    xPopUpTable profitRowList;
    xPopUpTable cashFlowDList;
    xPopUpTable cashFlowCList;

protected:
    Verdict Validate(const RowValues &row) override;
    void RefillLookup() override;

private:
    void FillRowLists();

    EditField codeEdit;
    EditField nameEdit;
    xCombo dcCombo;
    xCombo typeCombo;
    xCombo balanceRowCombo;
    xCombo profitRowCombo;
    xCombo cashFlowDCombo;
    xCombo cashFlowCCombo;
    xComboConvert dcConvert;
    xComboConvert typeConvert;
    xOption departmentCheck;
    xOption projectCheck;
    xOption clientCheck;
};

// A two-column choice list (hidden key, shown text) for a combo.
void fillChoiceList(xPopUpTable &list, const QString &caption, const QList<std::pair<QString, QString>> &rows);
