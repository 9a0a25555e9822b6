/*
 * Holds the fixed table of the main page's column buttons and, beside it, the handlers registered
 * for them at run time. Both are arrays indexed by the ColumnButton value, so a button's
 * description and its handler are found without a search. A ColumnRun joins one table row to the
 * main page: a handler uses it to set the window title and to run its panel.
 */
#include "shell/columnbuttons.h"
#include "shell/columnbuttons_fortests.h"

#include "data/globals.h"
#include "shell/mainpage.h"

#include <array>

namespace {

// The row's position is its key, so a new button needs its row at the same place as in the enum.
// The member name can't serve as a key: "balanceBtn", "taxBtn" and others stand both in the lists
// and in the reports column.
constexpr std::array<ColumnButtonInfo, kColumnButtonCount> kInfo{{
    {ColumnButton::InvoiceReceivable, "invoiceReceivableBtn", "Müügiarve", true, false},
    {ColumnButton::InvoicePayable, "invoicePayableBtn", "Ostuarve", true, false},
    {ColumnButton::Outgoing, "outgoingBtn", "Väljaminek", true, false},
    {ColumnButton::Incoming, "incomingBtn", "Sissetulek", true, false},
    {ColumnButton::BankPayment, "bankPaymentBtn", "Maksekorraldus", true, false},
    {ColumnButton::BankReceipt, "bankReceiptBtn", "Laekumine panka", true, false},
    {ColumnButton::CashPayment, "cashPaymentBtn", "Kassamakse", true, false},
    {ColumnButton::CashReceipt, "cashReceiptBtn", "Kassa laekumine", true, false},
    {ColumnButton::Entry, "entryBtn", "Memoriaalorder", true, false},
    {ColumnButton::CEntry, "cEntryBtn", "Perioodi sulgemine", true, false},
    {ColumnButton::Depreciation, "depreciationBtn", "Põhivara kulum", true, false},

    {ColumnButton::AccountList, "accountBtn", "Kontoplaan", false, false},
    {ColumnButton::BalanceRows, "balanceBtn", "Bilansiread", false, false},
    {ColumnButton::CashFlowRows, "cashFlowBtn", "Rahavoogude aruande read", false, false},
    {ColumnButton::ProfitRows, "profitBtn", "Kasumi read", false, false},
    {ColumnButton::ItemList, "itemBtn", "Artiklid", false, false},
    {ColumnButton::ClientList, "clientBtn", "Kliendid", false, false},
    {ColumnButton::DepartmentList, "departmentBtn", "Osakonnad", false, false},
    {ColumnButton::ProjectList, "projectBtn", "Projektid", false, false},
    {ColumnButton::FixAssetsList, "fixAssetsBtn", "Põhivara", false, false},
    {ColumnButton::TaxList, "taxBtn", "Maksud", false, false},
    {ColumnButton::BankList, "bankBtn", "Pangakontod", false, false},
    {ColumnButton::FixAssetsTypeList, "fixAssetsTypeBtn", "Põhivara liik", false, false},

    {ColumnButton::TBalanceReport, "tBalanceBtn", "Käibeandmik", false, false},
    {ColumnButton::BalanceReport, "balanceBtn", "Bilanss", false, false},
    {ColumnButton::TaxReport, "taxBtn", "Maksude aruanne", false, false},
    {ColumnButton::DayBookReport, "dayBookBtn", "Päevaraamat", false, false},
    {ColumnButton::InvPayLedgerReport, "invPayLedgerBtn", "Ostureskontro", false, false},
    {ColumnButton::InvRecLedgerReport, "invRecLedgerBtn", "Müügireskontro", false, false},
    {ColumnButton::CashBookReport, "cashBookBtn", "Kassaraamat", false, false},
    {ColumnButton::LedgerReport, "ledgerBtn", "Pearaamat", false, false},
    {ColumnButton::ItemStatusReport, "itemStatusBtn", "Laoseis", false, false},
    {ColumnButton::ItemTurnoverReport, "itemTurnoverBtn", "Lao käive", false, false},
    {ColumnButton::FixAssetsReport, "fixAssetsBtn", "Põhivara seis", false, false},
    {ColumnButton::ProfitReport, "profitBtn", "Kasumiaruanne", false, false},
    {ColumnButton::CashFlowReport, "cashFlowBtn", "Rahavood", false, false},

    // The company data panel reads the company row while it is built, so it
    // comes before the title; every other action sets the title first.
    {ColumnButton::Organisation, "organisationBtn", "Ettevõte", false, false},
    {ColumnButton::EntryNo, "entryNoBtn", "Kande nr", true, true},
    {ColumnButton::AccountInit, "accountInitBtn", "Kontode algsaldod", true, false},
    {ColumnButton::ItemInit, "itemInitBtn", "Artiklite algsaldod", true, false},
    {ColumnButton::ItemData, "itemDataBtn", "Artiklite andmete arvutus", true, true},
    {ColumnButton::ItemCostRecalc, "itemCostRecalcBtn", "Laohindade arvutus", true, true},
    {ColumnButton::BackUp, "bckUpBtn", "Varukoopia", true, false},
    {ColumnButton::BackUpRestore, "bckUpRestoreBtn", "Taasta varukoopiast", true, false},
    {ColumnButton::SepaPayment, "sepaPaymentBtn", "SEPA makse", true, true},
}};

// Compares each row's id with its index while compiling. If the row of Entry (8) were left out,
// CEntry (9) would stand at index 8 and the build would stop. A row missing at the end is found
// too: the array fills up with zeroed rows, whose id 0 doesn't match their index.
constexpr bool tableInIdOrder()
{
    for (int i = 0; i < kColumnButtonCount; ++i)
        if (int(kInfo[size_t(i)].id) != i)
            return false;
    return true;
}
static_assert(tableInIdOrder(), "one row per button, in the order of ColumnButton");

// Made at the first call, so a handler can be registered however early the start-up code does it.
// The slots begin as empty functions, which hasColumnHandler() reports as no handler.
std::array<ColumnHandler, kColumnButtonCount> &handlers()
{
    static std::array<ColumnHandler, kColumnButtonCount> h;
    return h;
}

} // namespace

