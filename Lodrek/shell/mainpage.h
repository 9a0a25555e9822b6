#pragma once

#include "shell/columnbuttons.h"
#include "forms/mainforms.h"
#include "ui/panel.h"

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>

class MainPage;

// The company selection step: the company selection window, run modally over
// parent, which opens the chosen company itself (companyDb, companyDbPath,
// companyName, LoadCompanyData). Another step may stand in for it (tests);
// none set runs the window.
using CompanySelector = std::function<void(QWidget *parent)>;
void setCompanySelector(CompanySelector selector);

// The empty column: shown when no button column is.
class MainBlank : public xParentCtrl {
    Q_OBJECT
public:
    explicit MainBlank(MainPage *page);

private:
    MainPage *m_page;
};

// What the four button columns share: each button runs its registered
// handler on the owning page, or stays disabled while it has none.
namespace columndetail {
void bind(MainPage *page, std::initializer_list<std::pair<QPushButton *, ColumnButton>> buttons);
}

class MainDocs : public WithMainDocsLayout<QWidget> {
    Q_OBJECT
public:
    explicit MainDocs(MainPage *page);

private:
    MainPage *m_page;
};

class MainLists : public WithMainListsLayout<QWidget> {
    Q_OBJECT
public:
    explicit MainLists(MainPage *page);

private:
    MainPage *m_page;
};

class MainReports : public WithMainReportsLayout<QWidget> {
    Q_OBJECT
public:
    explicit MainReports(MainPage *page);

private:
    MainPage *m_page;
};

// The actions column swallows the letters K, L, M, O, S, T and V, alone or
// with Alt, while the focus is on one of its buttons: they start nothing and
// reach neither the page nor another button.
class MainActions : public WithMainActionsLayout<QWidget> {
    Q_OBJECT
public:
    explicit MainActions(MainPage *page);
    static bool isSwallowedKey(const QKeyEvent *e);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    MainPage *m_page;
};

// The main page: seven buttons in a row and under them one of the five
// columns (blank, documents, lists, reports, actions).
class MainPage : public WithMainPageLayout<xParentCtrl> {
    Q_OBJECT
public:
    MainPage();
    ~MainPage() override;

    // Shows column c; asking again for the shown column goes back to the
    // blank one.
    void ShowPanel(QWidget *c);
    QWidget *shownColumn() const { return m_shown; }
    // Company selection: blank column, page buttons off, the selection
    // window, page buttons on again when a company is open, title, and the
    // focus back where it was.
    void SelectCompany();
    void Help();
    bool Key(QKeyEvent *e) override;
    void Activate() override;

    // The button-column pattern for one button.
    void runColumnButton(ColumnButton id);
    // Page buttons enabled exactly when a company is open.
    void updatePageButtons();

    MainBlank blank{this};
    MainDocs docs{this};
    MainLists lists{this};
    MainReports reports{this};
    MainActions actions{this};

protected:
    // Closes the main window (its close ends the program's loop; the window
    // refuses it while a panel runs).
    void endPanel() override;

private:
    void focusFirstButton();

    QWidget *m_shown = nullptr;
    bool m_actionRunning = false;
};
