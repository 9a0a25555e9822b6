/*
 * Offers two outputs for a chosen period: a tax report shown in the report window and a KMD INF
 * annex saved as a CSV file. The panel's frame drives both through two callbacks: Check decides
 * whether the selected row may run with the dates given, and Build then makes the output for the
 * row Check let through. That row is held in reportRow, which is also one of the stored settings,
 * as are the dates and the last file name.
 */
#include "exports/dialogs/taxreport.h"

#include "data/globals.h"
#include "data/savefile.h"
#include "data/schema.h"
#include "data/values.h"
#include "exports/taxfigures.h"
#include "ui/busyrun.h"
#include "ui/messages.h"
#include "ui/reportdlg.h"

#include <QKeyEvent>

namespace {

constexpr int kSettingsSlot = 25;
// PrintTaxes takes three of these steps itself; the reading gets the same step callback for the
// rest.
constexpr int kPrintSteps = 4;

} // namespace

TaxReport::TaxReport(QWidget *parent) : ReportPanel(kSettingsSlot, form::text("topic://Lodrek/app/Maksudr$et-ee"), parent)
{
    gridCtrl.Editing(false);
    gridCtrl.AddColumn(QStringLiteral("Report"), QStringLiteral("Report"), 200);
    // The order of these rows matters: the cursor's row number is compared with Taxes and KmdInf.
    gridCtrl.Add({form::text("Maksud")});
    gridCtrl.Add({QStringLiteral("KMD INF")});
    m_frame.settings()
        .addDate(dateFromEdit)
        .addDate(dateToEdit)
        .addInt([this] { return reportRow; }, [this](int row) { reportRow = row; })
        .addString(fileType)
        .addString(fileName);
    m_frame.setProgressTotal(kPrintSteps);
    m_frame.WhenCheck = [this] {
        const int row = gridCtrl.GetCursor();
        if (!Check(row))
            return false;
        reportRow = row; // kept with the settings the run stores
        return true;
    };
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
    // A stored row number outside the grid is ignored and the cursor stays where it was.
    if (reportRow >= 0 && reportRow < gridCtrl.GetCount())
        gridCtrl.SetCursor(reportRow);
}

TaxReport::~TaxReport() = default;

bool TaxReport::Check(int row)
{
    const QDate from = m_frame.dateFrom();
    const QDate to = m_frame.dateTo();
    // A start without an end is a start after the end.
    if (from.isValid() && !to.isValid()) {
        Exclamation(form::text("Alguskuupäev on suurem lõppkuupäevast!"));
        return false;
    }
    // The tax report also takes a period with no start, or no dates at all; the rules below are
    // for the annex only.
    if (row != KmdInf)
        return true;
    // The annex needs exactly one whole calendar month, and the first rule broken is the one
    // reported. A valid start implies a valid end here, because of the check above. For example, 1
    // to 28 February passes in 2023 but fails on the last day in 2024, when the month has 29 days.
    const char *problem = nullptr;
    if (!from.isValid() && !to.isValid())
        problem = "Periood peab olema valitud";
    else if (!from.isValid() || from.year() != to.year() || from.month() != to.month())
        problem = "Perioodiks peab olema üks kuu";
    else if (from.day() != 1)
        problem = "Alguskuupäev peab olema kuu esimene päev";
    else if (to.day() != to.daysInMonth())
        problem = "Lõpukuupäev peab olema kuu viimane päev";
    if (problem) {
        Exclamation(form::text(problem));
        return false;
    }
    return true;
}

bool TaxReport::Build(ReportRun &run)
{
    // Stays false for the annex, which leaves a file and no report to show.
    bool shown = false;
    if (reportRow == Taxes)
        shown = PrintTaxes(run);
    else if (reportRow == KmdInf)
        ExportKmdInf(run);
    // The run stored the settings before the output; the annex may have
    // changed the file.
    ParamsLocal().setSlot(kSettingsSlot, m_frame.settings().store());
    return shown;
}

bool TaxReport::PrintTaxes(ReportRun &run)
{
    run.progress().Reset(kPrintSteps);
    const TaxPeriod period{SqlDateText(m_frame.dateFrom()), SqlDateText(m_frame.dateTo())};
    Report &report = run.dlg().report;
    report.AddHeader(taxReportHeaderQtf(OrgData().value(col::NAME).toString(), m_frame.periodLine()));
    if (!run.step())
        return false;
    // Both sides of one moment of the books, read in slices between which
    // the window answers and a cancel stops the reading.
    TaxReportSums sums;
    QString error;
    const ReportOutcome read =
        readTaxReportSums(companyDb(), period, [&run] { return run.step(); }, sums, &error, {[&run] { return !run.canceled(); }});
    // A cancelled read ends without a message; only a failure is shown.
    if (read == ReportOutcome::Failed)
        ShowDbError(error);
    if (read != ReportOutcome::Done || !run.step())
        return false;
    TaxTotals overall;
    report.AddText(taxReportSideQtf(sums.sales, TaxSide::Sales, overall));
    report.AddText(taxReportSideQtf(sums.purchases, TaxSide::Purchases, overall));
    // A cancel at this last step still counts, and the finished report is then not shown.
    return run.step();
}

void TaxReport::ExportKmdInf(ReportRun &run)
{
    const QString filter = QStringLiteral("CSV (*.csv)");
    const QString path = SelectFileSave(form::text("Salvesta aruanne"), fileName, filter);
    if (path.isEmpty())
        return;
    // Set before the annex is built, so Build stores the chosen path even when the export is
    // cancelled or fails later.
    fileType = filter;
    fileName = path;
    // Replaces the step total of the tax report, which the constructor set for the panel.
    run.progress().Reset(kKmdInfSteps);
    const KmdInfResult annex = buildKmdInf(
        companyDb(), {SqlDateText(m_frame.dateFrom()), SqlDateText(m_frame.dateTo())}, OrgData().value(col::REGNO).toString(),
        [&run] { return run.step(); }, [&run] { return !run.canceled(); });
    if (annex.status == KmdInfResult::Cancelled)
        return;
    if (annex.status == KmdInfResult::Failed) {
        ShowDbError(annex.error);
        return;
    }
    // The user may stop rather than hand in a summary line without these sales.
    if (!annex.outsideKmd2.isEmpty()) {
        if (!PromptYesNo(outsideKmd2Notice(annex.outsideKmd2)))
            return;
    }
    const BusyRun busy;
    // Written some at a time, the window answering between two parts; a
    // cancel leaves the target as it was.
    FileReplacement file(path);
    // A file that can't be opened counts as a failed write, so both end in the same error message.
    const PartsWritten parts = file.open(QIODevice::WriteOnly)
        ? writeInParts(file, annex.bytes, [&run] { return !run.canceled(); })
        : PartsWritten::Failed;
    if (parts == PartsWritten::Cancelled)
        return;
    // The commit is tried only when every part was written; a failed commit is reported like a
    // failed write.
    if (parts != PartsWritten::Done || !file.commit()) {
        ShowDbError(file.failure());
        return;
    }
    PromptOK(path + u' ' + form::text("moodustatud"));
}
