#pragma once

#include "forms/mainformsdialogs.h"

#include <QDialog>

// The import window "Andmebaasi import": the user types "JAH" and chooses an
// archive. exec() gives 1 after an import ran (the selection dialog then
// reads the company list again) and 2 otherwise.
class ImportDlg : public WithImportDlgLayout<QDialog> {
    Q_OBJECT
public:
    explicit ImportDlg(QWidget *parent = nullptr);
    ~ImportDlg() override;

    void DoImport();
};
