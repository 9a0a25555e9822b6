#include "reports/dialogs/statementpanels.h"

#include "data/globals.h"
#include "data/lookuprows.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "reports/statementprint.h"
#include "reports/statements.h"
#include "shell/columnbuttons.h"
#include "ui/busyrun.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

#include <functional>
#include <memory>

namespace {

// Value indexes of the names in the look-up lists.
constexpr int kClientName = 1;
constexpr int kCodeListName = 2; // accounts, departments, projects

QString companyNameText() { return OrgData().value(col::NAME).toString(); }

// What every build does with a computation's outcome: a failed read is
// reported, a cancel ends the run quietly.
bool settled(ReportOutcome outcome, const QString &error)
{
    if (outcome == ReportOutcome::Failed)
        ShowDbError(error);
    return outcome == ReportOutcome::Done;
}

// The lines of the trial balance computed and printed in parts of at most
// this many lines, after at most this many sums read, within an account too,
// so that no step of the window grows with the books: itemised by date, ten
// years give hundreds of thousands of lines, and a sum account rolls up the
// dates of every account below it.
constexpr qsizetype kTbPartLines = 600;
constexpr qsizetype kTbPartSums = 6000;

using ClientName = std::function<QString(const QString &)>;

// The body of the trial balance after its first lines, part by part while
// the report window shows them: each part a slice of the period read (with
// the first account's lines it makes known, itemised by date) or, once all
// is read, the next lines.
class TrialBalanceParts : public Report::BodySource {
public:
    explicit TrialBalanceParts(std::unique_ptr<TrialBalanceReading> reading) : m_reading(std::move(reading)) {}
    // The next part's rows, and the end with the totals after the last.
    bool more(QString &body) override
    {
        QList<TbLine> lines;
        if (m_reading->next(lines, kTbPartLines, kTbPartSums, &m_error) != ReportOutcome::Done)
            return false;
        AppendTrialBalanceRows(lines, body);
        if (m_reading->atEnd())
            body += TrialBalanceBodyEnd(m_reading->totals());
        return true;
    }
    bool atEnd() const override { return m_reading->atEnd(); }
    QString error() const override { return m_error; }

private:
    std::unique_ptr<TrialBalanceReading> m_reading;
    QString m_error;
};

// The entry rows read in slices, the window answering between two; a cancel
// there stops the reading.
EntrySlicing answering(ReportRun &run)
{
    return {[&run] { return !run.canceled(); }};
}

} // namespace

// ---- BalanceReport ----------------------------------------------------------

