#include "ledgers/dialogs/clientledgerpanel.h"

#include "data/globals.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

#include <QHeaderView>
#include <memory>

namespace {

// A variant kept in the settings is a grid row; anything else is the first.
int validVariant(int row) { return row >= 0 && row <= 2 ? row : 0; }

// The rest of the body, read and made while the report window shows its
// first pages: each call the text of the next clients of about a part's
// lines, or the read of the next slice of clients.
class ClientLedgerBody : public Report::BodySource {
public:
    ClientLedgerBody(std::unique_ptr<ClientLedger> ledger, const LedgerNames &names) : m_ledger(std::move(ledger)), m_names(names)
    {}

    bool more(QString &body) override
    {
        QList<ClientLedgerSection> sections;
        if (!m_ledger->Next(sections, kLedgerPartRows))
            return false;
        ClientLedger::AppendRows(sections, m_names, body);
        if (m_ledger->atEnd())
            body += m_ledger->BodyEnd();
        return true;
    }
    bool atEnd() const override { return m_ledger->atEnd(); }
    QString error() const override { return m_ledger->error(); }

private:
    std::unique_ptr<ClientLedger> m_ledger;
    LedgerNames m_names;
};

} // namespace

ClientLedgerReport::ClientLedgerReport(const QString &mode)
    : ReportPanel(mode == u"B" ? 18 : 19, QStringLiteral("topic://Lodrek/app/Arvetereskontro$et-ee")), m_mode(mode)
{
    clientEdit.SetList(clientLookup());
    accountEdit.SetList(accountLookup());

    gridCtrl.Editing(false).Sorting(false);
    gridCtrl.AddIndex(QStringLiteral("INDEX"));
    gridCtrl.AddColumn(QStringLiteral("REPORT"), QStringLiteral("Report"));
    gridCtrl.horizontalHeader()->hide();
    gridCtrl.Add({1, form::text("Tasumata arved")});
    gridCtrl.Add({2, form::text("Arved ja tasumised")});
    gridCtrl.Add({3, form::text("Arved tasumistähtaeg")});

    m_frame.settings()
        .addDate(dateFromEdit)
        .addDate(dateToEdit)
        .addCode(clientEdit)
        .addDate(dueDateEdit)
        .addCode(accountEdit)
        .addInt([this] { return validVariant(gridCtrl.GetCursor()); }, [this](int v) { m_reportType = validVariant(v); });
    for (xCombo *code : {&clientEdit, &accountEdit}) {
        m_frame.addChecked(*code);
        m_frame.addCleared(*code);
    }
    m_frame.addChecked(dueDateEdit);
    m_frame.addLocked(dueDateEdit);
    m_frame.addLocked(accountEdit);
    m_frame.addLocked(clientEdit);
    m_frame.addLocked(gridCtrl);
    m_frame.setEmptyEndRefused();
    m_frame.setProgressTotal(6);
    m_frame.WhenClear = [this] {
        dueDateEdit.SetData(QVariant());
        gridCtrl.SetCursor(0);
        m_reportType = 0;
    };
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
    gridCtrl.SetCursor(m_reportType);
    gridCtrl.scrollTo(gridCtrl.CellIndex(m_reportType, 1));
}

ClientLedgerReport::~ClientLedgerReport() = default;

ClientLedgerInputs ClientLedgerReport::inputs() const
{
    return {m_mode, m_frame.dateFrom(), m_frame.dateTo(), fieldCode(clientEdit), fieldCode(accountEdit), lookupLedgerNames()};
}

bool ClientLedgerReport::Build(ReportRun &run)
{
    const ClientLedgerInputs in = inputs();
    auto ledger = std::make_unique<ClientLedger>(companyDb());
    // The grid is locked during the run: the variant read is the one listed.
    const int row = gridCtrl.GetCursor();
    const bool chosen = row >= 0 && row <= 2;
    if (!ledger->Begin(in, chosen ? ClientLedgerVariant(row) : ClientLedgerVariant::All))
        return FailRun(ledger->error());
    if (!run.step())
        return false;
    if (!chosen) {
        PromptOK(form::text("Reportit pole valitud"));
        return false;
    }
    m_reportType = row;
    const auto variant = ClientLedgerVariant(row);
    const QDate due = FieldDate(&dueDateEdit);
    Report &report = run.dlg().report;
    report.AddHeader(ClientLedger::Header(in, variant, m_frame.periodLine(), due));
    if (!run.step())
        return false;
    // The first clients now, read slice by slice until they fill a part, or
    // a slice adds none to those there, or they are all read listing none
    // (the window answering between two slices, a cancel stopping the
    // reading); the rest while the report window shows the first pages,
    // page 1 as far as it has come should the rest bring nothing at first.
    ledger->List(variant, SqlDateText(due));
    if (!run.step())
        return false;
    QList<ClientLedgerSection> sections, part;
    for (qsizetype lines = 0; lines < kLedgerPartRows && !ledger->atEnd();) {
        if (!ledger->Next(part, kLedgerPartRows - lines))
            return FailRun(ledger->error());
        if (part.isEmpty() && (lines > 0 || ledger->firstClientsRead()))
            break;
        for (const ClientLedgerSection &s : std::as_const(part))
            lines += s.lines.size() + 1;
        sections += part;
        if (run.canceled())
            return false;
    }
    if (!run.step())
        return false;
    QString body;
    ClientLedger::AppendRows(sections, in.names, body);
    if (ledger->atEnd())
        body += ledger->BodyEnd();
    report.AddText(body);
    if (!run.step())
        return false;
    if (!ledger->atEnd())
        report.setBodySource(std::make_unique<ClientLedgerBody>(std::move(ledger), in.names));
    return run.step();
}
