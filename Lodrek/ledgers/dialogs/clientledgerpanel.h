#pragma once

#include "forms/reportforms.h"
#include "ledgers/clientledger.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/panel.h"

// "Müügireskontro" (mode "A") and "Ostureskontro" (mode "B"): the invoice
// ledger panel. Its grid picks the variant, kept with the other inputs in the
// mode's own settings slot.
class ClientLedgerReport : public ReportPanel<WithClientLedgerReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit ClientLedgerReport(const QString &mode);
    ~ClientLedgerReport() override;

    const QString &ledgerMode() const { return m_mode; }
    // The variant of the last restore, clear or run (0 to 2).
    int reportType() const { return m_reportType; }
    // The inputs as a run reads them: the mode, the dates and the exact codes.
    ClientLedgerInputs inputs() const;

private:
    bool Build(ReportRun &run);

    QString m_mode;
    int m_reportType = 0;
};
