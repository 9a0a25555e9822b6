#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "ui/combo.h"
#include "ui/editfield.h"
#include "ui/popuptable.h"

// The rows of one report-row scheme (ACCTYPE rows of REPORT "B", "P" or "C").
class BalanceDlg : public ListEditor {
    Q_OBJECT
public:
    explicit BalanceDlg(const QString &scheme, QWidget *parent = nullptr);
    ~BalanceDlg() override;

    void Print() override;
    const QString &Scheme() const { return m_scheme; }

    // The print title of a scheme: "Bilansiskeem", "Kasumiaruande skeem", "Rahavoogude aruande skeem".
    static QString PrintTitle(const QString &scheme);

    xPopUpTable typeList;
    xPopUpTable signList;

protected:
    Verdict Validate(const RowValues &row) override;

private:
    QString m_scheme;
    xCombo typeCombo;
    xCombo signCombo;
    EditField codeEdit;
    EditField nameEdit;
    xComboConvert typeConvert;
    xComboConvert signConvert;
};