BalanceReport::BalanceReport(QWidget *parent)
    : ReportPanel(ReportSlot::Balance, QStringLiteral("topic://Lodrek/app/Bilanss$et-ee"), parent)
{
    m_frame.settings().addDate(dateFromEdit).addDate(dateToEdit);
    m_frame.setProgressTotal(7);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

BalanceReport::~BalanceReport() = default;

bool BalanceReport::Build(ReportRun &run)
{
    StatementResult r;
    QString error;
    const StatementPeriod period{m_frame.dateFrom(), m_frame.dateTo()};
    if (!settled(ComputeBalanceSheet(
                     companyDb(), period, [&] { return run.step(); }, r, &error, answering(run)),
                 error))
        return false;
    if (!run.step())
        return false;
    run.dlg().report.AddHeader(BalanceSheetHeader({companyNameText(), m_frame.periodLine(), period.from, period.to}));
    if (!run.step())
        return false;
    run.dlg().report.AddText(BalanceSheetBody(r));
    return run.step();
}

// ---- CashFlowReport ---------------------------------------------------------

CashFlowReport::CashFlowReport(QWidget *parent)
    : ReportPanel(ReportSlot::CashFlow, QStringLiteral("topic://Lodrek/app/Rahavood$et-ee"), parent)
{
    m_frame.settings().addDate(dateFromEdit).addDate(dateToEdit);
    m_frame.setProgressTotal(7);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

CashFlowReport::~CashFlowReport() = default;

bool CashFlowReport::Build(ReportRun &run)
{
    StatementResult r;
    QString error;
    const StatementPeriod period{m_frame.dateFrom(), m_frame.dateTo()};
    if (!settled(ComputeCashFlow(
                     companyDb(), period, [&] { return run.step(); }, r, &error, answering(run)),
                 error))
        return false;
    run.dlg().report.AddHeader(CashFlowHeader({companyNameText(), m_frame.periodLine(), period.from, period.to}));
    if (!run.step())
        return false;
    run.dlg().report.AddText(CashFlowBody(r));
    return run.step();
}

// ---- ProfitReport -----------------------------------------------------------

ProfitReport::ProfitReport(QWidget *parent)
    : ReportPanel(ReportSlot::Profit, QStringLiteral("topic://Lodrek/app/Kasumiaruanne$et-ee"), parent)
{
    departmentEdit.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());
    for (xCombo *f : {&departmentEdit, &projectEdit}) {
        m_frame.addLocked(*f);
        m_frame.addChecked(*f);
        m_frame.addCleared(*f);
    }
    m_frame.settings().addDate(dateFromEdit).addDate(dateToEdit).addCode(departmentEdit).addCode(projectEdit);
    m_frame.setProgressTotal(7);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

ProfitReport::~ProfitReport() = default;

bool ProfitReport::Build(ReportRun &run)
{
    StatementResult r;
    QString error;
    const StatementPeriod period{m_frame.dateFrom(), m_frame.dateTo()};
    const QString department = fieldCode(departmentEdit), project = fieldCode(projectEdit);
    if (!settled(ComputeIncomeStatement(
                     companyDb(), period, department, project, [&] { return run.step(); }, r, &error, answering(run)),
                 error))
        return false;
    if (!run.step())
        return false;
    const QList<CodeFilter> filters{
        {form::text("Osakond"), department, LookupName(departmentLookup(), department, kCodeListName)},
        {form::text("Projekt"), project, LookupName(projectLookup(), project, kCodeListName)}};
    run.dlg().report.AddHeader(IncomeStatementHeader({companyNameText(), m_frame.periodLine(), period.from, period.to}, filters));
    if (!run.step())
        return false;
    run.dlg().report.AddText(IncomeStatementBody(r));
    return run.step();
}

// ---- TBalanceReport ---------------------------------------------------------

TBalanceReport::TBalanceReport(QWidget *parent)
    : ReportPanel(ReportSlot::TBalance, QStringLiteral("topic://Lodrek/app/Kaibeandmik$et-ee"), parent),
      m_accountList(*new xPopUpTable(this))
{
    // Every account, sum accounts included, read once: the filter is a code
    // prefix, so a sum account's code takes its whole branch.
    m_accountList.AddIndex();
    m_accountList.AddColumn(form::text("Konto"), 70);
    m_accountList.AddColumn(form::text("Nimetus"), 200);
    m_accountList.displayColumn = 1;
    m_accountList.secondColumn = 2;
    m_accountList.dropWidth = 270;
    {
        const BusyRun busy;
        QList<QVariantList> rows;
        QString error;
        if (!readSelectRows(companyDb(),
                            sql::Select({col::ACCOUNT, col::ACCOUNT, col::NAME}).from(col::ACCOUNTS).orderBy({col::ACCOUNT}), 3,
                            rows, &error))
            ShowDbError(error);
        else
            m_accountList.SetRows(rows);
    }
    accountEdit.SetList(m_accountList);
    clientEdit.SetList(clientLookup());
    departmentEdit.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());

    for (xCombo *f : {&accountEdit, &clientEdit, &departmentEdit, &projectEdit}) {
        m_frame.addLocked(*f);
        m_frame.addCleared(*f);
    }
    // The account field takes any prefix; the other codes must be listed.
    for (xCombo *f : {&clientEdit, &departmentEdit, &projectEdit})
        m_frame.addChecked(*f);
    m_frame.addLocked(specifySwitch);
    m_frame.addLocked(selectBtn);

    m_frame.settings()
        .addDate(dateFromEdit)
        .addDate(dateToEdit)
        .addText(accountEdit)
        .addCode(clientEdit)
        .addCode(departmentEdit)
        .addCode(projectEdit)
        .addInt([this] { return specifySwitch.GetData().toInt(); },
                [this](int v) {
                    m_specify = v >= 0 && v <= 5 ? v : 0;
                    specifySwitch.SetData(m_specify);
                })
        .addFlag(noCEntriesEdit);
    m_frame.WhenClear = [this] {
        m_specify = 0;
        specifySwitch.SetData(0);
        noCEntriesEdit.setChecked(false);
    };
    m_frame.setProgressTotal(3);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    specifySwitch.SetData(0);
    m_frame.Start();
}

TBalanceReport::~TBalanceReport() = default;

TrialBalanceOptions TBalanceReport::Options() const
{
    TrialBalanceOptions o;
    o.from = m_frame.dateFrom();
    o.to = m_frame.dateTo();
    o.account = accountEdit.GetText().trimmed();
    o.client = fieldCode(clientEdit);
    o.department = fieldCode(departmentEdit);
    o.project = fieldCode(projectEdit);
    o.noClosingEntries = noCEntriesEdit.isChecked();
    const int s = specifySwitch.GetData().toInt();
    o.specify = s >= 0 && s <= 5 ? TbSpecify(s) : TbSpecify::None;
    return o;
}

bool TBalanceReport::Build(ReportRun &run)
{
    const TrialBalanceOptions o = Options();
    m_specify = int(o.specify);
    const ClientName clientName = [](const QString &code) { return LookupName(clientLookup(), code, kClientName); };
    // Its slices are read a step each, once the window shows in the window's
    // steps beside their layout's half: slices of half the rows.
    auto reading = std::make_unique<TrialBalanceReading>(companyDb(), o, EntrySlicing{{}, kLedgerSliceRows / 2}, clientName);
    QString error;
    if (!settled(reading->begin(&error), error))
        return false;
    if (!run.step())
        return false;
    const QList<CodeFilter> filters{
        {form::text("Konto"), o.account, LookupName(m_accountList, o.account, kCodeListName)},
        {form::text("Osakond"), o.department, LookupName(departmentLookup(), o.department, kCodeListName)},
        {form::text("Projekt"), o.project, LookupName(projectLookup(), o.project, kCodeListName)},
        {form::text("Klient"), o.client, LookupName(clientLookup(), o.client, kClientName)}};
    // The heading's columns and the body's as one, stated before the sums are read.
    const QString columns = TrialBalanceColumns(reading->data());
    run.dlg().report.AddHeader(
        TrialBalanceHeader({companyNameText(), m_frame.periodLine(), o.from, o.to}, filters, o.specify, columns));
    if (!run.step())
        return false;
    // The first lines now, read slice by slice, the window answering between
    // two; the rest in parts as the window shows them.
    QList<TbLine> lines;
    while (lines.isEmpty() && !reading->atEnd()) {
        if (!settled(reading->next(lines, kTbPartLines, kTbPartSums, &error), error) || run.canceled())
            return false;
    }
    QString body = TrialBalanceBodyStart(columns);
    AppendTrialBalanceRows(lines, body);
    if (reading->atEnd())
        body += TrialBalanceBodyEnd(reading->totals());
    Report &report = run.dlg().report;
    report.AddText(body);
    if (!reading->atEnd())
        report.setBodySource(std::make_unique<TrialBalanceParts>(std::move(reading)));
    return run.step();
}

// ---- the reports column -----------------------------------------------------

void registerStatementButtons()
{
    setColumnHandler(ColumnButton::TBalanceReport, [](ColumnRun &run) {
        TBalanceReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::BalanceReport, [](ColumnRun &run) {
        BalanceReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::ProfitReport, [](ColumnRun &run) {
        ProfitReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::CashFlowReport, [](ColumnRun &run) {
        CashFlowReport panel;
        run.runPanel(panel);
    });
}
