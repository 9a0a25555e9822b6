/*
 * Paints the pages a report has already made, either into a PDF file or on a printer. Both
 * functions ask the report for pages 1 to pagesMade(), so pages not made before the call are left
 * out. The PDF takes report dots one to one; the printer scales them.
 */
#include "reports/engine/reportoutput.h"

#include "reports/engine/report.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {
constexpr int kDotsPerInch = 600;
}

bool writeReportPdf(const Report &report, const QString &path)
{
    {
        // QPdfWriter opens the file only when painting begins; fail early on a
        // path that cannot be written rather than leave a half file.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(kDotsPerInch);
    writer.setCreator(QStringLiteral("Lodrek"));
    // One dot is 72/600 of a point.
    const QSizeF points(report.pageWidth() * 72.0 / kDotsPerInch, report.pageHeight() * 72.0 / kDotsPerInch);
    // ExactMatch keeps the report's own size instead of snapping to a near standard one.
    const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int n = 1; n <= report.pagesMade(); ++n) {
        // begin() has already opened page 1.
        if (n > 1 && !writer.newPage())
            return false;
        report.paintPage(painter, n);
    }
    return painter.end();
}

bool printReport(const Report &report, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const qreal sx = printer.logicalDpiX() / qreal(kDotsPerInch);
    const qreal sy = printer.logicalDpiY() / qreal(kDotsPerInch);
    for (int n = 1; n <= report.pagesMade(); ++n) {
        if (n > 1 && !printer.newPage())
            return false;
        painter.save();
        // Scaling first makes the shift count in report dots: at 300 dpi, x = 765 lands at (765 -
        // 165) * 0.5 = 300.
        painter.scale(sx, sy);
        painter.translate(-165, -94);
        report.paintPage(painter, n);
        painter.restore();
    }
    return painter.end();
}
