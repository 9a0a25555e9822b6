// Blocks one under another and the geometry of tables: column edges, cells
// laid out in their boxes, row heights, and the cuts through a row taller
// than a page.

#include "qtf/layout/tables.h"

#include <algorithm>
#include <cmath>

namespace qtf {

namespace {

void layoutCell(FontCache &fonts, CellLayout &cl, const Cell &cell, const TableGeom &g, int c, int depth)
{
    cl.cell = &cell;
    const CellFormat &f = cell.format;
    const int boxW = g.boxRight(c + cell.colSpan) - g.boxLeft(c);
    const int contentW = std::max(1, boxW - f.border[0] - f.border[2] - f.margin[0] - f.margin[2]);
    cl.content = layoutBlocks(fonts, cell.blocks, contentW, depth, g.smallestPercent);
    cl.contentHeight = cl.content->height;
    cl.height = std::max(f.minHeight, f.border[1] + f.border[3] + f.margin[1] + f.margin[3] + cl.contentHeight);
}

std::unique_ptr<TableLayout> layoutTable(FontCache &fonts, const Table &t, int width, int depth)
{
    auto tl = std::make_unique<TableLayout>();
    tl->table = &t;
    tl->geom = geometry(fonts, t, width);
    const int rows = int(t.rows.size());
    tl->cells.resize(size_t(rows));
    tl->rowHeights.assign(size_t(rows), 0);
    if (rows > 0)
        layoutRows(fonts, *tl, 0, rows - 1, depth);
    int h = t.format.before + t.format.after + 2 * tl->geom.frame;
    for (int r = 0; r < rows; ++r)
        h += tl->rowHeights[size_t(r)] + (r > 0 ? tl->geom.grid : 0);
    tl->height = h;
    return tl;
}

// What a column of a table that states its widest texts needs from edge to
// edge (its widest text, a cell's borders and margins and the grid), and for
// a column whose text breaks, its widest word; -1 for what is not stated.
struct Need {
    bool takes = false; // its texts are held on one line
    int line = -1, word = -1;
};

Need columnNeed(FontCache &fonts, const Table &t, const TableGeom &g, int c)
{
    const auto &columns = *t.format.widest.columns;
    if (c >= int(columns.size()))
        return {};
    const ColumnWidths::Column &col = columns[size_t(c)];
    if (col.breaks && col.texts.empty())
        return {};
    qreal line = 0, word = 0;
    for (const auto &[text, format] : col.texts) {
        FontInfo &fi = fonts[format];
        line = std::max(line, fi.width(text));
        if (col.breaks)
            for (QStringView w : QStringView(text).tokenize(u' ', Qt::SkipEmptyParts))
                word = std::max(word, fi.width(w));
    }
    const int sides = t.format.widest.sides + g.grid;
    // No column is wider than a dot count an int holds, whatever the text.
    auto edgeToEdge = [sides](qreal w) { return w <= 0 ? 0 : int(std::ceil(std::min<qreal>(w, 1e8))) + sides; };
    return {!col.breaks, edgeToEdge(line), col.breaks ? edgeToEdge(word) : edgeToEdge(line)};
}

// Moves room to the columns that take it, short of `need`, from the columns
// that keep no less than `keep` (-1: give nothing): each gives in proportion
// to what it spares and each takes in proportion to what it lacks, the dots
// rounded off going one each to the first. False when none lacks room.
bool moveRoom(std::vector<int> &width, const std::vector<Need> &need, const std::vector<int> &keep)
{
    const size_t n = width.size();
    long long lacking = 0, spare = 0;
    for (size_t c = 0; c < n; ++c) {
        if (need[c].takes && need[c].line > width[c])
            lacking += need[c].line - width[c];
        else if (keep[c] >= 0 && keep[c] < width[c])
            spare += width[c] - keep[c];
    }
    if (lacking == 0)
        return false;
    const long long moved = std::min(lacking, spare);
    if (moved == 0)
        return true;
    const std::vector<int> before = width;
    auto gives = [&](size_t c) { return !(need[c].takes && need[c].line > before[c]) && keep[c] >= 0 && keep[c] < width[c]; };
    long long given = 0;
    for (size_t c = 0; c < n; ++c)
        if (gives(c)) {
            const long long part = (before[c] - keep[c]) * moved / spare;
            width[c] -= int(part);
            given += part;
        }
    for (size_t c = 0; c < n && given < moved; ++c)
        if (gives(c)) {
            --width[c];
            ++given;
        }
    long long left = given;
    for (size_t c = 0; c < n; ++c)
        if (need[c].takes && need[c].line > before[c]) {
            const long long part = (need[c].line - before[c]) * given / lacking;
            width[c] += int(part);
            left -= part;
        }
    for (size_t c = 0; c < n && left > 0; ++c)
        if (need[c].takes && need[c].line > before[c]) {
            ++width[c];
            --left;
        }
    return moved < lacking;
}

// Moves room from the stated columns that spare it to those too narrow for
// their widest text (see geometry): first what columns leave beside their
// widest lines, then, when that is not enough, what columns of text that
// breaks leave beside their widest words (their text breaks more rather
// than a figure be set smaller).
void widen(FontCache &fonts, const Table &t, TableGeom &g)
{
    const int n = t.columns();
    std::vector<int> width(static_cast<size_t>(n)), keep(static_cast<size_t>(n), -1);
    std::vector<Need> need(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        width[size_t(c)] = g.edges[size_t(c + 1)] - g.edges[size_t(c)];
        need[size_t(c)] = columnNeed(fonts, t, g, c);
        keep[size_t(c)] = need[size_t(c)].line;
    }
    g.smallestPercent = kReadablePercent;
    if (moveRoom(width, need, keep)) {
        for (int c = 0; c < n; ++c)
            keep[size_t(c)] = need[size_t(c)].takes ? -1 : need[size_t(c)].word;
        moveRoom(width, need, keep);
    }
    for (int c = 0; c < n; ++c)
        g.edges[size_t(c + 1)] = g.edges[size_t(c)] + width[size_t(c)];
}

// The text lines of laid-out blocks placed at y, added to out.
void lineSpans(const BlocksLayout &bl, int y, std::vector<Span> &out)
{
    for (const BlockItem &item : bl.items) {
        if (item.para) {
            int top = y + item.y + item.para->para->format.before;
            for (const Line &line : item.para->lines) {
                out.emplace_back(top, top + line.height);
                top += line.height;
            }
        } else {
            const TableLayout &tl = *item.table;
            const std::vector<int> tops = rowTops(tl, y + item.y);
            if (!tops.empty())
                rowSpans(tl, 0, tops, 0, int(tops.size()) - 1, out);
        }
    }
}

} // namespace

std::unique_ptr<BlocksLayout> layoutBlocks(FontCache &fonts, const std::vector<Block> &blocks, int width, int depth,
                                           int smallestPercent)
{
    auto bl = std::make_unique<BlocksLayout>();
    int y = 0;
    for (const Block &b : blocks) {
        BlockItem item;
        item.y = y;
        if (const auto *p = std::get_if<Paragraph>(&b)) {
            item.para = layoutPara(fonts, *p, width, smallestPercent);
            y += item.para->height;
        } else {
            const Table &t = *std::get<std::unique_ptr<Table>>(b);
            item.table = layoutTable(fonts, t, width, depth + 1);
            y += item.table->height;
        }
        bl->items.push_back(std::move(item));
    }
    bl->height = y;
    return bl;
}

TableGeom geometry(FontCache &fonts, const Table &t, int width)
{
    TableGeom g;
    g.frame = std::max(0, t.format.frame);
    g.grid = std::max(0, t.format.grid);
    const int n = t.columns();
    g.left = t.format.leftIndent + g.frame;
    const int inner = std::max(n, width - t.format.leftIndent - t.format.rightIndent - 2 * g.frame);
    g.right = g.left + inner;
    long long sum = 0;
    for (int w : t.widths)
        sum += std::max(0, w);
    std::vector<long long> parts(size_t(n), 0);
    long long used = 0;
    for (int i = 0; i < n; ++i) {
        parts[size_t(i)] = sum > 0 ? std::max(0, t.widths[size_t(i)]) * 10000LL / sum : 10000LL / n;
        used += parts[size_t(i)];
    }
    parts[size_t(n - 1)] += 10000 - used;
    g.edges.resize(size_t(n + 1));
    long long acc = 0;
    g.edges[0] = g.left;
    for (int i = 0; i < n; ++i) {
        acc += parts[size_t(i)];
        g.edges[size_t(i + 1)] = g.left + int(acc * inner / 10000);
    }
    if (t.format.widest.stated())
        widen(fonts, t, g);
    return g;
}

void layoutRows(FontCache &fonts, TableLayout &tl, int r0, int r1, int depth)
{
    const Table &t = *tl.table;
    const int n = t.columns();
    for (int r = r0; r <= r1; ++r) {
        // Fresh layouts: a covered cell's is never filled, and one left
        // from an earlier pass may point at a row since let go.
        tl.cells[size_t(r)].clear();
        tl.cells[size_t(r)].resize(size_t(n));
        int h = 0;
        for (int c = 0; c < n; ++c) {
            const Cell &cell = t.rows[size_t(r)][size_t(c)];
            if (cell.covered)
                continue;
            layoutCell(fonts, tl.cells[size_t(r)][size_t(c)], cell, tl.geom, c, depth);
            if (cell.rowSpan == 0)
                h = std::max(h, tl.cells[size_t(r)][size_t(c)].height);
        }
        tl.rowHeights[size_t(r)] = h;
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = 0; c < n; ++c) {
            const Cell &cell = t.rows[size_t(r)][size_t(c)];
            if (cell.covered || cell.rowSpan == 0)
                continue;
            const int last = std::min(r + cell.rowSpan, r1);
            int span = tl.geom.grid * (last - r);
            for (int rr = r; rr <= last; ++rr)
                span += tl.rowHeights[size_t(rr)];
            const int need = tl.cells[size_t(r)][size_t(c)].height;
            if (need > span)
                tl.rowHeights[size_t(last)] += need - span;
        }
}

std::vector<int> rowTops(const TableLayout &tl, int y)
{
    std::vector<int> tops(tl.rowHeights.size());
    int top = y + tl.table->format.before + tl.geom.frame;
    for (size_t r = 0; r < tops.size(); ++r) {
        tops[r] = top;
        top += tl.rowHeights[r] + tl.geom.grid;
    }
    return tops;
}

int contentTop(const CellLayout &cl, const QRect &box)
{
    const CellFormat &f = cl.cell->format;
    const int areaTop = box.top() + f.border[1] + f.margin[1];
    const int areaH = box.height() - f.border[1] - f.border[3] - f.margin[1] - f.margin[3];
    if (f.valign == VAlign::Center)
        return areaTop + (areaH - cl.contentHeight) / 2;
    if (f.valign == VAlign::Bottom)
        return areaTop + areaH - cl.contentHeight;
    return areaTop;
}

void rowSpans(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1, std::vector<Span> &out)
{
    const Table &t = *tl.table;
    for (int r = r0; r <= r1; ++r)
        for (int c = 0; c < t.columns() && !tl.cells[size_t(r)].empty(); ++c) {
            const CellLayout &cl = tl.cells[size_t(r)][size_t(c)];
            if (!cl.cell || !cl.content)
                continue;
            const int last = std::min(r + cl.cell->rowSpan, r1);
            const QRect box(x, tops[size_t(r)], 1, tops[size_t(last)] + tl.rowHeights[size_t(last)] - tops[size_t(r)]);
            lineSpans(*cl.content, contentTop(cl, box), out);
        }
}

void mergeSpans(std::vector<Span> &spans)
{
    std::sort(spans.begin(), spans.end());
    size_t n = 0;
    for (const Span &sp : spans) {
        if (n > 0 && sp.first < spans[n - 1].second)
            spans[n - 1].second = std::max(spans[n - 1].second, sp.second);
        else
            spans[n++] = sp;
    }
    spans.resize(n);
}

int cleanCut(const std::vector<Span> &merged, int from, int limit)
{
    // The last joined line starting above limit is the only one that can hold it.
    auto it = std::lower_bound(merged.begin(), merged.end(), limit, [](const Span &sp, int v) { return sp.first < v; });
    if (it == merged.begin())
        return limit;
    --it;
    if (limit < it->second && it->first > from)
        return it->first;
    return limit;
}

int nextSliceStart(const std::vector<Span> &merged, int cut, int room, int bottom)
{
    // The first joined line that ends below cut.
    auto it = std::upper_bound(merged.begin(), merged.end(), cut, [](int v, const Span &sp) { return v < sp.second; });
    if (it == merged.end())
        return std::max(cut, bottom - room);
    return it->first - cut >= room ? it->first : cut;
}

} // namespace qtf
