// The canvas: laid-out blocks painted on a painter, or on none when the
// layout only measures.

#include "qtf/layout/canvas.h"

#include <QPainter>

namespace qtf {

// Laid-out blocks are walked top down: a paragraph goes line by line to paintLine, a table cell by
// cell to paintCell, which comes back here for the cell's content, so tables nest to any depth.
// The drawing steps return early without a painter. All of them share the vertical band, which
// paintSlice narrows for a while to leave out what another page shows, and text drawing also
// shares the record of the font last set on the painter.
void Canvas::paintBlocks(const BlocksLayout &bl, int x, int y)
{
    for (const BlockItem &item : bl.items) {
        // A tall row is painted once per page: skip what another page shows.
        const int top = y + item.y;
        if (!inBand(top, top + (item.para ? item.para->height : item.table->height)))
            continue;
        if (item.para)
            paintPara(*item.para, x, y + item.y);
        else
            paintTable(*item.table, x, y + item.y);
    }
}

void Canvas::paintPara(const ParaLayout &pl, int x, int y)
{
    const Paragraph &p = *pl.para;
    const ParaFormat &pf = p.format;
    // Margins wider than the paragraph would make this zero or negative; alignment then works with
    // a width of 1.
    const qreal avail = std::max(1, pl.width - pf.leftMargin - pf.rightMargin);
    qreal top = y + pf.before;
    for (const Line &line : pl.lines) {
        paintLine(pl, line, x + pf.leftMargin, top, avail);
        // The top moves on even when paintLine skipped the line, so the lines after it keep their
        // places.
        top += line.height;
    }
}

void Canvas::paintLine(const ParaLayout &pl, const Line &line, qreal x, qreal top, qreal avail)
{
    if (!painting())
        return; // measuring, or a page not being painted
    if (top >= m_bandBottom || top + line.height <= m_bandTop)
        return; // outside the slice being painted: its text belongs to another page
    const Paragraph &p = *pl.para;
    qreal off = 0;
    switch (p.format.align) {
    case Align::Right:
        off = avail - line.width;
        break;
    case Align::Center:
        off = (avail - line.width) / 2;
        break;
    default:
        break;
    }
    const qreal baseline = top + line.ascent;
    for (int i = line.fragBegin; i < line.fragEnd; ++i) {
        const Frag &f = pl.frags[size_t(i)];
        if (f.len <= 0)
            continue;
        const Run &run = p.runs[size_t(f.run)];
        FontInfo &info = f.pixelSize > 0 ? m_fonts.sized(run.format, f.pixelSize) : m_fonts[run.format];
        // The background spans the whole line height, not the fragment's own, so fragments of
        // different sizes share one even strip. It has to come before the text.
        if (info.paper.alpha() > 0)
            m_painter->fillRect(QRectF(x + off + f.x, top, f.width, line.height), info.paper);
        // A drawer that returns false leaves the fragment to the painter below. The recorded font
        // is not touched here, so it stays true only if the drawer leaves the painter's font and
        // pen as they were.
        if (m_drawText && *m_drawText
            && (*m_drawText)(*m_painter, QPointF(x + off + f.x, baseline), QStringView(run.text).mid(f.start, f.len), info.font,
                             info.ink))
            continue;
        // Both format and size must match, since one format may appear at several sizes.
        if (m_font != info.format || m_fontSize != info.pixelSize) {
            m_painter->setFont(info.font);
            m_painter->setPen(info.ink);
            m_font = info.format;
            m_fontSize = info.pixelSize;
        }
        // A fragment that covers its whole run is drawn from the run's own string, which spares
        // the copy made by mid().
        if (f.start == 0 && f.len == run.text.size())
            m_painter->drawText(QPointF(x + off + f.x, baseline), run.text);
        else
            m_painter->drawText(QPointF(x + off + f.x, baseline), run.text.mid(f.start, f.len));
    }
}

void Canvas::paintTable(const TableLayout &tl, int x, int y)
{
    const int rows = int(tl.table->rows.size());
    if (rows == 0)
        return;
    const std::vector<int> tops = rowTops(tl, y);
    paintRowCells(tl, x, tops, 0, rows - 1);
    paintFrame(tl, x, tops[0], tops[size_t(rows - 1)] + tl.rowHeights[size_t(rows - 1)]);
}

// tops is indexed by the table's row number, not from r0.
void Canvas::paintRowCells(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1)
{
    if (!painting())
        return;
    const Table &t = *tl.table;
    const TableGeom &g = tl.geom;
    const int n = t.columns();
    const QColor gc = QColor::fromRgba(t.format.gridColor);
    for (int r = r0; r <= r1; ++r)
        for (int c = 0; c < n; ++c) {
            const Cell &cell = t.rows[size_t(r)][size_t(c)];
            if (cell.covered)
                continue;
            // Spans count the extra rows and columns, 0 for a plain cell. The box stops at r1: a
            // cell in row 2 with rowSpan 3 ends with row 4 when r1 is 4.
            const int last = std::min(r + cell.rowSpan, r1);
            const QRect box(x + g.boxLeft(c), tops[size_t(r)], g.boxRight(c + cell.colSpan) - g.boxLeft(c),
                            tops[size_t(last)] + tl.rowHeights[size_t(last)] - tops[size_t(r)]);
            // The grid line under the box counts as part of it, or a band holding just that line
            // would lose it.
            if (!inBand(box.top(), box.top() + box.height() + g.grid))
                continue;
            paintCell(tl.cells[size_t(r)][size_t(c)], box);
            if (g.grid > 0) {
                // With 4 columns, a cell in column 1 with colSpan 1 ends at column 2 and gets a
                // line on its right; with colSpan 2 it reaches the last column and gets none.
                const bool gridRight = c + cell.colSpan + 1 < n;
                if (gridRight)
                    m_painter->fillRect(QRect(box.right() + 1, box.top(), g.grid, box.height()), gc);
                // The line runs on under the vertical one to fill the crossing. Below r1 none is
                // drawn.
                if (last < r1)
                    m_painter->fillRect(QRect(box.left(), box.bottom() + 1, box.width() + (gridRight ? g.grid : 0), g.grid), gc);
            }
        }
}

void Canvas::paintGridLine(const TableLayout &tl, int x, int y)
{
    if (painting() && tl.geom.grid > 0)
        m_painter->fillRect(QRect(x + tl.geom.left, y, tl.geom.right - tl.geom.left, tl.geom.grid),
                            QColor::fromRgba(tl.table->format.gridColor));
}

void Canvas::paintFrame(const TableLayout &tl, int x, int top, int bottom)
{
    const int f = tl.geom.frame;
    if (f <= 0 || !painting())
        return;
    const QColor fc = QColor::fromRgba(tl.table->format.frameColor);
    // The frame grows outward from the cells: with f = 2, rows from 100 to 300 give a frame from
    // 98 to 302.
    const int l = x + tl.geom.left - f, r = x + tl.geom.right + f;
    const int tp = top - f, bt = bottom + f;
    m_painter->fillRect(QRect(l, tp, r - l, f), fc);
    m_painter->fillRect(QRect(l, bt - f, r - l, f), fc);
    m_painter->fillRect(QRect(l, tp, f, bt - tp), fc);
    m_painter->fillRect(QRect(r - f, tp, f, bt - tp), fc);
}

void Canvas::paintSlice(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1, int shown, int cut,
                        int sliceTop)
{
    if (!painting())
        return;
    m_painter->save();
    // The clip is set before the translation because it is in page coordinates. With shown 3000,
    // cut 5000 and sliceTop 200, it covers 200 to 2200, and the shift of -2800 brings row position
    // 3000 to 200.
    m_painter->setClipRect(QRect(0, sliceTop, 1 << 20, cut - shown));
    m_painter->translate(0, sliceTop - shown);
    // The band is in the coordinates of tops, before the shift, and holds for nested content too.
    m_bandTop = shown;
    m_bandBottom = cut;
    paintRowCells(tl, x, tops, r0, r1);
    // Back to the unlimited band, or later painting outside this slice would be skipped.
    m_bandTop = INT_MIN;
    m_bandBottom = INT_MAX;
    m_painter->restore();
    // The restore took back the font and pen set inside the slice.
    m_font = -1;
}

void Canvas::paintCell(const CellLayout &cl, const QRect &box)
{
    if (!cl.cell)
        return;
    const CellFormat &f = cl.cell->format;
    const QColor bc = QColor::fromRgba(f.borderColor);
    // Opaque white paper is not filled, so whatever lies beneath stays visible. The fill keeps
    // inside the borders, indexed left, top, right, bottom.
    if (qAlpha(f.paper) > 0 && f.paper != 0xffffffff)
        m_painter->fillRect(box.adjusted(f.border[0], f.border[1], -f.border[2], -f.border[3]), QColor::fromRgba(f.paper));
    if (f.border[0] > 0)
        m_painter->fillRect(QRect(box.left(), box.top(), f.border[0], box.height()), bc);
    // QRect::right() is the last column inside the box: for left 10 and width 100 it is 109, so a
    // border of 3 starts at 107.
    if (f.border[2] > 0)
        m_painter->fillRect(QRect(box.right() + 1 - f.border[2], box.top(), f.border[2], box.height()), bc);
    if (f.border[1] > 0)
        m_painter->fillRect(QRect(box.left(), box.top(), box.width(), f.border[1]), bc);
    if (f.border[3] > 0)
        m_painter->fillRect(QRect(box.left(), box.bottom() + 1 - f.border[3], box.width(), f.border[3]), bc);
    paintBlocks(*cl.content, box.left() + f.border[0] + f.margin[0], contentTop(cl, box));
}

} // namespace qtf
