#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"

// The rate as the taxes list shows it: "%5.2f" (blank-padded, decimal point).
class RateConvert : public ConvertDouble {
public:
    QVariant Format(const QVariant &value) const override;
};

// Tax codes (TAX): code, name, rate, purchase and sales tax accounts.
class TaxDlg : public ListEditor {
    Q_OBJECT
public:
    explicit TaxDlg(QWidget *parent = nullptr);
    ~TaxDlg() override;

    void Print() override;

protected:
    Verdict Validate(const RowValues &row) override;
    void RefillLookup() override;

private:
    EditField codeEdit;
    EditField nameEdit;
    EditField rateEdit;
    RateConvert rateConvert;
    xCombo accountInEdit;
    xCombo accountOutEdit;
};
