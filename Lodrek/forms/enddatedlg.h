#pragma once

// Asks for the one date an operation that generates documents works up to.
// Refuses IDOK while the date is empty; keeps nothing between openings.
// Keys as in the period windows.

#include "forms/dialogforms.h"
#include "forms/formdialog.h"

class EndDateDlg : public WithEndDateDlgLayout<FormDialog> {
    Q_OBJECT
public:
    explicit EndDateDlg(QWidget *parent = nullptr);
    ~EndDateDlg() override;

    // "Sisesta kuupäev!" and false when the field holds no date.
    bool Check();
    void Finish(int code);
};
