#pragma once

#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QPicture>
#include <QRect>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

// The report page model and its on-screen view. A print routine gives it a
// page-header template (AddHeader) and a body (AddText), both QTF. The body
// is laid out on pages of pageWidth x pageHeight dots (600 per inch) with a
// margin on every side: read as a stream (one quick pass over the text, then
// each page's paragraphs and rows as the layout comes to them), measured
// page after page, which fixes where each page starts without painting, and
// the page count once the end is reached. Render does all of it at once;
// RenderInSteps lays out the first pages at once and the rest in steps of
// the event loop, so that page 1 shows while a long report is still being
// measured. The pages are the same either way.
//
// paintPage(n) lays out and paints page n alone: the header with its page
// fields filled in ("??P" page number, "??C" page count, "??D" today's date),
// then the body from the page's start. The printer and the PDF writer paint
// each page so, straight into their own painter; the screen keeps the last
// few pages it showed as recorded drawings, replayed at its scale.
//
// A long body can come in parts (setBodySource): the body is then read as an
// open qtf::Stream, each part as it comes, and laid out as far as it goes;
// the first pages show before the rest is made, the rest is fetched and laid
// out in steps of the event loop. A page shows once its end is found before
// the end of the text so far, and is then the page of the whole body; should
// a later part change what the earlier parts made (a table's format set in a
// later cell), the layout starts over and the pages shown are drawn again.
// Page 1 is fetched for while each part brings text: a part that brings none
// (its source read on and has nothing to print yet, as a ledger whose first
// clients are all settled) shows page 1 at once as far as the body has come,
// drawn again as the rest comes, the page of the whole body at its end.
//
// Data text put into the QTF must go through qtfEscape().
class Report : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The rest of a body still being made.
    class BodySource {
    public:
        virtual ~BodySource() = default;
        // Appends the next part to body; false on a failure (error()), when
        // what it appended must not be used.
        virtual bool more(QString &body) = 0;
        // Nothing more to append: the body is whole.
        virtual bool atEnd() const = 0;
        // The failure's text, a database error's text as the reads give it.
        virtual QString error() const = 0;
    };

    explicit Report(QWidget *parent = nullptr);
    ~Report() override;

    // "A4": 4960 x 7015 dots, "A4R": 7015 x 4960; anything else is ignored,
    // and so is every call once the report is rendered.
    // Call before the first AddHeader: the header is measured at the page width.
    void SetPaper(const QString &paper);
    // Appends to the page-header template and measures it for page 1.
    void AddHeader(const QString &qtf);
    // Appends to the body; ignored once the report is rendered.
    void AddText(const QString &qtf);
    // The rest of the body comes from source, after the text added so far.
    // Ignored once the report is rendered.
    void setBodySource(std::unique_ptr<BodySource> source);
    // Fetches what is still to come of the body now; false when that failed
    // (failed() was emitted) or the layout was cancelled before.
    bool finishBody();
    bool isBodyWhole() const { return m_bodyWhole; }
    // A part of the body failed: nothing of the report is shown, printed or
    // written, and failure() holds the error.
    bool isFailed() const { return m_failed; }
    const QString &failure() const { return m_failure; }
    // The template with its page fields filled in for page, parsed.
    qtf::Document ExpandPageFields(QStringView templ, int page) const;
    // Text form of the same: "??P", "??C", "??D" replaced, every other
    // character (also "??" before another letter) copied. A page count below
    // 0 is not known yet and shows as "…".
    static QString expandPageFieldsText(QStringView templ, int page, int pageCount, const QDate &date);
    // Lays the whole body out now: afterwards the page count is known. Goes
    // on from where RenderInSteps stands; nothing after a cancel.
    void Render();
    // Lays out the first pages now and the rest in steps of the event loop
    // (stepLayout); laidOut() is emitted when the last page is found. Only
    // the first Render or RenderInSteps starts a layout.
    void RenderInSteps();
    // One step of the layout: on for kStepMillis and kPagesPerStep pages at
    // most, the parts of a body still coming fetched and read among them:
    // the first in the step's first half, another only when one as long as
    // the last still ends in it.
    // The layout in steps runs it from a timer; whoever holds the layout
    // (holdLayout) runs it itself.
    void stepLayout();
    // While held, the layout goes on only through stepLayout and the calls
    // that lay out up to a page: the timer stands still (an output that lays
    // out the rest itself, so that an event-loop pass takes one step).
    void holdLayout(bool held);
    // Lays out on until page n is found; false when the body has no page n
    // (or the layout was cancelled before it came to it).
    bool layoutUntil(int n) { return layoutUntil(n, Fetch::ToThePage); }
    // Lays out the rest now; false when the layout was cancelled before it
    // was done: the pages are then never all known, and neither printing
    // nor the PDF writes any of them.
    bool finishLayout();
    // Stops the layout in steps where it stands (the window closes), and the
    // fetching of a body still coming; the pages found so far can still be
    // shown.
    void cancelLayout();
    // Every page is found and the page count known.
    bool isLaidOut() const { return m_laidOut; }
    // The layout goes on in steps of the event loop.
    bool isLayingOut() const { return m_steps.isActive(); }
    // The work of the layout so far, for tests: the body's table rows and
    // paragraphs laid out, those laid out again (by a layout begun anew too)
    // counted again; and the characters of the body read.
    qint64 rowsLaidOut() const;
    qint64 charactersRead() const;
    bool isCancelled() const { return m_cancelled; }

    // Page navigation, only on a rendered report and within its pages; a
    // page not yet laid out is laid out first.
    void SetPage(int n);
    void NextPage();
    void PrevPage();
    // Zoom steps of 10 %; zooming out stops where the page would vanish.
    void ZoomIn();
    void ZoomOut();
    void ZoomOff();
    // Lays the view out again after a change of size or zoom (scroll bars,
    // page rectangle).
    void Layout();

    // Draws page n (from 1) into painter, in dots: header, then body. Lays
    // the body out up to page n first when it is not yet; the page on the
    // screen before its end has come, as far as the body has come. drawText,
    // when given, takes the text (see qtf::TextDrawer).
    void paintPage(QPainter &painter, int n, const qtf::TextDrawer &drawText = {});

    // The page count: 0 until the report is laid out to its end. An empty
    // body still makes one page (its header).
    int pageCount() const { return m_pageCount; }
    // The pages laid out so far (all of them once laid out); while the body
    // is coming, those whose end is found in the text so far.
    int pagesMade() const { return m_pagesMade; }
    int currentPage() const { return m_currentPage; }
    bool isRendered() const { return m_rendered; }
    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    int margin() const { return m_margin; }
    int headerHeight() const { return m_headerHeight; }
    int zoom() const { return m_zoom; }
    int zoomWidth() const { return m_zoomWidth; }
    int zoomHeight() const { return m_zoomHeight; }
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    QRect baseRect() const { return m_baseRect; }
    QRect pageRect() const { return m_pageRect; }
    // The body's text as far as it has come.
    const QString &body() const;
    const QString &header() const { return m_header; }
    // The parse error of the body ("" when it parsed cleanly); the error is
    // also printed at the end of the body, as the markup's own rule says.
    const QString &bodyError() const { return m_bodyError; }
    // The top of the body on every page: margin + header height.
    int bodyTop() const { return m_margin + m_headerHeight; }
    // The date "??D" shows; today unless set (tests).
    void setDate(const QDate &date) { m_date = date; }
    QDate date() const { return m_date; }

    static constexpr int kLowestZoom = -9;
    // Pages RenderInSteps lays out at once, and the time and the pages one
    // step may take.
    static constexpr int kPagesAtOnce = 10;
    static constexpr int kStepMillis = 40;
    static constexpr int kPagesPerStep = 32;

    std::function<void()> WhenLeftDown;
    std::function<void()> WhenRightDown;

