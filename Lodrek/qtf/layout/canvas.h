#pragma once

// Painting laid-out paragraphs and tables, or measuring them: a canvas
// without a painter draws nothing. Inside the layout only.

#include "qtf/layout/fonts.h"
#include "qtf/layout/lines.h"
#include "qtf/layout/qtflayout.h"
#include "qtf/layout/tables.h"

#include <climits>
#include <vector>

class QPainter;

namespace qtf {

// Where laid-out blocks are painted. The flow of pages paints through it
// whether or not a page is painted: with no painter (measuring, or a page a
// pass does not paint) each call draws nothing, so that a page is laid out
// alike either way.
//
//   Canvas canvas(fonts);
//   canvas.setTextDrawer(&drawText);
//   canvas.setPainter(&painter);
//   canvas.paintBlocks(*blocks, x, y);
//   canvas.setPainter(nullptr); // measuring from here
class Canvas {
public:
    explicit Canvas(FontCache &fonts) : m_fonts(fonts) {}

    // Paints on painter from now on (nullptr: on nothing); its font and pen
    // are set anew at the first text.
    void setPainter(QPainter *painter)
    {
        m_painter = painter;
        m_font = -1;
    }
    // Text goes to drawText where it takes it (nullptr: all to the painter).
    void setTextDrawer(const TextDrawer *drawText) { m_drawText = drawText; }
    bool painting() const { return m_painter != nullptr; }

    // Blocks laid out by layoutBlocks, placed at (x, y).
    void paintBlocks(const BlocksLayout &bl, int x, int y);
    // One line of a laid-out paragraph, its top at top, aligned within
    // avail from x.
    void paintLine(const ParaLayout &pl, const Line &line, qreal x, qreal top, qreal avail);
    // The cells of rows [r0, r1], placed at tops, and the grid between them.
    void paintRowCells(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1);
    // The grid line above a row, at y.
    void paintGridLine(const TableLayout &tl, int x, int y);
    // The frame around the rows from top to bottom (outside the cells).
    void paintFrame(const TableLayout &tl, int x, int top, int bottom);
    // The part [shown, cut) of rows [r0, r1] (placed at tops) that a page
    // shows of rows taller than the page, at sliceTop on the page.
    void paintSlice(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1, int shown, int cut, int sliceTop);

private:
    void paintPara(const ParaLayout &pl, int x, int y);
    void paintTable(const TableLayout &tl, int x, int y);
    void paintCell(const CellLayout &cl, const QRect &box);
    // Whether [top, bottom) reaches into the band being painted.
    bool inBand(int top, int bottom) const { return top < m_bandBottom && bottom > m_bandTop; }

    FontCache &m_fonts;
    QPainter *m_painter = nullptr;
    const TextDrawer *m_drawText = nullptr;
    int m_font = -1;    // the format whose font and ink the painter has, -1 none
    int m_fontSize = 0; // and its pixel size, when set smaller (0: its own)
    // Lines outside [m_bandTop, m_bandBottom) are not painted (slices of a tall row).
    int m_bandTop = INT_MIN, m_bandBottom = INT_MAX;
};

} // namespace qtf
