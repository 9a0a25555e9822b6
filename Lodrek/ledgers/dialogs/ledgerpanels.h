#pragma once

#include "forms/reportforms.h"
#include "ledgers/generalledger.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/panel.h"

// The panels of the general ledger and the day book: one form (period,
// dates, account, department, project), each panel with its own settings
// slot and help topic.
class LedgerFormPanel : public ReportPanel<WithLedgerReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    ~LedgerFormPanel() override;

    // The inputs as a run reads them: the dates and the exact codes.
    LedgerInputs inputs() const;

protected:
    LedgerFormPanel(int paramsSlot, const char *helpTopic, int progressTotal);
};

// "Pearaamat": per account the opening balance, the postings, the turnover
// and the closing balance.
class LedgerReport : public LedgerFormPanel {
    Q_OBJECT
public:
    LedgerReport();
    ~LedgerReport() override;

private:
    bool Build(ReportRun &run);
};

// "Päevaraamat": every document of the period with its posting lines.
class DayBookReport : public LedgerFormPanel {
    Q_OBJECT
public:
    DayBookReport();
    ~DayBookReport() override;

private:
    bool Build(ReportRun &run);
};

// "Kassaraamat": the receipts and payments of one cash account.
class CashBookReport : public ReportPanel<WithCashBookReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    CashBookReport();
    ~CashBookReport() override;

private:
    bool Build(ReportRun &run);
};

// Hands the three panels to the reports column.
void registerLedgerButtons();
