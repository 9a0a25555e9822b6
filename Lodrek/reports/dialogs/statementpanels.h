#pragma once

// The panels of the financial statements and the trial balance: thin forms
// over ReportPanel (reportpanel.h) and the computations of statements.h and
// trialbalance.h.

#include "forms/reportforms.h"
#include "reports/dialogs/reportpanel.h"
#include "reports/trialbalance.h"
#include "ui/panel.h"
#include "ui/popuptable.h"

// ParamsLocal slots of the panels' settings.
namespace ReportSlot {
inline constexpr int TBalance = 13;
inline constexpr int Balance = 14;
inline constexpr int Profit = 15;
inline constexpr int CashFlow = 16;
} // namespace ReportSlot

// The balance sheet: the end and start balance of every row of the scheme.
class BalanceReport : public ReportPanel<WithBalanceReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit BalanceReport(QWidget *parent = nullptr);
    ~BalanceReport() override;

private:
    bool Build(ReportRun &run);
};

// The cash-flow statement, on the balance sheet's form.
class CashFlowReport : public ReportPanel<WithBalanceReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit CashFlowReport(QWidget *parent = nullptr);
    ~CashFlowReport() override;

private:
    bool Build(ReportRun &run);
};

// The income statement, for one department and one project when chosen.
class ProfitReport : public ReportPanel<WithProfitReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit ProfitReport(QWidget *parent = nullptr);
    ~ProfitReport() override;

private:
    bool Build(ReportRun &run);
};

// The trial balance ("Käibeandmik").
class TBalanceReport : public ReportPanel<WithTBalanceReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit TBalanceReport(QWidget *parent = nullptr);
    ~TBalanceReport() override;

    // The accounts offered by accountEdit, read once when the panel is built.
    xPopUpTable &accountList() { return m_accountList; }
    // The options the fields give now.
    TrialBalanceOptions Options() const;

private:
    bool Build(ReportRun &run);
    xPopUpTable &m_accountList; // a child object: outlives the field bound to it
    int m_specify = 0;
};

// Gives the reports column its four buttons: "Käib&eandmik", "&Bilanss",
// "&Kasumiaruanne" and "&Rahavood".
void registerStatementButtons();
