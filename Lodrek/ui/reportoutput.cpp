#include "ui/reportoutput.h"

#include "data/savefile.h"
#include "ui/report.h"
#include "ui/reportpdf.h"

#include <QPainter>
#include <QPrinter>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kDotsPerInch = 600;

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

// Writes every page as PDF to device; false on a failure.
bool paintPdf(Report &report, QIODevice &device)
{
    ReportPdfWriter pdf(&device, QSize(report.pageWidth(), report.pageHeight()));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    // The text goes to the PDF as the layout placed it, without shaping.
    const qtf::TextDrawer drawText = [&pdf](QPainter &p, const QPointF &at, QStringView text, const QFont &font,
                                            const QColor &ink) { return pdf.drawText(p, at, text, font, ink); };
    bool ok = true;
    for (int n = 1; n <= report.pageCount() && ok; ++n) {
        if (n > 1)
            ok = pdf.newPage();
        if (ok)
            report.paintPage(painter, n, drawText);
    }
    ok = painter.end() && ok;
    return pdf.finish() && ok;
}

} // namespace

bool writeReportPdf(Report &report, const QString &path, QString *failure)
{
    if (!report.finishLayout())
        return false;
    // Written beside the file and put in its place only when whole: a failure
    // leaves no half-written PDF and keeps an earlier one of that name. The
    // writer is given the file, so that a failing write is seen on it.
    FileReplacement file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && paintPdf(report, file) && file.commit();
    if (!ok && failure)
        *failure = file.failure();
    return ok;
}

bool printReport(Report &report, QPrinter &printer)
{
    if (!report.finishLayout())
        return false;
    keepPageBuffersInTheHeap();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const qreal sx = printer.logicalDpiX() / qreal(kDotsPerInch);
    const qreal sy = printer.logicalDpiY() / qreal(kDotsPerInch);
    for (int n = 1; n <= report.pageCount(); ++n) {
        if (n > 1 && !printer.newPage())
            return false;
        painter.save();
        painter.scale(sx, sy);
        painter.translate(-165, -94);
        report.paintPage(painter, n);
        painter.restore();
    }
    return painter.end();
}
