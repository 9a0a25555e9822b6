// Blocks one under another and the geometry of tables: column edges, cells
// laid out in their boxes, row heights, and the cuts through a row taller
// than a page.

#include "qtf/layout/tables.h"

#include <algorithm>

namespace qtf {

namespace {

void layoutCell(FontCache &fonts, CellLayout &cl, const Cell &cell, const TableGeom &g, int c, int depth)
{
    cl.cell = &cell;
    const CellFormat &f = cell.format;
    const int boxW = g.boxRight(c + cell.colSpan) - g.boxLeft(c);
    const int contentW = std::max(1, boxW - f.border[0] - f.border[2] - f.margin[0] - f.margin[2]);
    cl.content = layoutBlocks(fonts, cell.blocks, contentW, depth);
    cl.contentHeight = cl.content->height;
    cl.height = std::max(f.minHeight, f.border[1] + f.border[3] + f.margin[1] + f.margin[3] + cl.contentHeight);
}

std::unique_ptr<TableLayout> layoutTable(FontCache &fonts, const Table &t, int width, int depth)
{
    auto tl = std::make_unique<TableLayout>();
    tl->table = &t;
    tl->geom = geometry(t, width);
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

std::unique_ptr<BlocksLayout> layoutBlocks(FontCache &fonts, const std::vector<Block> &blocks, int width, int depth)
{
    auto bl = std::make_unique<BlocksLayout>();
    int y = 0;
    for (const Block &b : blocks) {
        BlockItem item;
        item.y = y;
        if (const auto *p = std::get_if<Paragraph>(&b)) {
            item.para = layoutPara(fonts, *p, width);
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

TableGeom geometry(const Table &t, int width)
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
