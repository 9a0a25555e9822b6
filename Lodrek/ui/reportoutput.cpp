#include "ui/reportoutput.h"

#include "ui/report.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kDotsPerInch = 600;

// The PDF engine compresses every page through two buffers of ten megabytes
// that it allocates and frees again for the page. With glibc's sliding
// thresholds each of them went back to the system and was mapped anew, page
// after page: some two fifths of the time a long PDF took. Buffers of that
// size are kept in the heap instead, once for the program's run.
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

// Paints every page into writer's painter; false on a failure.
bool paintPdf(Report &report, QIODevice &device)
{
    QPdfWriter writer(&device);
    writer.setResolution(kDotsPerInch);
    writer.setCreator(QStringLiteral("Lodrek"));
    // One dot is 72/600 of a point.
    const QSizeF points(report.pageWidth() * 72.0 / kDotsPerInch, report.pageHeight() * 72.0 / kDotsPerInch);
    const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    bool ok = true;
    for (int n = 1; n <= report.pageCount() && ok; ++n) {
        if (n > 1)
            ok = writer.newPage();
        if (ok)
            report.paintPage(painter, n);
    }
    return painter.end() && ok;
}

} // namespace

bool writeReportPdf(Report &report, const QString &path)
{
    if (!report.finishLayout())
        return false;
    keepPageBuffersInTheHeap();
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        // Not a file (a device, a pipe): written in place, as it cannot be
        // replaced. The writer is given the open device, so that a failing
        // write is seen on it: the PDF engine itself ignores it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const bool ok = paintPdf(report, file) && file.flush() && file.error() == QFileDevice::NoError;
        file.close();
        return ok && file.error() == QFileDevice::NoError;
    }
    // Written beside the file and put in its place only when whole: a failure
    // leaves no half-written PDF and keeps an earlier one of that name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!paintPdf(report, file) || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
