/*
 * Holds the editors, lists and converters that the grid columns use for as long as the panel
 * lives; the constructor ties them together.
 */
#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/popuptable.h"

// The company's items (ITEMS): goods, services and auxiliary items.
class ItemDlg : public ListEditor {
    Q_OBJECT
public:
    explicit ItemDlg(QWidget *parent = nullptr);
    ~ItemDlg() override;

    void Print() override;

    // Declared ahead of typeEdit and typeConvert, which are both given this list, so it is
    // destroyed after them.
    xPopUpTable typeList;

protected:
    Verdict Validate(const RowValues &row) override;
    void RefillLookup() override;

private:
    EditField itemIdEdit;
    EditField nameEdit;
    xCombo typeEdit;
    xCombo taxEdit;
    xCombo salesAccountEdit;
    xCombo stockAccountEdit;
    xCombo costAccountEdit;
    xComboConvert typeConvert;
    MoneyConvert sumConvert;
    MoneyConvert priceConvert;
    ConvertDouble amountConvert{QStringLiteral("%4@!nl")};
    EditField priceEdit;
    EditField amountEdit;
    EditField sumEdit;
};
