#pragma once

#include "ui/panel.h"
#include "ui/report.h"
#include "ui/reportdlg.h"
#include "ui/reportoutput.h"
#include "pdf/reportpdf.h"
#include "support/pdftools.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextItem>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

// Calls act with the report window once a run shows it on top, asked every
// millisecond until then. The asking ends with act, or with the returned
// timer, which the test keeps while the run lasts.
[[nodiscard]] inline std::unique_ptr<QTimer> whenTheReportShows(std::function<void(ReportDlg &)> act)
{
    auto poll = std::make_unique<QTimer>();
    QTimer *timer = poll.get();
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
        auto *dlg = qobject_cast<ReportDlg *>(currentPanel());
        if (!dlg)
            return;
        timer->stop();
        act(*dlg);
    });
    timer->start();
    return poll;
}

// Lets the event loop run a report's layout in steps until state() holds
// (laid out, failed): waits for the state however long the steps take on a
// busy machine, and gives up at once when the steps stopped short of it.
inline bool steppedUntil(Report &r, const std::function<bool()> &state)
{
    while (!state() && r.isLayingOut())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return state();
}
inline bool laidOutInSteps(Report &r)
{
    return steppedUntil(r, [&r] { return r.isLaidOut(); });
}

// A body that fills exactly `pages` A4 pages without a header: rows of a
// borderless table, each row one line of size-2 text.
inline QString rowsBody(int rows)
{
    QString body = QStringLiteral("[2 {{1:1~ ");
    for (int i = 0; i < rows; ++i)
        body += QStringLiteral("Rida %1:: [> %2,00]").arg(i + 1).arg(i) + (i + 1 < rows ? QStringLiteral(":: ") : QString());
    body += QStringLiteral("}}]");
    return body;
}

