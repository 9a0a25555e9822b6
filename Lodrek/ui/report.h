#pragma once

#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QPicture>
#include <QRect>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

// The report page model and its on-screen view. A print routine gives it a
// page-header template (AddHeader) and a body (AddText), both QTF; Render
// parses the body and measures it once on pages of pageWidth x pageHeight
// dots (600 per inch) with a margin on every side, which fixes the page count
// and where each page starts without painting anything. paintPage(n) then
// lays out and paints only page n: the header with its page fields filled in
// ("??P" page number, "??C" page count, "??D" today's date), then the body
// from the page's start. The last few pages painted are kept as recorded
// drawings, which the screen, the printer and the PDF writer replay at their
// own scale.
//
// Data text put into the QTF must go through qtfEscape().
class Report : public QAbstractScrollArea {
    Q_OBJECT
public:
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
    // The template with its page fields filled in for page, parsed.
    qtf::Document ExpandPageFields(QStringView templ, int page) const;
    // Text form of the same: "??P", "??C", "??D" replaced, every other
    // character (also "??" before another letter) copied.
    static QString expandPageFieldsText(QStringView templ, int page, int pageCount, const QDate &date);
    // Measures the body into pages; only the first call does anything.
    void Render();

    // Page navigation, only on a rendered report and within the pages made.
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

    // Draws page n (from 1) into painter, in dots: header, then body.
    void paintPage(QPainter &painter, int n) const;

    int pageCount() const { return m_pageCount; }
    int pagesMade() const { return m_pageCount; }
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
    const QString &body() const { return m_body; }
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

    std::function<void()> WhenLeftDown;
    std::function<void()> WhenRightDown;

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
        QPicture header;
        QPicture body;
    };
    // Page n recorded, from the cache or laid out now.
    const Page &page(int n) const;
    void Scroll();

    static constexpr size_t kCachedPages = 4;

    std::unique_ptr<qtf::Document> m_doc;
    std::unique_ptr<qtf::Layout> m_layout; // of m_doc
    mutable std::deque<Page> m_cache;      // most recently used first
    QString m_body;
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
    bool m_rendered = false;
    QRect m_pageRect;
    QRect m_baseRect;
    QDate m_date;
};
