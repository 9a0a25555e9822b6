#pragma once

#include <QString>
#include <functional>

class QWidget;
class MainPage;
class xParentCtrl;

// The buttons of the main page's four columns. Their panels belong to the
// subsystems above the shell, which the shell cannot include: each of those
// subsystems registers a handler per button (see setColumnHandler), and the
// start-up code calls their registration functions before the main page is
// built. A button without a handler stays disabled.
enum class ColumnButton {
    // documents column
    InvoiceReceivable,
    InvoicePayable,
    Outgoing,
    Incoming,
    BankPayment,
    BankReceipt,
    CashPayment,
    CashReceipt,
    Entry,
    CEntry,
    Depreciation,
    // lists column
    AccountList,
    BalanceRows,
    CashFlowRows,
    ProfitRows,
    ItemList,
    ClientList,
    DepartmentList,
    ProjectList,
    FixAssetsList,
    TaxList,
    BankList,
    FixAssetsTypeList,
    // reports column
    TBalanceReport,
    BalanceReport,
    TaxReport,
    DayBookReport,
    InvPayLedgerReport,
    InvRecLedgerReport,
    CashBookReport,
    LedgerReport,
    ItemStatusReport,
    ItemTurnoverReport,
    FixAssetsReport,
    ProfitReport,
    CashFlowReport,
    // actions column
    Organisation,
    EntryNo,
    AccountInit,
    ItemInit,
    ItemData,
    ItemCostRecalc,
    BackUp,
    BackUpRestore,
    SepaPayment,
};
inline constexpr int kColumnButtonCount = int(ColumnButton::SepaPayment) + 1;

struct ColumnButtonInfo {
    ColumnButton id;
    const char *member;    // the button's member name in its column form
    const char *titleName; // shown after the company title while the button's work runs (UTF-8)
    // The title is set before the handler runs (documents column, most
    // actions); otherwise the handler builds its panel first and the title
    // changes when the panel is run.
    bool titleFirst;
    // The button's work is a run or task that changes the books (not a list
    // or editor, which open to be looked at): refused at the click while
    // the books are open to be read alone.
    bool changesBooks;
};
const ColumnButtonInfo &columnButtonInfo(ColumnButton id);

// What a handler gets while its button's work runs.
class ColumnRun {
public:
    ColumnRun(MainPage &page, const ColumnButtonInfo &info);

    // Window title := company title + " - " + the button's title name.
    void setTitle();
    // Sets the title and runs panel in place of the main page (page, buttons
    // and column hidden) until the panel closes; then the page is back with
    // the same column shown.
    void runPanel(xParentCtrl &panel);
    // The main window: the parent of a modal window the handler opens.
    QWidget *window() const;
    MainPage &page() const { return m_page; }

private:
    MainPage &m_page;
    const ColumnButtonInfo &m_info;
};

// A button's work: builds its panel on its own stack (or a modal window, or
// calls a work function) and runs it, e.g.
//   setColumnHandler(ColumnButton::AccountList, [](ColumnRun &run) {
//       AccountDlg dlg;
//       run.runPanel(dlg);
//   });
// The shell sets the title back to the company title as it stands afterwards.
using ColumnHandler = std::function<void(ColumnRun &)>;

void setColumnHandler(ColumnButton id, ColumnHandler handler);
bool hasColumnHandler(ColumnButton id);
const ColumnHandler &columnHandler(ColumnButton id); // empty function when none
