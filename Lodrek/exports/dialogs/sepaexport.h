#pragma once

#include "forms/mainformsdialogs.h"

#include <QDialog>

class QKeyEvent;

// The payment date of a SEPA export: starts with today; "&Vali" gives 1,
// "&Katkesta", Esc and the close box 2; F1 and "&Abi" open the help topic.
class SepaPayDateDlg : public WithSepaPayDateLayout<QDialog> {
    Q_OBJECT
public:
    explicit SepaPayDateDlg(QWidget *parent = nullptr);
    ~SepaPayDateDlg() override;

    void ShowHelp();
    void reject() override;

private:
    bool Key(QKeyEvent *e);
};

// "&SEPA makse": writes the SEPA file of the bank payment orders marked for
// payment from one of the company's bank accounts and clears their mark.
// Every problem found in the orders is listed and nothing is written; the
// orders count as exported only once their file is complete.
void ExportSepaPayments(QWidget *parent = nullptr);