const ColumnButtonInfo &columnButtonInfo(ColumnButton id) { return kInfo.at(size_t(id)); }

// A second call for the same button replaces the first handler, and an empty function takes it
// away. An id outside the enum's range throws from at().
void setColumnHandler(ColumnButton id, ColumnHandler handler) { handlers().at(size_t(id)) = std::move(handler); }

bool hasColumnHandler(ColumnButton id) { return bool(handlers().at(size_t(id))); }

// Gives a reference into the table and no copy: a later setColumnHandler() or
// clearColumnHandlers() changes what the caller holds.
const ColumnHandler &columnHandler(ColumnButton id) { return handlers().at(size_t(id)); }

void clearColumnHandlers()
{
    for (auto &h : handlers())
        h = nullptr;
}

// Only references are kept, so the page and the info must outlive the run; a row from
// columnButtonInfo() does, being static.
ColumnRun::ColumnRun(MainPage &page, const ColumnButtonInfo &info) : m_page(page), m_info(info) {}

void ColumnRun::setTitle()
{
    // Without a window the title is left alone. The company title is read at each call, so a
    // change of it shows the next time the title is set.
    if (QWidget *w = window())
        w->setWindowTitle(companyTitle() + QStringLiteral(" - ") + QString::fromUtf8(m_info.titleName));
}

void ColumnRun::runPanel(xParentCtrl &panel)
{
    // The title comes first because RunPanel() returns only when the panel closes. Where the title
    // was already set before the handler, this sets it again from the same parts.
    setTitle();
    m_page.RunPanel(panel);
}

QWidget *ColumnRun::window() const { return m_page.window(); }
