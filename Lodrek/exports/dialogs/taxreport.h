#pragma once

#include "forms/reportforms.h"
#include "ui/panel.h"
#include "reports/dialogs/reportpanel.h"

// "Maksude aruanne": the monthly tax figures, printed ("Maksud") or written
// as the "KMD INF" annex of the VAT return, for the chosen period. Runs on
// the report-panel frame; its settings (the dates, the last output and the
// last annex file) are kept in ParamsLocal slot 25.
class TaxReport : public ReportPanel<WithTaxReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    enum Row { Taxes = 0, KmdInf = 1 };

    explicit TaxReport(QWidget *parent = nullptr);
    ~TaxReport() override;

    // The period checks of the output in the given list row; false after the
    // warning. The annex needs one whole calendar month.
    bool Check(int row);

    QString fileType;  // the file type of the last annex
    QString fileName;  // the last annex file
    int reportRow = 0; // the output of the last run

private:
    bool Build(ReportRun &run);
    bool PrintTaxes(ReportRun &run);
    void ExportKmdInf(ReportRun &run);
};
