#include "ui/reportoutput.h"

#include "data/savefile.h"
#include "ui/report.h"
#include "pdf/reportpdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kDotsPerInch = 600;

// Where a printed page is drawn, from the corner of the printable area.
constexpr QPointF kPrintedPageAt(-165, -94);

// The paper printer prints on and the place of a page on it, in dots, as
// Qt's printer has them: the paper in whole points, in the orientation set;
// the printable area's corner in the printer's pixels.
PdfSheet printerSheet(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QSize paperPoints = layout.fullRectPoints().size();
    const QPoint printable = layout.paintRectPixels(printer.resolution()).topLeft();
    const double dotsPerPoint = kDotsPerInch / 72.0;
    return {QSize(qRound(paperPoints.width() * dotsPerPoint), qRound(paperPoints.height() * dotsPerPoint)),
            QPointF(printable) * (double(kDotsPerInch) / printer.resolution()) + kPrintedPageAt};
}

// Qt's PDF engine (under the printer) compresses every page through two
// buffers of ten megabytes that it allocates and frees again for the page.
// With glibc's sliding thresholds each of them went back to the system and
// was mapped anew, page after page: some two fifths of the time a long
// document took. Buffers of that size are kept in the heap instead, once for
// the program's run.
void keepPageBuffersInTheHeap()
{
#ifdef __GLIBC__
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

} // namespace

// ---- ReportOutput -----------------------------------------------------------

ReportOutput::ReportOutput(Report &report) : m_report(report) { m_report.holdLayout(true); }

ReportOutput::~ReportOutput() { m_report.holdLayout(false); }

int ReportOutput::pages() const { return m_report.isLaidOut() ? m_report.pageCount() : m_report.pagesMade(); }

bool ReportOutput::end(State state)
{
    if (state == State::Failed || state == State::Cancelled)
        abandon(state == State::Cancelled);
    m_state = state;
    return false;
}

void ReportOutput::cancel()
{
    if (m_state != State::Written && m_state != State::Failed && m_state != State::Cancelled)
        end(State::Cancelled);
}

bool ReportOutput::step()
{
    switch (m_state) {
    case State::LayingOut:
        if (!m_report.isRendered() || m_report.isFailed() || m_report.isCancelled())
            return end(State::Failed);
        if (!m_report.isLaidOut()) {
            m_report.stepLayout();
            // Opened in the next step, once the last page is found.
            return !(m_report.isFailed() || m_report.isCancelled()) || end(State::Failed);
        }
        if (!begin())
            return end(State::Failed);
        m_state = State::Painting;
        [[fallthrough]];
    case State::Painting: {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Report::kPagesPerStep && m_painted < m_report.pageCount(); ++i) {
            if (i > 0 && clock.elapsed() >= Report::kStepMillis)
                break;
            if (!paintPage(m_painted + 1))
                return end(State::Failed);
            ++m_painted;
        }
        if (m_painted == m_report.pageCount())
            m_state = State::Ending; // the document ended in a step of its own
        return true;
    }
    case State::Ending:
        if (!finish())
            return end(State::Failed);
        m_state = State::Keeping; // the file synced and put in place in a step of its own
        return true;
    case State::Keeping:
        return end(keep() ? State::Written : State::Failed);
    case State::Written:
    case State::Failed:
    case State::Cancelled:
        break;
    }
    return false;
}

// ---- PdfOutput --------------------------------------------------------------

PdfOutput::PdfOutput(Report &report, const QString &path, std::optional<PdfSheet> sheet)
    : ReportOutput(report), m_path(path), m_sheet(std::move(sheet)), m_file(std::make_unique<FileReplacement>(path))
{}

PdfOutput::~PdfOutput()
{
    // The painter ends before its device goes.
    if (m_painter.isActive())
        m_painter.end();
}

QString PdfOutput::destination() const { return QDir::toNativeSeparators(m_path); }

QString PdfOutput::failure() const { return m_file->failure(); }

bool PdfOutput::begin()
{
    // Written beside the file and put in its place only when whole. The
    // writer is given the file, so that a failing write is seen on it.
    if (!m_file->open(QIODevice::WriteOnly))
        return false;
    const QSize paper = m_sheet ? m_sheet->paper : QSize(m_report.pageWidth(), m_report.pageHeight());
    m_pdf = std::make_unique<ReportPdfWriter>(m_file.get(), paper);
    if (!m_painter.begin(m_pdf.get()))
        return false;
    if (m_sheet && !m_sheet->pageAt.isNull())
        m_painter.translate(m_sheet->pageAt); // kept for every page: each is painted within a save and restore
    // The text goes to the PDF as the layout placed it, without shaping.
    ReportPdfWriter *pdf = m_pdf.get();
    m_drawText = [pdf](QPainter &p, const QPointF &at, QStringView text, const QFont &font, const QColor &ink) {
        return pdf->drawText(p, at, text, font, ink);
    };
    return true;
}

bool PdfOutput::paintPage(int n)
{
    if (n > 1 && !m_pdf->newPage())
        return false;
    m_report.paintPage(m_painter, n, m_drawText);
    return true;
}

bool PdfOutput::finish()
{
    bool ok = m_painter.end();
    return m_pdf->finish() && ok;
}

bool PdfOutput::keep() { return m_file->commit(); }

void PdfOutput::abandon(bool)
{
    if (m_painter.isActive())
        m_painter.end();
    m_file->cancel();
}

// ---- PrintOutput ------------------------------------------------------------

PrintOutput::PrintOutput(Report &report, QPrinter &printer) : ReportOutput(report), m_printer(printer) {}

PrintOutput::~PrintOutput()
{
    if (m_painter.isActive())
        m_painter.end();
}

QString PrintOutput::destination() const { return m_printer.printerName(); }

bool PrintOutput::begin()
{
    keepPageBuffersInTheHeap();
    return m_painter.begin(&m_printer);
}

bool PrintOutput::paintPage(int n)
{
    if (n > 1 && !m_printer.newPage())
        return false;
    m_painter.save();
    m_painter.scale(m_printer.logicalDpiX() / qreal(kDotsPerInch), m_printer.logicalDpiY() / qreal(kDotsPerInch));
    m_painter.translate(kPrintedPageAt);
    m_report.paintPage(m_painter, n);
    m_painter.restore();
    return true;
}

bool PrintOutput::finish() { return m_painter.end(); }

bool PrintOutput::keep() { return true; }

void PrintOutput::abandon(bool cancelled)
{
    // Where the system can take a job back, it does; ending the painter then
    // sends nothing.
    if (cancelled && m_painter.isActive())
        m_printer.abort();
    if (m_painter.isActive())
        m_painter.end();
}

std::unique_ptr<ReportOutput> printOutput(Report &report, QPrinter &printer)
{
    // Qt's printer writes a file through a handle of its own and does not
    // report a write that failed.
    const QString file = printer.outputFileName();
    if (!file.isEmpty())
        return std::make_unique<PdfOutput>(report, file, printerSheet(printer));
    return std::make_unique<PrintOutput>(report, printer);
}

// ---- at once ----------------------------------------------------------------

bool writeReportPdf(Report &report, const QString &path, QString *failure)
{
    PdfOutput pdf(report, path);
    while (pdf.step()) {}
    if (!pdf.isWritten() && failure)
        *failure = pdf.failure();
    return pdf.isWritten();
}

bool printReport(Report &report, QPrinter &printer)
{
    const std::unique_ptr<ReportOutput> print = printOutput(report, printer);
    while (print->step()) {}
    return print->isWritten();
}