signals:
    // Every page is found: pageCount() holds the count.
    void laidOut();
    // pagesMade() has grown (or gone back to 0: laid out anew).
    void pagesFound(int pages);
    // Fetching the rest of the body failed: the report shows nothing.
    void failed(const QString &error);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    // Keys go to the window holding the report (paging, zoom, scrolling).
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct Page {
        int number = 0;
        QPicture picture;
    };
    // Page n recorded for the screen, from the cache or laid out now.
    const Page &page(int n);
    void Scroll();
    // Appends the next part of the body; false when nothing more comes
    // (failed or cancelled).
    bool pullPart();
    // How far layoutUntil fetches the body: until the page is found, or
    // only while each part brings text.
    enum class Fetch { ToThePage, WhileTextComes };
    bool layoutUntil(int n, Fetch fetch);
    // Page n is the page on the screen, its end not yet in the body.
    bool isShownOpen(int n) const { return n == m_currentPage && n > m_pagesMade; }
    void failBody(const QString &error);
    QRect bodyRect() const;
    // Reads the body added so far as a stream (open while parts are still to
    // come) and starts its layout; once.
    void beginLayout();
    // A layout of the stream from its first page: the pages shown before are
    // drawn again.
    void layoutAnew();
    // Measures on (see qtf::Layout::measureMore) and takes note of the result.
    void measure(int pages, const std::function<bool()> &more = {});
    void setPagesMade(int pages);

    static constexpr size_t kCachedPages = 4;

    std::unique_ptr<qtf::Stream> m_stream; // the body, once the layout began
    std::unique_ptr<qtf::Layout> m_layout; // of m_stream
    std::unique_ptr<BodySource> m_source;
    QString m_failure;
    std::deque<Page> m_cache; // most recently used first
    QTimer m_steps;
    QString m_body; // till the layout begins
    QString m_header;
    QString m_bodyError;
    int m_headerHeight = 0;
    int m_pageWidth = 4960, m_pageHeight = 7015;
    int m_margin = 200;
    int m_zoom = 0;
    int m_zoomWidth = 0, m_zoomHeight = 0;
    int m_currentPage = -1;
    int m_screenDivisor = 6;
    int m_screenWidth = 826, m_screenHeight = 1169;
    int m_pageCount = 0;
    int m_pagesMade = 0;
    qint64 m_rowsLaidOutBefore = 0; // by the layouts begun before m_layout
    bool m_rendered = false;
    bool m_laidOut = false;
    bool m_cancelled = false;
    bool m_bodyWhole = true;
    bool m_failed = false;
    bool m_held = false;
    QRect m_pageRect;
    QRect m_baseRect;
    QDate m_date;
};
