#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/popuptable.h"

// A rate in per cent a year, shown "20,00%"; a "%" after the figure is read
// past, one within it refuses the figure.
class PercentConvert : public ConvertDouble {
public:
    PercentConvert() : ConvertDouble(QStringLiteral("%2@!nl%%")) {}
    QVariant Format(const QVariant &value) const override;
    QVariant Scan(const QVariant &text) const override;
    char32_t Filter(char32_t c) const override;
};

// The fixed-asset types (FIXASSETSTYPE): default rate and accounts of an asset.
class FixAssetsTypeDlg : public ListEditor {
    Q_OBJECT
public:
    explicit FixAssetsTypeDlg(QWidget *parent = nullptr);
    ~FixAssetsTypeDlg() override;

    void Print() override;

protected:
    Verdict Validate(const RowValues &row) override;

private:
    EditField codeEdit;
    EditField nameEdit;
    EditField rateEdit;
    PercentConvert rateConvert;
    xCombo accountCombo;
    xCombo daccountCombo;
    xCombo caccountCombo;
};

// The fixed-asset register (FIXASSETS). Choosing a type fills the rate and
// the three accounts from it.
class FixAssetsDlg : public ListEditor {
    Q_OBJECT
public:
    explicit FixAssetsDlg(QWidget *parent = nullptr);
    ~FixAssetsDlg() override;

    void Print() override;

    xPopUpTable typeList; // ITEMTYPE, NAME, RATE, ACCOUNT, CACCOUNT, DACCOUNT
    xCombo typeCombo;

protected:
    Verdict Validate(const RowValues &row) override;

private:
    void OnTypeSelect();

    EditField codeEdit;
    EditField nameEdit;
    xCombo accountCombo;
    xCombo daccountCombo;
    xCombo caccountCombo;
    xCombo departmentCombo;
    xCombo projectCombo;
    xComboConvert typeConvert;
    EditField pdateEdit;
    EditField lastCalcEdit;
    EditField writeOffEdit;
    xGDateConvert dateConvert;
    EditField priceEdit;
    EditField rateEdit;
    EditField deprecEdit;
    MoneyConvert priceConvert;
    PercentConvert rateConvert;
    MoneyConvert deprecConvert;
};
