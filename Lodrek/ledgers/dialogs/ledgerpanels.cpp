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

#include <memory>

namespace {

// The rows a figure prints.
qsizetype rowsOf(const LedgerAccount &a) { return a.postings.size() + 4; }
qsizetype rowsOf(const DayBookDocument &d) { return d.lines.size() + 2; }

// The rest of a ledger's body, read and printed while the report window
// shows its first pages: read in parts of the book's kRestRows rows (a long
// account or document in pieces of no more), printed in parts of
// kLedgerPartRows, each call a bounded piece of work: a part read may bring
// nothing to print yet (the general ledger hands out the accounts of its
// rest once it is read), and the call then appends nothing.
template <class Book, class Figures>
class LedgerBody : public Report::BodySource {
public:
    LedgerBody(std::unique_ptr<Book> book, const LedgerNames &names) : m_book(std::move(book)), m_names(names) {}

    // The next part printed; the body's end after the last.
    bool more(QString &body) override
    {
        if (m_printed >= m_figures.size()) {
            m_printed = 0;
            if (!m_book->Next(m_figures, Book::kRestRows))
                return false;
        }
        qsizetype n = 0, rows = 0;
        while (m_printed + n < m_figures.size() && rows < kLedgerPartRows)
            rows += rowsOf(m_figures.at(m_printed + n++));
        Book::AppendRows(m_figures.mid(m_printed, n), m_names, body);
        // The figures printed go as they are printed: a long ledger's freed
        // all at once would take a long step of the window.
        for (const qsizetype end = m_printed + n; m_printed < end; ++m_printed)
            m_figures[m_printed] = typename Figures::value_type();
        if (atEnd()) {
            m_figures.clear();
            body += Book::BodyEnd();
        }
        return true;
    }
    bool atEnd() const override { return m_printed >= m_figures.size() && m_book->atEnd(); }
    QString error() const override { return m_book->error(); }

private:
    std::unique_ptr<Book> m_book;
    LedgerNames m_names;
    Figures m_figures; // read, printed up to m_printed
    qsizetype m_printed = 0;
};

// The rest of the cash book, read and printed while the report window shows
// its first pages: each call the documents of a slice of the date index.
class CashBookBody : public Report::BodySource {
public:
    CashBookBody(std::unique_ptr<CashBook> book, const LedgerNames &names) : m_book(std::move(book)), m_names(names) {}

    bool more(QString &body) override
    {
        QList<CashBookLine> lines;
        if (!m_book->Next(lines, CashBook::kRestRows))
            return false;
        CashBook::AppendRows(lines, m_names, body);
        if (m_book->atEnd())
            body += CashBook::BodyEnd(m_book->figures());
        return true;
    }
    bool atEnd() const override { return m_book->atEnd(); }
    QString error() const override { return m_book->error(); }

private:
    std::unique_ptr<CashBook> m_book;
    LedgerNames m_names;
};

// The first part, read while the progress window shows: the general ledger's
// sorts the rows of a long first account in slices, and the window answers
// between two.
bool readFirstPart(GeneralLedger &book, QList<LedgerAccount> &figures, ReportRun &run)
{
    return book.Next(figures, kLedgerPartRows, [&run] { return !run.canceled(); });
}
bool readFirstPart(DayBook &book, QList<DayBookDocument> &figures, ReportRun &) { return book.Next(figures, kLedgerPartRows); }

// The run of the general ledger and the day book: what every part needs (two
// progress steps), the first part's figures (one), the header (one), the
// first part printed (one). The rest is read and printed while the report
// window shows the first pages; a failure there shows the error in place of
// the report.
template <class Book, class Figures>
bool buildLedger(ReportRun &run, const LedgerInputs &in, const QString &periodLine)
{
    auto book = std::make_unique<Book>(companyDb());
    Figures figures;
    // Between the slices of what every part needs the window answers, and
    // a cancel stops the reading.
    if (!book->Begin(
            in, [&run] { return run.step(); }, [&run] { return !run.canceled(); })
        || !readFirstPart(*book, figures, run))
        return FailRun(book->error());
    if (!run.step())
        return false;
    Report &report = run.dlg().report;
    if (!run.step())
        return false;
    // A book that knows its columns' widest texts states them in the
    // heading's table and the body's alike.
    QString body;
    if constexpr (requires(const Book &b) { b.columns(); }) {
        report.AddHeader(Book::Header(periodLine, in, book->columns()));
        body = Book::BodyStart(book->columns());
    } else {
        report.AddHeader(Book::Header(periodLine, in));
        body = Book::BodyStart();
    }
    if (!run.step())
        return false;
    Book::AppendRows(figures, in.names, body);
    if (book->atEnd())
        body += Book::BodyEnd();
    report.AddText(body);
    if (!book->atEnd())
        report.setBodySource(std::make_unique<LedgerBody<Book, Figures>>(std::move(book), in.names));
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
    auto book = std::make_unique<CashBook>(companyDb());
    // Between the slices of the balance before the period the window
    // answers, and a cancel stops the reading; the first part is read in
    // slices too, until it has lines for the first pages.
    QList<CashBookLine> lines, part;
    if (!book->Begin(
            m_frame.dateFrom(), m_frame.dateTo(), account, [&run] { return run.step(); }, [&run] { return !run.canceled(); }))
        return FailRun(book->error());
    while (lines.size() < kLedgerPartRows && !book->atEnd()) {
        if (!book->Next(part, CashBook::kRestRows))
            return FailRun(book->error());
        lines += part;
        if (run.canceled())
            return false;
    }
    const LedgerNames names = lookupLedgerNames();
    Report &report = run.dlg().report;
    report.AddHeader(CashBook::Header(m_frame.periodLine(), account, names));
    QString body = CashBook::BodyStart(book->figures().opening);
    CashBook::AppendRows(lines, names, body);
    if (book->atEnd())
        body += CashBook::BodyEnd(book->figures());
    report.AddText(body);
    if (!book->atEnd())
        report.setBodySource(std::make_unique<CashBookBody>(std::move(book), names));
    return run.step();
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
