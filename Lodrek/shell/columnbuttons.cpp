#include "shell/columnbuttons.h"

#include "data/globals.h"
#include "shell/mainpage.h"

#include <array>

namespace {

constexpr std::array<ColumnButtonInfo, kColumnButtonCount> kInfo{{
    {ColumnButton::InvoiceReceivable, "invoiceReceivableBtn", "Müügiarve", true},
    {ColumnButton::InvoicePayable, "invoicePayableBtn", "Ostuarve", true},
    {ColumnButton::Outgoing, "outgoingBtn", "Väljaminek", true},
    {ColumnButton::Incoming, "incomingBtn", "Sissetulek", true},
    {ColumnButton::BankPayment, "bankPaymentBtn", "Maksekorraldus", true},
    {ColumnButton::BankReceipt, "bankReceiptBtn", "Laekumine panka", true},
    {ColumnButton::CashPayment, "cashPaymentBtn", "Kassamakse", true},
    {ColumnButton::CashReceipt, "cashReceiptBtn", "Kassa laekumine", true},
    {ColumnButton::Entry, "entryBtn", "Memoriaalorder", true},
    {ColumnButton::CEntry, "cEntryBtn", "Perioodi sulgemine", true},
    {ColumnButton::Depreciation, "depreciationBtn", "Põhivara kulum", true},

    {ColumnButton::AccountList, "accountBtn", "Kontoplaan", false},
    {ColumnButton::BalanceRows, "balanceBtn", "Bilansiread", false},
    {ColumnButton::CashFlowRows, "cashFlowBtn", "Rahavoogude aruande read", false},
    {ColumnButton::ProfitRows, "profitBtn", "Kasumi read", false},
    {ColumnButton::ItemList, "itemBtn", "Artiklid", false},
    {ColumnButton::ClientList, "clientBtn", "Kliendid", false},
    {ColumnButton::DepartmentList, "departmentBtn", "Osakonnad", false},
    {ColumnButton::ProjectList, "projectBtn", "Projektid", false},
    {ColumnButton::FixAssetsList, "fixAssetsBtn", "Põhivara", false},
    {ColumnButton::TaxList, "taxBtn", "Maksud", false},
    {ColumnButton::BankList, "bankBtn", "Pangakontod", false},
    {ColumnButton::FixAssetsTypeList, "fixAssetsTypeBtn", "Põhivara liik", false},

    {ColumnButton::TBalanceReport, "tBalanceBtn", "Käibeandmik", false},
    {ColumnButton::BalanceReport, "balanceBtn", "Bilanss", false},
    {ColumnButton::TaxReport, "taxBtn", "Maksude aruanne", false},
    {ColumnButton::DayBookReport, "dayBookBtn", "Päevaraamat", false},
    {ColumnButton::InvPayLedgerReport, "invPayLedgerBtn", "Ostureskontro", false},
    {ColumnButton::InvRecLedgerReport, "invRecLedgerBtn", "Müügireskontro", false},
    {ColumnButton::CashBookReport, "cashBookBtn", "Kassaraamat", false},
    {ColumnButton::LedgerReport, "ledgerBtn", "Pearaamat", false},
    {ColumnButton::ItemStatusReport, "itemStatusBtn", "Laoseis", false},
    {ColumnButton::ItemTurnoverReport, "itemTurnoverBtn", "Lao käive", false},
    {ColumnButton::FixAssetsReport, "fixAssetsBtn", "Põhivara seis", false},
    {ColumnButton::ProfitReport, "profitBtn", "Kasumiaruanne", false},
    {ColumnButton::CashFlowReport, "cashFlowBtn", "Rahavood", false},

    // The company data panel reads the company row while it is built, so it
    // comes before the title; every other action sets the title first.
    {ColumnButton::Organisation, "organisationBtn", "Ettevõte", false},
    {ColumnButton::EntryNo, "entryNoBtn", "Kande nr", true},
    {ColumnButton::AccountInit, "accountInitBtn", "Kontode algsaldod", true},
    {ColumnButton::ItemInit, "itemInitBtn", "Artiklite algsaldod", true},
    {ColumnButton::ItemData, "itemDataBtn", "Artiklite andmete arvutus", true},
    {ColumnButton::ItemCostRecalc, "itemCostRecalcBtn", "Laohindade arvutus", true},
    {ColumnButton::BackUp, "bckUpBtn", "Varukoopia", true},
    {ColumnButton::BackUpRestore, "bckUpRestoreBtn", "Taasta varukoopiast", true},
    {ColumnButton::SepaPayment, "sepaPaymentBtn", "SEPA makse", true},
}};

constexpr bool tableInIdOrder()
{
    for (int i = 0; i < kColumnButtonCount; ++i)
        if (int(kInfo[size_t(i)].id) != i)
            return false;
    return true;
}
static_assert(tableInIdOrder(), "one row per button, in the order of ColumnButton");

std::array<ColumnHandler, kColumnButtonCount> &handlers()
{
    static std::array<ColumnHandler, kColumnButtonCount> h;
    return h;
}

} // namespace

const ColumnButtonInfo &columnButtonInfo(ColumnButton id) { return kInfo.at(size_t(id)); }

void setColumnHandler(ColumnButton id, ColumnHandler handler) { handlers().at(size_t(id)) = std::move(handler); }

bool hasColumnHandler(ColumnButton id) { return bool(handlers().at(size_t(id))); }

const ColumnHandler &columnHandler(ColumnButton id) { return handlers().at(size_t(id)); }

void clearColumnHandlers()
{
    for (auto &h : handlers())
        h = nullptr;
}

ColumnRun::ColumnRun(MainPage &page, const ColumnButtonInfo &info) : m_page(page), m_info(info) {}

void ColumnRun::setTitle()
{
    if (QWidget *w = window())
        w->setWindowTitle(companyTitle() + QStringLiteral(" - ") + QString::fromUtf8(m_info.titleName));
}

void ColumnRun::runPanel(xParentCtrl &panel)
{
    setTitle();
    m_page.RunPanel(panel);
}

QWidget *ColumnRun::window() const { return m_page.window(); }
