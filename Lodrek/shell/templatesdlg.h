#pragma once

#include "forms/dialogforms.h"

#include <QDialog>

// The template chooser of a new company ("Vali makett"): the templates of
// "Lodrek_dbtlist.xml" by name. exec() gives IDOK with chosenFile() set (empty
// when the list had no row) or IDCANCEL. Its window placement and column
// widths are kept in Params slot 55.
class OrgTemplateSelectDlg : public WithReportListLayout<QDialog> {
    Q_OBJECT
public:
    explicit OrgTemplateSelectDlg(QWidget *parent = nullptr);
    ~OrgTemplateSelectDlg() override;

    QString chosenFile() const { return m_chosenFile; }
    void Choose();
    void LoadTemplateList();
    void StoreState();

    void reject() override;

private:
    QString m_chosenFile;
};
