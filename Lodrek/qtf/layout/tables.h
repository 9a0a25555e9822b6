#pragma once

// Blocks laid out one under another, and the geometry of tables: column
// edges, cells laid out in their boxes, row heights (a cell spanning rows
// stretching the last of them), and where a row taller than a page can be
// cut between its text lines. Inside the layout only.

#include "qtf/chunkedlist.h"
#include "qtf/layout/fonts.h"
#include "qtf/layout/lines.h"
#include "qtf/qtf.h"

#include <QRect>
#include <memory>
#include <utility>
#include <vector>

namespace qtf {

struct BlocksLayout;

struct CellLayout {
    const Cell *cell = nullptr;
    std::unique_ptr<BlocksLayout> content;
    int contentHeight = 0;
    int height = 0; // borders, margins and content, at least the minimum
};

struct TableGeom {
    int frame = 0, grid = 0;
    int smallestPercent = 0; // of a word's own size, set smaller to fit (0: any)
    int left = 0, right = 0; // of the cell area, inside the frame
    std::vector<int> edges;  // columns + 1 edges
    int boxLeft(int c) const { return edges[size_t(c)] + (c > 0 ? grid / 2 : 0); }
    int boxRight(int c) const
    {
        const int n = int(edges.size()) - 1;
        return edges[size_t(c + 1)] - (c + 1 < n ? (grid + 1) / 2 : 0);
    }
};

struct TableLayout {
    const Table *table = nullptr;
    TableGeom geom;
    ChunkedList<std::vector<CellLayout>> cells; // [row][col], empty layouts for covered cells
    std::vector<int> rowHeights;
    int height = 0;
};

struct BlockItem {
    int y = 0;
    std::unique_ptr<ParaLayout> para;
    std::unique_ptr<TableLayout> table;
};

struct BlocksLayout {
    std::vector<BlockItem> items;
    int height = 0;
};

// Blocks laid out at width, each under the one before; depth is that of
// tables nested in cells; smallestPercent as layoutPara takes it.
std::unique_ptr<BlocksLayout> layoutBlocks(FontCache &fonts, const std::vector<Block> &blocks, int width, int depth,
                                           int smallestPercent = 0);

// The edges of table t's columns at width, by the columns' relative widths.
// A table that states its columns' widest texts ("w") gives each column too
// narrow for its own the room the other stated columns do not need (their
// share less their widest, an empty column's whole share), in proportion to
// what each lacks and each spares; a column whose text breaks keeps its
// share. Its words are then set smaller to fit only where that room is not
// enough, and never below kReadablePercent of their size. Worked out from the
// table's codes alone, so a table laid out whole or a row group at a time
// gets the same columns.
TableGeom geometry(FontCache &fonts, const Table &t, int width);

// Lays out rows [r0, r1] and fixes their heights, stretching the last row
// a spanning cell covers so that the cell fits.
void layoutRows(FontCache &fonts, TableLayout &tl, int r0, int r1, int depth);

// The tops of a laid-out table's rows, the table placed at y.
std::vector<int> rowTops(const TableLayout &tl, int y);

// Where a cell's content starts, by its vertical alignment in its box.
int contentTop(const CellLayout &cl, const QRect &box);

// ---- cuts through rows taller than a page ----

using Span = std::pair<int, int>; // top, bottom of a text line

// The text lines of rows [r0, r1] of a laid-out table, whose rows' tops are
// given, added to out.
void rowSpans(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1, std::vector<Span> &out);

// Sorts the text lines and joins the overlapping ones, once per tall row,
// so that each page's cut is a binary search.
void mergeSpans(std::vector<Span> &spans);

// The lowest place at or above limit (and below from) that cuts through no
// text line; limit itself when every place would. merged as mergeSpans leaves it.
int cleanCut(const std::vector<Span> &merged, int from, int limit);

// Where the slice after one that ended at cut starts, with room for
// the next: at cut, unless the rows have no text line in that room
// (margins, borders or a minimum height taller than a page); then at
// their next text line, or a room above their bottom when none follows.
// No page shows only the blank between, so a row takes pages for its
// text, however tall it is. merged as mergeSpans leaves it.
int nextSliceStart(const std::vector<Span> &merged, int cut, int room, int bottom);

} // namespace qtf
