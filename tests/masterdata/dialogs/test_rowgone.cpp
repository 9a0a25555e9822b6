/*
 * Runs one parameterised test over a table of list editors, each paired with a row to pick and a
 * cell to change. A case carries a factory instead of a dialog, so nothing is opened while the
 * table is being built. The steps themselves are in run() of the fixture, so covering another
 * editor only takes another entry.
 */
#include "rowgone.h"

#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"

// Every list editor of the master data: a row another program deleted is
// not saved as though it were there.

namespace {

// The arguments are captured by copy, so the factory still works after editor() has returned and
// can be called repeatedly.
template <class Dlg, class... Args>
std::function<std::unique_ptr<ListEditor>()> editor(Args... args)
{
    return [=] { return std::make_unique<Dlg>(args...); };
}

QVariant text(const char *t) { return QString::fromUtf8(t); }

// DepartmentCode and ClientCode change the column that also picks the row, for example YLD to
// YLD2.
const RowGone kCases[] = {
    {"Department", editor<DepartmentDlg>(), {col::DEPARTMENTID, text("YLD")}, {{col::NAME, text("Üldosakond 2")}}},
    {"DepartmentCode", editor<DepartmentDlg>(), {col::DEPARTMENTID, text("YLD")}, {{col::DEPARTMENTID, text("YLD2")}}},
    {"Project", editor<ProjectDlg>(), {col::PROJECTID, text("P001")}, {{col::NAME, text("Projekt 2")}}},
    {"Client", editor<ClientDlg>(), {col::CLIENTID, text("OSTJA")}, {{col::NAME, text("Ostja 2")}}},
    {"ClientCode", editor<ClientDlg>(), {col::CLIENTID, text("OSTJA")}, {{col::CLIENTID, text("OSTJA2")}}},
    {"Item", editor<ItemDlg>(), {col::ITEMID, text("TEENUS")}, {{col::NAME, text("Teenus 2")}}},
    {"Account", editor<AccountDlg>(), {col::ACCOUNT, text("1000")}, {{col::NAME, text("Kassa 2")}}},
    {"Tax", editor<TaxDlg>(), {col::TAXID, text("24")}, {{col::NAME, text("Käibemaks 2")}}},
    {"BalanceRow", editor<BalanceDlg>(QStringLiteral("B")), {col::ROWNO, text("1")}, {{col::NAME, text("Aktiva 2")}}},
    {"ProfitRow", editor<BalanceDlg>(QStringLiteral("P")), {col::ROWNO, text("1")}, {{col::NAME, text("Tulud 2")}}},
    {"CashFlowRow", editor<BalanceDlg>(QStringLiteral("C")), {col::ROWNO, text("1")}, {{col::NAME, text("Rahavood 2")}}},
    {"BankAccount", editor<BankDlg>(), {col::ACCOUNTNO, text("EE382200221020145685")}, {{col::NAME, text("Pank 2")}}},
};

} // namespace

TEST_P(RowGoneTest, ASaveOfARowDeletedMeanwhileIsRefused) { run(); }

// GoogleTest requires distinct parameter names.
INSTANTIATE_TEST_SUITE_P(EveryListEditor, RowGoneTest, ::testing::ValuesIn(kCases), rowGoneName);