// What a page draws, in the order drawn: each piece of text with the start
// of its baseline and each filled rectangle, in whole dots. Two pages that
// give the same list break at the same places and hold the same text.
class PageRecorder : public QPaintDevice {
public:
    PageRecorder(int width, int height) : m_width(width), m_height(height), m_engine(std::make_unique<Engine>()) {}
    ~PageRecorder() override = default;
    QPaintEngine *paintEngine() const override { return m_engine.get(); }
    const QStringList &items() const { return m_engine->items; }
    // Each piece of text drawn with the pixel size of its font, in the order drawn.
    const QList<QPair<QString, int>> &textSizes() const { return m_engine->sizes; }
    const QList<QPointF> &textPlaces() const { return m_engine->places; }

protected:
    int metric(PaintDeviceMetric m) const override { return ReportPdfWriter::pageMetric(m, QSize(m_width, m_height)); }

private:
    struct Engine : QPaintEngine {
        QStringList items;
        QList<QPair<QString, int>> sizes;
        QList<QPointF> places; // the start of each piece's baseline
        QTransform transform;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState &changed) override
        {
            if (changed.state() & DirtyTransform)
                transform = changed.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QPointF at = transform.map(p);
            items << QStringLiteral("%1,%2 %3").arg(qRound(at.x())).arg(qRound(at.y())).arg(item.text());
            sizes << qMakePair(item.text(), item.font().pixelSize());
            places << at;
        }
        void drawRects(const QRectF *rects, int count) override
        {
            for (int i = 0; i < count; ++i) {
                const QRect r = transform.mapRect(rects[i]).toRect();
                items << QStringLiteral("rect %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            }
        }
        void drawPath(const QPainterPath &path) override
        {
            const QRect r = transform.map(path).boundingRect().toRect();
            items << QStringLiteral("path %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
        {
            const QRect r = transform.map(QPolygonF(QList<QPointF>(points, points + count))).boundingRect().toRect();
            items << QStringLiteral("polygon %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        void drawRects(const QRect *rects, int count) override
        {
            for (int i = 0; i < count; ++i) {
                const QRectF r(rects[i]);
                drawRects(&r, 1);
            }
        }
    };
    int m_width, m_height;
    std::unique_ptr<Engine> m_engine;
};

// A piece of text drawn or a word of a PDF: where its line is and its size
// (a pixel size drawn, a word's height).
struct SizedText {
    QString text;
    double x = 0, y = 0, size = 0;
};

// The pieces of text page n of the report draws, trimmed, each with the start
// of its baseline and its pixel size.
inline QList<SizedText> pageTexts(Report &report, int n)
{
    PageRecorder page(report.pageWidth(), report.pageHeight());
    {
        QPainter painter(&page);
        report.paintPage(painter, n);
    }
    QList<SizedText> out;
    for (int i = 0; i < page.textSizes().size(); ++i)
        out << SizedText{page.textSizes()[i].first.trimmed(), page.textPlaces()[i].x(), page.textPlaces()[i].y(),
                         double(page.textSizes()[i].second)};
    return out;
}

// The words of a PDF, each with the bottom of its line and its height.
inline QList<SizedText> pdfSizedWords(const QString &path)
{
    QList<SizedText> out;
    for (const PdfWord &w : pdfWords(path))
        out << SizedText{w.text, w.left, w.bottom, w.bottom - w.top};
    return out;
}

// The least ratio of the size of each of `figures` among texts to the size
// of the other text nearest it on its line that is in its table's own size
// (isOwn); found counts the figures. 0 when a figure has no such text.
inline double smallestRatio(const QList<SizedText> &texts, const QStringList &figures,
                            const std::function<bool(const QString &)> &isOwn, int &found)
{
    double least = 0;
    found = 0;
    auto distance = [](const SizedText &a, const SizedText &b) { return std::abs(a.y - b.y) + 0.001 * std::abs(a.x - b.x); };
    for (const SizedText &f : texts) {
        if (!figures.contains(f.text))
            continue;
        const SizedText *near = nullptr;
        for (const SizedText &o : texts)
            if (&o != &f && isOwn(o.text) && (!near || distance(o, f) < distance(*near, f)))
                near = &o;
        if (!near)
            return 0;
        const double ratio = f.size / near->size;
        least = found++ == 0 ? ratio : std::min(least, ratio);
    }
    return least;
}

// How small a report sets its figures on page 1, on the screen and in the
// PDF written at pdfPath (see smallestRatio): against the word `own` its
// tables write in the size of their figures.
struct FigureSizes {
    double screen = 0, pdf = 0;
    int screenFigures = 0, pdfFigures = 0;
};
inline FigureSizes smallestFigureSizes(Report &report, const QStringList &figures, const QString &own, const QString &pdfPath)
{
    FigureSizes out;
    const auto isOwn = [&own](const QString &text) { return text == own; };
    out.screen = smallestRatio(pageTexts(report, 1), figures, isOwn, out.screenFigures);
    if (!pdfPath.isEmpty() && writeReportPdf(report, pdfPath))
        out.pdf = smallestRatio(pdfSizedWords(pdfPath), figures, isOwn, out.pdfFigures);
    return out;
}

// What page n of the report draws (see PageRecorder); with bodyOnly, only
// what its body draws (what comes after the header).
inline QStringList pageItems(Report &report, int n, bool bodyOnly = false)
{
    PageRecorder page(report.pageWidth(), report.pageHeight());
    {
        QPainter painter(&page);
        report.paintPage(painter, n);
    }
    if (!bodyOnly || report.header().isEmpty())
        return page.items();
    // The header draws as many items whatever the page count reads.
    PageRecorder header(report.pageWidth(), report.pageHeight());
    {
        const qtf::Document doc = qtf::parse(Report::expandPageFieldsText(report.header(), n, 1, report.date()));
        qtf::Layout layout(doc);
        QPainter painter(&header);
        layout.paint(painter, report.margin(), report.margin(), report.pageWidth() - 2 * report.margin());
    }
    return page.items().mid(header.items().size());
}

// What a streamed report's window showed when it opened, and its body once
// laid out whole.
struct ShownAtFirst {
    bool wholeAtFirst = true;    // the body was whole when the window showed
    bool pageOneAtFirst = false; // page 1 was on the screen and drew something
    bool laidOut = false;        // the layout in steps found the last page
    QString body;
};

// Runs a report panel's frame, watches its window as it shows, lays the
// report out to its end and closes it.
template <class Frame>
ShownAtFirst shownAtFirst(Frame &frame)
{
    ShownAtFirst out;
    const auto watch = whenTheReportShows([&](ReportDlg &dlg) {
        Report &r = dlg.report;
        out.wholeAtFirst = r.isBodyWhole();
        out.pageOneAtFirst = r.currentPage() == 1 && !pageItems(r, 1).isEmpty();
        out.laidOut = laidOutInSteps(r);
        out.body = r.body();
        dlg.ClosePanel();
    });
    frame.Run();
    return out;
}

// What a run showed whose books change under its report as its window shows
// page 1 while the rest of the body is still read.
struct ChangedUnderTheReport {
    bool changed = false; // change() said it made the change
    int windows = 0;
    bool pageOneAtFirst = false; // page 1 was there before the rest of the body
    bool pdfWritten = true;      // writeReportPdf said it wrote the file
    bool pdfThere = true;        // a file is at the PDF's path after the run
    bool failedShown = false;    // the window showed the failure and no page
    bool running = true;         // the frame's run still went on after Run()

    // A change that takes the report away: one window, page 1 shown first, no
    // PDF of a part, the failure shown in place of the pages, the run over.
    static ChangedUnderTheReport takenAway() { return {true, 1, true, false, false, true, false}; }
    bool operator==(const ChangedUnderTheReport &) const = default;
    friend void PrintTo(const ChangedUnderTheReport &r, std::ostream *os)
    {
        *os << "changed " << r.changed << ", windows " << r.windows << ", page 1 at first " << r.pageOneAtFirst
            << ", PDF written " << r.pdfWritten << ", PDF there " << r.pdfThere << ", failure shown " << r.failedShown
            << ", running " << r.running;
    }
};

// Runs a report panel's frame and makes change() when the report window
// shows; then writes the report's PDF, as a user would save it while the
// rest is read. A report that took the change in is closed here, so the run
// ends either way.
template <class Frame>
ChangedUnderTheReport changedUnderTheReport(Frame &frame, const std::function<bool()> &change)
{
    ChangedUnderTheReport out;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    const auto watch = whenTheReportShows([&](ReportDlg &dlg) {
        ++out.windows;
        out.pageOneAtFirst = !dlg.report.isBodyWhole() && !pageItems(dlg.report, 1).isEmpty();
        out.changed = change();
        if (out.changed) {
            out.pdfWritten = writeReportPdf(dlg.report, pdf);
            out.failedShown = dlg.report.isFailed() && pageItems(dlg.report, 1).isEmpty();
        }
        if (!dlg.report.isFailed())
            dlg.ClosePanel();
    });
    frame.Run(); // returns when the failure has closed the window
    out.pdfThere = QFile::exists(pdf);
    out.running = frame.isRunning();
    return out;
}
