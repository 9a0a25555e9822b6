#pragma once

// The markup's layout: a parsed document laid out in fonts and dots, and
// painted whole or on pages.

#include "qtf/qtf.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRect>
#include <QStringView>
#include <functional>

class QPainter;

namespace qtf {

// Takes a piece of text in place of QPainter::drawText: its baseline start
// in the painter's coordinates, the text, its font and ink. A device that can
// place text without shaping it, a glyph for each character as the layout
// measures it (the report's PDF), gives one; false leaves that text to the
// painter.
using TextDrawer =
    std::function<bool(QPainter &painter, const QPointF &baseline, QStringView text, const QFont &font, const QColor &ink)>;

// Lays a parsed document out in dots and paints it. Lines inside a paragraph
// are broken at spaces (a word longer than a line of its own is set smaller to fit);
// paragraphs and table rows flow onto pages, a table row (with the rows its
// cells span) moving whole to the next page when it does not fit. The layout
// keeps a reference to the document: it must outlive the layout.
class Layout {
public:
    explicit Layout(const Document &doc);
    // A document read as a stream: the flow loads each top-level paragraph
    // and each group of table rows as it comes to them, so that no more than
    // a page's worth of the document is held at a time. The stream must
    // outlive the layout.
    explicit Layout(Stream &stream);
    ~Layout();
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;

    // The height of the whole document laid out at width, without pages.
    int height(int width);
    // Paints the document at (x, y) with the given width, without pages;
    // returns its height.
    int paint(QPainter &painter, int x, int y, int width, const TextDrawer &drawText = {});

    // Flows the document into pages whose body is bodyRect. startPage(n) is
    // called for pages 1, 2, ... in order and returns the painter of that
    // page. Returns the number of pages made (0 for an empty document).
    int paginate(const QRect &bodyRect, const std::function<QPainter *(int page)> &startPage);

    // The same flow without painting: fixes the page count and remembers
    // where each page's flow can be taken up. Returns the page count.
    int measure(const QRect &bodyRect);
    // The same in parts: beginMeasure starts it, measureMore goes on until
    // `pages` pages are found (their starts known), the document ends, or
    // `more`, asked after each page found, returns false. True once the
    // document's end is reached and the page count is final. The pages found
    // are the very pages one measure() finds.
    //
    // Of an open stream the layout goes as far as the text so far: a pass
    // that comes to its end stops there (false, the document not measured),
    // and the pages found before the last are whole and final unless the
    // stream reports a change (then a new layout starts over); the next pass
    // goes on from where that one stopped, with the text come since: a text
    // in many parts is laid out once, as a whole one is.
    void beginMeasure(const QRect &bodyRect);
    bool measureMore(int pages, const std::function<bool()> &more = {});
    bool measured() const;
    // The pages found so far (all of them once measured).
    int pageCount() const;
    // The table rows and paragraphs laid out so far, those laid out again
    // counted again: the work done, for tests.
    qint64 rowsLaidOut() const;
    // Paints page n (from 1) of the measured flow, exactly as paginate
    // paints it, laying out only from the page's start to its end.
    void paintPage(QPainter &painter, int page, const TextDrawer &drawText = {});

    // The font of a character format, its pixel size in dots.
    static QFont font(const CharFormat &f);
    // The family drawn for a face: the metric twin of Arial, Times New Roman
    // or Courier New (Liberation Sans, Serif, Mono) when it is at hand, else
    // the original name.
    static QString family(Face face);

    struct Impl;

private:
    Impl *d;
};

} // namespace qtf
