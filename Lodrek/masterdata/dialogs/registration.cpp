/*
 * Ties shell buttons to the master-data panels they open. Each handler builds its panel as a local
 * object when it is called and passes it to run.runPanel, so every run starts with a new panel
 * that is destroyed when the handler returns.
 */
#include "masterdata/dialogs/registration.h"

#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/organisationdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "shell/columnbuttons.h"

namespace {

// The arguments are captured by value because the handler is called after panelHandler has
// returned.
template <class Panel, class... Args>
ColumnHandler panelHandler(Args... args)
{
    return [args...](ColumnRun &run) {
        Panel panel(args...);
        run.runPanel(panel);
    };
}

} // namespace

void registerMasterDataButtons()
{
    setColumnHandler(ColumnButton::AccountList, panelHandler<AccountDlg>());
    // One panel class serves three buttons, told apart by the scheme letter.
    setColumnHandler(ColumnButton::BalanceRows, panelHandler<BalanceDlg>(QStringLiteral("B")));
    setColumnHandler(ColumnButton::ProfitRows, panelHandler<BalanceDlg>(QStringLiteral("P")));
    setColumnHandler(ColumnButton::CashFlowRows, panelHandler<BalanceDlg>(QStringLiteral("C")));
    setColumnHandler(ColumnButton::ItemList, panelHandler<ItemDlg>());
    setColumnHandler(ColumnButton::ClientList, panelHandler<ClientDlg>());
    setColumnHandler(ColumnButton::DepartmentList, panelHandler<DepartmentDlg>());
    setColumnHandler(ColumnButton::ProjectList, panelHandler<ProjectDlg>());
    setColumnHandler(ColumnButton::TaxList, panelHandler<TaxDlg>());
    setColumnHandler(ColumnButton::BankList, panelHandler<BankDlg>());
    setColumnHandler(ColumnButton::Organisation, panelHandler<OrganisationDlg>());
}
