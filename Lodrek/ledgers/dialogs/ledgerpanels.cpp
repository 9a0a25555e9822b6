#include "ledgers/dialogs/ledgerpanels.h"

#include "data/globals.h"
#include "core/formtext.h"
#include "ledgers/cashbook.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/daybook.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ui/report.h"
#include "shell/columnbuttons.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/reportdlg.h"

namespace {

// The database error of a data step, shown; nothing when it was a cancel.
bool reportFailure(const QString &error)
{
    if (!error.isEmpty())
        ShowDbError(error);
    return false;
}

// The run of the general ledger and the day book: the figures (three
// progress steps), the header (one), the body printed from the figures (one).
template <class Book, class Figures>
bool buildLedger(ReportRun &run, const LedgerInputs &in, const QString &periodLine)
{
    Book book(companyDb());
    Figures figures;
    if (!book.Load(
            in, [&run] { return run.step(); }, figures))
        return reportFailure(book.error());
    if (!run.step())
        return false;
    Report &report = run.dlg().report;
    report.AddHeader(Book::Header(periodLine, in));
    if (!run.step())
        return false;
    QString body = Book::BodyStart();
    Book::AppendRows(figures, in.names, body);
    body += Book::BodyEnd();
    report.AddText(body);
    return true;
}

} // namespace

// ---- ledger form --------------------------------------------------------------

LedgerFormPanel::LedgerFormPanel(int paramsSlot, const char *helpTopic, int progressTotal)
    : ReportPanel(paramsSlot, QString::fromUtf8(helpTopic))
{
    accountEdit.SetList(accountLookup());
    departmentEdit.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());
    m_frame.settings()
        .addDate(dateFromEdit)
        .addDate(dateToEdit)
        .addCode(accountEdit)
        .addCode(departmentEdit)
        .addCode(projectEdit);
    for (xCombo *code : {&accountEdit, &departmentEdit, &projectEdit}) {
        m_frame.addLocked(*code);
        m_frame.addChecked(*code);
        m_frame.addCleared(*code);
    }
    m_frame.setEmptyEndRefused();
    m_frame.setProgressTotal(progressTotal);
}

LedgerFormPanel::~LedgerFormPanel() = default;

LedgerInputs LedgerFormPanel::inputs() const
{
    return {m_frame.dateFrom(),        m_frame.dateTo(),       fieldCode(accountEdit),
            fieldCode(departmentEdit), fieldCode(projectEdit), lookupLedgerNames()};
}

// ---- general ledger -------------------------------------------------------------

LedgerReport::LedgerReport() : LedgerFormPanel(21, "topic://Lodrek/app/Pearaamat$et-ee", 5)
{
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

LedgerReport::~LedgerReport() = default;

bool LedgerReport::Build(ReportRun &run)
{
    return buildLedger<GeneralLedger, QList<LedgerAccount>>(run, inputs(), m_frame.periodLine());
}

// ---- day book -------------------------------------------------------------------

DayBookReport::DayBookReport() : LedgerFormPanel(17, "topic://Lodrek/app/Paevaraamat$et-ee", 5)
{
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

DayBookReport::~DayBookReport() = default;

bool DayBookReport::Build(ReportRun &run)
{
    return buildLedger<DayBook, QList<DayBookDocument>>(run, inputs(), m_frame.periodLine());
}

// ---- cash book ------------------------------------------------------------------

CashBookReport::CashBookReport() : ReportPanel(20, QStringLiteral("topic://Lodrek/app/Kassaraamat$et-ee"))
{
    accountEdit.SetList(accountLookup());
    m_frame.settings().addDate(dateFromEdit).addDate(dateToEdit).addCode(accountEdit);
    m_frame.addLocked(accountEdit);
    m_frame.addChecked(accountEdit);
    m_frame.addCleared(accountEdit);
    m_frame.setEmptyEndRefused();
    m_frame.setProgressTotal(5);
    m_frame.WhenCheck = [this] {
        if (!fieldCode(accountEdit).isEmpty())
            return true;
        Exclamation(form::text("Konto väli ei tohi olla tühi"));
        return false;
    };
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

CashBookReport::~CashBookReport() = default;

bool CashBookReport::Build(ReportRun &run)
{
    const QString account = fieldCode(accountEdit);
    CashBook book(companyDb());
    CashBookFigures figures;
    if (!book.Load(
            m_frame.dateFrom(), m_frame.dateTo(), account, [&run] { return run.step(); }, figures))
        return reportFailure(book.error());
    const LedgerNames names = lookupLedgerNames();
    run.dlg().report.AddHeader(CashBook::Header(m_frame.periodLine(), account, names));
    run.dlg().report.AddText(CashBook::Body(figures, names));
    return true;
}

// ---- reports column -----------------------------------------------------------

void registerLedgerButtons()
{
    setColumnHandler(ColumnButton::LedgerReport, [](ColumnRun &run) {
        LedgerReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::DayBookReport, [](ColumnRun &run) {
        DayBookReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::CashBookReport, [](ColumnRun &run) {
        CashBookReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::FixAssetsReport, [](ColumnRun &run) {
        FixAssetsReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::ItemStatusReport, [](ColumnRun &run) {
        ItemStatusReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::ItemTurnoverReport, [](ColumnRun &run) {
        ItemTurnoverReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::InvRecLedgerReport, [](ColumnRun &run) {
        ClientLedgerReport panel(QStringLiteral("A"));
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::InvPayLedgerReport, [](ColumnRun &run) {
        ClientLedgerReport panel(QStringLiteral("B"));
        run.runPanel(panel);
    });
}
