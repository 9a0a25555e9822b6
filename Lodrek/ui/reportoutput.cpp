#include "ui/reportoutput.h"

#include "ui/report.h"

#include <QFile>
#include <QFileInfo>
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
    // The writer is given the open file, so that a path that cannot be
    // written fails before anything is drawn, and a write that fails midway
    // (a full disk) is seen on the file: the PDF engine itself ignores it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kDotsPerInch);
        writer.setCreator(QStringLiteral("Lodrek"));
        // One dot is 72/600 of a point.
        const QSizeF points(report.pageWidth() * 72.0 / kDotsPerInch, report.pageHeight() * 72.0 / kDotsPerInch);
        const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (painter.begin(&writer)) {
            ok = true;
            for (int n = 1; n <= report.pagesMade() && ok; ++n) {
                if (n > 1)
                    ok = writer.newPage();
                if (ok)
                    report.paintPage(painter, n);
            }
            ok = painter.end() && ok;
        }
    }
    ok = ok && file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok && QFileInfo(path).isFile())
        file.remove(); // no half-written PDF left behind
    return ok;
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
        painter.scale(sx, sy);
        painter.translate(-165, -94);
        report.paintPage(painter, n);
        painter.restore();
    }
    return painter.end();
}
