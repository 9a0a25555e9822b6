#pragma once

#include "companies/companylistedit.h"
#include "ui/editfield.h"
#include "forms/mainformsdialogs.h"

#include <QDialog>

class QKeyEvent;

// The company selection window "Vali ettevõte": the company list in a grid
// where the user chooses the company to work with, adds one from a template
// or as a copy of another, renames, deletes, and imports a whole backup. The
// window opens the chosen company itself (OpenCompany). Its placement and
// column widths are kept in Params slot 54.
class OrgSelectDlg : public WithOrgSelectDlgLayout<QDialog> {
    Q_OBJECT
public:
    explicit OrgSelectDlg(QWidget *parent = nullptr);
    ~OrgSelectDlg() override;

    EditField nameEdit;

    void LoadCompanyList();
    void SaveCompanyList();
    void AddFromTemplate();
    void AddCopy();
    void Delete();
    void RejectEdit();
    void Import();
    void Select();
    void StoreState();

    int lastNo() const { return m_list.lastNo(); }

protected:
    // Whenever the window becomes active the user types into the grid.
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void OnAcceptRow();
    // Appends the row the list made (row index r of m_list) and opens it for the name.
    void appendRow(int r);
    QList<CompanyListEdit::Row> gridRows() const;
    bool endEditAccepting();

    CompanyListEdit m_list;
};

// The company selection step of the main page: runs the window over parent.
void RunCompanySelection(QWidget *parent);
