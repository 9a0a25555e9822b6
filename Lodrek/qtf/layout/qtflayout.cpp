#include "qtf/layout/qtflayout.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace qtf {

namespace {

constexpr int kTabSize = 296;

struct FontInfo {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    qreal ascent = 0, descent = 0, leading = 0, space = 0;
    QColor ink, paper;
    // Advances of the Latin characters, measured once: kerning is off, so a
    // text of them is as wide as the sum (long reports measure many cells).
    static constexpr char16_t kCached = 0x250;
    std::vector<qreal> advances;

    qreal width(QStringView text)
    {
        if (advances.empty())
            advances.assign(kCached, -1);
        qreal w = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= kCached)
                return metrics->horizontalAdvance(text.toString());
            qreal &a = advances[u];
            if (a < 0)
                a = metrics->horizontalAdvance(c);
            w += a;
        }
        return w;
    }
};

struct Frag {
    int run = 0;
    int start = 0;
    int len = 0;
    qreal x = 0; // from the line's start
    qreal width = 0;
};

struct Line {
    int fragBegin = 0, fragEnd = 0;
    qreal width = 0; // without trailing spaces
    qreal ascent = 0;
    int height = 0;
};

struct ParaLayout {
    const Paragraph *para = nullptr;
    int width = 0;
    std::vector<Frag> frags;
    std::vector<Line> lines;
    int height = 0; // lines plus spacing before and after
};

struct BlocksLayout;

struct CellLayout {
    const Cell *cell = nullptr;
    std::unique_ptr<BlocksLayout> content;
    int contentHeight = 0;
    int height = 0; // borders, margins and content, at least the minimum
};

struct TableGeom {
    int frame = 0, grid = 0;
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

// Where the flow of a page can be taken up: at top-level block `block`, at
// the row group starting with `row` when the block is a table (-1 at the
// block's start), with the flow on page `page` at y and the table's first row
// on that page at segTop (-1: none yet). The last such place before a page
// begins stands for the page.
struct PageStart {
    int block = 0;
    int row = -1;
    int page = 0;
    int y = 0;
    int segTop = -1;
};

} // namespace

struct Layout::Impl {
    const Document &doc;
    Stream *stream = nullptr; // reads top-level paragraphs and table rows as they are needed
    std::vector<FontInfo> fonts;
    int currentFont = -1;
    QPainter *painter = nullptr;
    const TextDrawer *textDrawer = nullptr; // takes the text instead of the painter, while painting
    // Lines outside [bandTop, bandBottom) are not painted (slices of a tall row).
    int bandTop = INT_MIN, bandBottom = INT_MAX;

    Impl(const Document &d, Stream *s) : doc(d), stream(s) { fonts.resize(d.formats.size()); }

    FontInfo &fontInfo(int index)
    {
        if (fonts.size() < doc.formats.size())
            fonts.resize(doc.formats.size());
        index = std::clamp(index, 0, int(fonts.size()) - 1);
        FontInfo &fi = fonts[size_t(index)];
        if (!fi.metrics) {
            const CharFormat &f = doc.formats[size_t(index)];
            fi.font = Layout::font(f);
            fi.metrics = std::make_unique<QFontMetricsF>(fi.font);
            fi.ascent = fi.metrics->ascent();
            fi.descent = fi.metrics->descent();
            fi.leading = std::max<qreal>(0, fi.metrics->leading());
            fi.space = fi.metrics->horizontalAdvance(QLatin1Char(' '));
            fi.ink = QColor::fromRgba(f.ink);
            fi.paper = QColor::fromRgba(f.paper);
        }
        return fi;
    }

    // ---- paragraphs ----

    void addLine(ParaLayout &pl, int fragBegin, qreal width, qreal trailing)
    {
        Line line;
        line.fragBegin = fragBegin;
        line.fragEnd = int(pl.frags.size());
        line.width = std::max<qreal>(0, width - trailing);
        qreal asc = 0, desc = 0;
        for (int i = line.fragBegin; i < line.fragEnd; ++i) {
            const FontInfo &fi = fontInfo(pl.para->runs[size_t(pl.frags[size_t(i)].run)].format);
            asc = std::max(asc, fi.ascent);
            desc = std::max(desc, fi.descent + fi.leading);
        }
        if (line.fragBegin == line.fragEnd) {
            const FontInfo &fi = fontInfo(pl.para->markFormat);
            asc = fi.ascent;
            desc = fi.descent + fi.leading;
        }
        line.ascent = asc;
        line.height = std::max(1, int(std::ceil(asc + desc)));
        pl.lines.push_back(line);
    }

    std::unique_ptr<ParaLayout> layoutPara(const Paragraph &p, int width)
    {
        auto pl = std::make_unique<ParaLayout>();
        pl->para = &p;
        pl->width = width;
        const ParaFormat &pf = p.format;
        const qreal avail = std::max(1, width - pf.leftMargin - pf.rightMargin);

        if (p.runs.empty()) {
            addLine(*pl, 0, 0, 0);
        } else if (p.runs.size() == 1 && !p.runs[0].text.contains(QLatin1Char('\t'))
                   && fontInfo(p.runs[0].format).width(p.runs[0].text) + pf.indent <= avail) {
            // The common case of a table cell: one run on one line.
            FontInfo &fi = fontInfo(p.runs[0].format);
            const QString &t = p.runs[0].text;
            const qreal w = fi.width(t);
            int trailingSpaces = 0;
            while (trailingSpaces < t.size() && t[t.size() - 1 - trailingSpaces] == QLatin1Char(' '))
                ++trailingSpaces;
            pl->frags.push_back(Frag{0, 0, int(t.size()), qreal(pf.indent), w});
            addLine(*pl, 0, pf.indent + w, trailingSpaces * fi.space);
        } else {
            breakLines(*pl, avail);
        }
        int h = pf.before + pf.after;
        for (const Line &l : pl->lines)
            h += l.height;
        pl->height = h;
        return pl;
    }

    // Greedy breaking at spaces; a word wider than the line is cut where it overflows.
    void breakLines(ParaLayout &pl, qreal avail)
    {
        const Paragraph &p = *pl.para;
        qreal x = p.format.indent;
        qreal trailing = 0; // width of the spaces ending the line so far
        int lineBegin = 0;
        bool lineHasContent = false;

        auto newLine = [&]() {
            addLine(pl, lineBegin, x, trailing);
            lineBegin = int(pl.frags.size());
            x = 0;
            trailing = 0;
            lineHasContent = false;
        };
        auto addFrag = [&](int run, int start, int len, qreal w, qreal trail) {
            if (len <= 0)
                return;
            if (int(pl.frags.size()) > lineBegin) {
                Frag &last = pl.frags.back();
                if (last.run == run && last.len > 0 && last.start + last.len == start) {
                    last.len += len;
                    last.width += w;
                    x += w;
                    trailing = trail;
                    lineHasContent = true;
                    return;
                }
            }
            pl.frags.push_back(Frag{run, start, len, x, w});
            x += w;
            trailing = trail;
            lineHasContent = true;
        };

        for (int ri = 0; ri < int(p.runs.size()); ++ri) {
            const QString &t = p.runs[size_t(ri)].text;
            FontInfo &fi = fontInfo(p.runs[size_t(ri)].format);
            int i = 0;
            const int n = int(t.size());
            while (i < n) {
                if (t[i] == QLatin1Char('\t')) {
                    const qreal next = (std::floor(x / kTabSize) + 1) * kTabSize;
                    if (next > avail && lineHasContent)
                        newLine();
                    const qreal stop = (std::floor(x / kTabSize) + 1) * kTabSize;
                    pl.frags.push_back(Frag{ri, i, 0, x, stop - x});
                    x = stop;
                    trailing = 0;
                    lineHasContent = true;
                    ++i;
                    continue;
                }
                // A word: non-space characters, then its spaces.
                int j = i;
                while (j < n && t[j] != QLatin1Char(' ') && t[j] != QLatin1Char('\t'))
                    ++j;
                int k = j;
                while (k < n && t[k] == QLatin1Char(' '))
                    ++k;
                const qreal wordW = fi.width(QStringView(t).mid(i, j - i));
                const qreal spaceW = (k - j) * fi.space;
                // A break is allowed before this word only after a space or a tab.
                const bool canBreak = lineHasContent && (trailing > 0 || (i == 0 && ri > 0 && breakAfterPrev(p, ri)));
                if (x + wordW > avail && canBreak)
                    newLine();
                if (x + wordW > avail && wordW > 0) {
                    // Still too wide: cut the word character by character.
                    int s = i;
                    while (s < j) {
                        int e = s;
                        qreal w = 0;
                        while (e < j) {
                            const qreal cw = fi.width(QStringView(t).mid(e, 1));
                            if (x + w + cw > avail && (e > s || lineHasContent))
                                break;
                            w += cw;
                            ++e;
                        }
                        if (e == s) {
                            newLine();
                            continue;
                        }
                        addFrag(ri, s, e - s, w, 0);
                        s = e;
                        if (s < j)
                            newLine();
                    }
                    if (k > j)
                        addFrag(ri, j, k - j, spaceW, spaceW);
                } else {
                    addFrag(ri, i, k - i, wordW + spaceW, k > j ? spaceW : 0);
                }
                i = k;
            }
        }
        newLine();
    }

    static bool breakAfterPrev(const Paragraph &p, int ri)
    {
        const QString &prev = p.runs[size_t(ri - 1)].text;
        return !prev.isEmpty() && (prev.back() == QLatin1Char(' ') || prev.back() == QLatin1Char('\t'));
    }

    void paintPara(const ParaLayout &pl, int x, int y)
    {
        const Paragraph &p = *pl.para;
        const ParaFormat &pf = p.format;
        const qreal avail = std::max(1, pl.width - pf.leftMargin - pf.rightMargin);
        qreal top = y + pf.before;
        for (const Line &line : pl.lines) {
            paintLine(pl, line, x + pf.leftMargin, top, avail);
            top += line.height;
        }
    }

    void paintLine(const ParaLayout &pl, const Line &line, qreal x, qreal top, qreal avail)
    {
        if (!painter)
            return; // measuring, or a page not being painted
        if (top >= bandBottom || top + line.height <= bandTop)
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
            FontInfo &info = fontInfo(run.format);
            const int fi = int(&info - fonts.data());
            if (info.paper.alpha() > 0)
                painter->fillRect(QRectF(x + off + f.x, top, f.width, line.height), info.paper);
            if (textDrawer && *textDrawer
                && (*textDrawer)(*painter, QPointF(x + off + f.x, baseline), QStringView(run.text).mid(f.start, f.len), info.font,
                                 info.ink))
                continue;
            if (currentFont != fi) {
                painter->setFont(info.font);
                painter->setPen(info.ink);
                currentFont = fi;
            }
            if (f.start == 0 && f.len == run.text.size())
                painter->drawText(QPointF(x + off + f.x, baseline), run.text);
            else
                painter->drawText(QPointF(x + off + f.x, baseline), run.text.mid(f.start, f.len));
        }
    }

    // ---- blocks and tables ----

    std::unique_ptr<BlocksLayout> layoutBlocks(const std::vector<Block> &blocks, int width, int depth)
    {
        auto bl = std::make_unique<BlocksLayout>();
        int y = 0;
        for (const Block &b : blocks) {
            BlockItem item;
            item.y = y;
            if (const auto *p = std::get_if<Paragraph>(&b)) {
                item.para = layoutPara(*p, width);
                y += item.para->height;
            } else {
                const Table &t = *std::get<std::unique_ptr<Table>>(b);
                item.table = layoutTable(t, width, depth + 1);
                y += item.table->height;
            }
            bl->items.push_back(std::move(item));
        }
        bl->height = y;
        return bl;
    }

    // Whether [top, bottom) reaches into the slice being painted.
    bool inBand(int top, int bottom) const { return top < bandBottom && bottom > bandTop; }

    void paintBlocks(const BlocksLayout &bl, int x, int y)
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

    static TableGeom geometry(const Table &t, int width)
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

    void layoutCell(CellLayout &cl, const Cell &cell, const TableGeom &g, int c, int depth)
    {
        cl.cell = &cell;
        const CellFormat &f = cell.format;
        const int boxW = g.boxRight(c + cell.colSpan) - g.boxLeft(c);
        const int contentW = std::max(1, boxW - f.border[0] - f.border[2] - f.margin[0] - f.margin[2]);
        cl.content = layoutBlocks(cell.blocks, contentW, depth);
        cl.contentHeight = cl.content->height;
        cl.height = std::max(f.minHeight, f.border[1] + f.border[3] + f.margin[1] + f.margin[3] + cl.contentHeight);
    }

    // Lays out rows [r0, r1] and fixes their heights, stretching the last row
    // a spanning cell covers so that the cell fits.
    void layoutRows(TableLayout &tl, int r0, int r1, int depth)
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
                layoutCell(tl.cells[size_t(r)][size_t(c)], cell, tl.geom, c, depth);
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

    // The last row of the group that starts at r0: rows tied together by row
    // spans. With a stream, the group's rows are loaded (top-level table
    // `block`; -1 for a table read whole).
    int groupEnd(const Table &t, int r0, int block = -1)
    {
        int end = r0;
        for (int r = r0; r <= end && r < int(t.rows.size()); ++r) {
            if (stream && block >= 0)
                stream->loadRows(block, r0, r);
            for (const Cell &cell : t.rows[size_t(r)])
                if (!cell.covered)
                    end = std::max(end, r + cell.rowSpan);
        }
        return std::min(end, int(t.rows.size()) - 1);
    }

    std::unique_ptr<TableLayout> layoutTable(const Table &t, int width, int depth)
    {
        auto tl = std::make_unique<TableLayout>();
        tl->table = &t;
        tl->geom = geometry(t, width);
        const int rows = int(t.rows.size());
        tl->cells.resize(size_t(rows));
        tl->rowHeights.assign(size_t(rows), 0);
        if (rows > 0)
            layoutRows(*tl, 0, rows - 1, depth);
        int h = t.format.before + t.format.after + 2 * tl->geom.frame;
        for (int r = 0; r < rows; ++r)
            h += tl->rowHeights[size_t(r)] + (r > 0 ? tl->geom.grid : 0);
        tl->height = h;
        return tl;
    }

    void paintTable(const TableLayout &tl, int x, int y)
    {
        const int rows = int(tl.table->rows.size());
        if (rows == 0)
            return;
        std::vector<int> tops(static_cast<size_t>(rows));
        int top = y + tl.table->format.before + tl.geom.frame;
        for (int r = 0; r < rows; ++r) {
            tops[size_t(r)] = top;
            top += tl.rowHeights[size_t(r)] + tl.geom.grid;
        }
        paintRowCells(tl, x, tops, 0, rows - 1);
        paintFrame(tl, x, tops[0], tops[size_t(rows - 1)] + tl.rowHeights[size_t(rows - 1)]);
    }

    // Paints the cells of rows [r0, r1] (whose tops are given) and the grid between them.
    void paintRowCells(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1)
    {
        if (!painter)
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
                const int last = std::min(r + cell.rowSpan, r1);
                const QRect box(x + g.boxLeft(c), tops[size_t(r)], g.boxRight(c + cell.colSpan) - g.boxLeft(c),
                                tops[size_t(last)] + tl.rowHeights[size_t(last)] - tops[size_t(r)]);
                if (!inBand(box.top(), box.top() + box.height() + g.grid))
                    continue;
                paintCell(tl.cells[size_t(r)][size_t(c)], box);
                if (g.grid > 0) {
                    const bool gridRight = c + cell.colSpan + 1 < n;
                    if (gridRight)
                        painter->fillRect(QRect(box.right() + 1, box.top(), g.grid, box.height()), gc);
                    if (last < r1)
                        painter->fillRect(QRect(box.left(), box.bottom() + 1, box.width() + (gridRight ? g.grid : 0), g.grid),
                                          gc);
                }
            }
    }

    void paintGridLine(const TableLayout &tl, int x, int y)
    {
        if (painter && tl.geom.grid > 0)
            painter->fillRect(QRect(x + tl.geom.left, y, tl.geom.right - tl.geom.left, tl.geom.grid),
                              QColor::fromRgba(tl.table->format.gridColor));
    }

    // The frame around the rows from top to bottom (outside the cells).
    void paintFrame(const TableLayout &tl, int x, int top, int bottom)
    {
        const int f = tl.geom.frame;
        if (f <= 0 || !painter)
            return;
        const QColor fc = QColor::fromRgba(tl.table->format.frameColor);
        const int l = x + tl.geom.left - f, r = x + tl.geom.right + f;
        const int tp = top - f, bt = bottom + f;
        painter->fillRect(QRect(l, tp, r - l, f), fc);
        painter->fillRect(QRect(l, bt - f, r - l, f), fc);
        painter->fillRect(QRect(l, tp, f, bt - tp), fc);
        painter->fillRect(QRect(r - f, tp, f, bt - tp), fc);
    }

    void paintCell(const CellLayout &cl, const QRect &box)
    {
        if (!cl.cell)
            return;
        const CellFormat &f = cl.cell->format;
        const QColor bc = QColor::fromRgba(f.borderColor);
        if (qAlpha(f.paper) > 0 && f.paper != 0xffffffff)
            painter->fillRect(box.adjusted(f.border[0], f.border[1], -f.border[2], -f.border[3]), QColor::fromRgba(f.paper));
        if (f.border[0] > 0)
            painter->fillRect(QRect(box.left(), box.top(), f.border[0], box.height()), bc);
        if (f.border[2] > 0)
            painter->fillRect(QRect(box.right() + 1 - f.border[2], box.top(), f.border[2], box.height()), bc);
        if (f.border[1] > 0)
            painter->fillRect(QRect(box.left(), box.top(), box.width(), f.border[1]), bc);
        if (f.border[3] > 0)
            painter->fillRect(QRect(box.left(), box.bottom() + 1 - f.border[3], box.width(), f.border[3]), bc);
        paintBlocks(*cl.content, box.left() + f.border[0] + f.margin[0], contentTop(cl, box));
    }

    // Where a cell's content starts, by its vertical alignment in its box.
    static int contentTop(const CellLayout &cl, const QRect &box)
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

    // ---- lines of a row taller than a page ----

    using Span = std::pair<int, int>; // top, bottom of a text line

    static void lineSpans(const BlocksLayout &bl, int y, std::vector<Span> &out)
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
                int top = y + item.y + tl.table->format.before + tl.geom.frame;
                std::vector<int> tops(tl.rowHeights.size());
                for (size_t r = 0; r < tops.size(); ++r) {
                    tops[r] = top;
                    top += tl.rowHeights[r] + tl.geom.grid;
                }
                if (!tops.empty())
                    rowSpans(tl, 0, tops, 0, int(tops.size()) - 1, out);
            }
        }
    }

    static void rowSpans(const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1, std::vector<Span> &out)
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

    // Sorts the text lines and joins the overlapping ones, once per tall row,
    // so that each page's cut is a binary search.
    static void mergeSpans(std::vector<Span> &spans)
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

    // The lowest place at or above limit (and below from) that cuts through no
    // text line; limit itself when every place would. merged as mergeSpans leaves it.
    static int cleanCut(const std::vector<Span> &merged, int from, int limit)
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

    // Where the slice after one that ended at cut starts, with room for
    // the next: at cut, unless the rows have no text line in that room
    // (margins, borders or a minimum height taller than a page); then at
    // their next text line, or a room above their bottom when none follows.
    // No page shows only the blank between, so a row takes pages for its
    // text, however tall it is. merged as mergeSpans leaves it.
    static int nextSliceStart(const std::vector<Span> &merged, int cut, int room, int bottom)
    {
        // The first joined line that ends below cut.
        auto it = std::upper_bound(merged.begin(), merged.end(), cut, [](int v, const Span &sp) { return v < sp.second; });
        if (it == merged.end())
            return std::max(cut, bottom - room);
        return it->first - cut >= room ? it->first : cut;
    }

    // ---- pages ----

    // Thrown when a one-page pass reaches the page after its own: that page
    // is done and nothing further needs laying out.
    struct PageDone {};
    // Thrown when a measuring pass has found as many pages as it was asked
    // for: the next pass takes the flow up at the last page found.
    struct Paused {};

    struct Flow {
        QRect body;
        // Every page painted through startPage (one pass), or none painted and
        // the page starts recorded (measure), or only targetPage painted.
        enum class Mode { All, Measure, One } mode = Mode::All;
        const std::function<QPainter *(int)> *startPage = nullptr;
        std::vector<PageStart> *starts = nullptr;
        QPainter *targetPainter = nullptr;
        int targetPage = 0;
        int pageLimit = INT_MAX;                     // measuring: pause once this many pages are known
        const std::function<bool()> *more = nullptr; // measuring: asked after each page found; false pauses
        int page = 0;
        int y = 0;
        PageStart safe; // the last place the flow can be taken up again from
    };

    void nextPage(Flow &fl)
    {
        ++fl.page;
        switch (fl.mode) {
        case Flow::Mode::All:
            painter = (*fl.startPage)(fl.page);
            break;
        case Flow::Mode::Measure:
            painter = nullptr;
            // A pass taken up at a page found before finds that page again.
            if (fl.page > int(fl.starts->size())) {
                fl.starts->push_back(fl.safe);
                if (fl.page >= fl.pageLimit || (fl.more && *fl.more && !(*fl.more)()))
                    throw Paused{};
            }
            break;
        case Flow::Mode::One:
            if (fl.page > fl.targetPage)
                throw PageDone{};
            painter = fl.page == fl.targetPage ? fl.targetPainter : nullptr;
            break;
        }
        currentFont = -1;
        fl.y = fl.body.top();
    }

    bool atTop(const Flow &fl) const { return atTop(fl, fl.y); }
    bool atTop(const Flow &fl, int y) const { return fl.page > 0 && y <= fl.body.top(); }

    // Paints rows [r0, r1], placed from tops on the current page, over as many
    // pages as they need; returns the top of the last slice, where the table
    // goes on. fl.y ends below the rows.
    int sliceRows(Flow &fl, const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1)
    {
        const int groupTop = tops[size_t(r0)];
        const int groupBottom = tops[size_t(r1)] + tl.rowHeights[size_t(r1)];
        std::vector<Span> spans;
        rowSpans(tl, x, tops, r0, r1, spans);
        mergeSpans(spans);
        // The rows' room on a page, below top. A frame thicker than a
        // quarter of the page would leave them less than half of it, or
        // nothing: they take half a page all the same, so that every page
        // moves them on by a good part of one.
        const auto roomBelow = [&](int top) {
            return std::max(std::max(1, fl.body.height() / 2), fl.body.bottom() + 1 - tl.geom.frame - top);
        };
        int shown = groupTop;    // rows' own y down to which they have been shown
        int sliceTop = groupTop; // where the current slice starts on its page
        for (;;) {
            const int room = roomBelow(sliceTop);
            const bool last = shown + room >= groupBottom;
            const int cut = last ? groupBottom : std::max(shown + 1, cleanCut(spans, shown, shown + room));
            if (painter) {
                painter->save();
                painter->setClipRect(QRect(0, sliceTop, 1 << 20, cut - shown));
                painter->translate(0, sliceTop - shown);
                bandTop = shown;
                bandBottom = cut;
                paintRowCells(tl, x, tops, r0, r1);
                bandTop = INT_MIN;
                bandBottom = INT_MAX;
                painter->restore();
                // The restore took back the font and pen set inside the slice.
                currentFont = -1;
            }
            if (last) {
                fl.y = sliceTop + (groupBottom - shown);
                return sliceTop;
            }
            paintFrame(tl, x, sliceTop, sliceTop + (cut - shown));
            nextPage(fl);
            fl.y += tl.geom.frame;
            sliceTop = fl.y;
            shown = nextSliceStart(spans, cut, roomBelow(sliceTop), groupBottom);
        }
    }

    void flowPara(Flow &fl, const Paragraph &p)
    {
        if (p.format.pageBreak)
            nextPage(fl);
        auto pl = layoutPara(p, fl.body.width());
        const ParaFormat &pf = p.format;
        const qreal avail = std::max(1, fl.body.width() - pf.leftMargin - pf.rightMargin);
        bool first = true;
        for (const Line &line : pl->lines) {
            const int need = line.height + (first ? pf.before : 0);
            if (fl.page == 0 || (fl.y + need > fl.body.bottom() + 1 && !atTop(fl)))
                nextPage(fl);
            if (first)
                fl.y += pf.before;
            first = false;
            paintLine(*pl, line, fl.body.left() + pf.leftMargin, fl.y, avail);
            fl.y += line.height;
        }
        fl.y += pf.after;
    }

    // Flows table t (top-level block `block`); from.row >= 0 takes it up at
    // that row group, as the flow stood there (from).
    void flowTable(Flow &fl, const Table &t, int block, const PageStart *from)
    {
        FlowTable &ft = flowTable(t, block, fl.body.width());
        TableLayout &tl = ft.layout;
        std::vector<int> &tops = ft.tops;
        const int rows = int(t.rows.size());
        const int x = fl.body.left();
        const int frame = tl.geom.frame, grid = tl.geom.grid;

        int segTop = -1; // top of the table's first row on the current page
        int r = 0;
        if (from && from->row >= 0) {
            r = from->row;
            segTop = from->segTop;
        } else {
            if (t.format.pageBreak || fl.page == 0)
                nextPage(fl);
            fl.y += t.format.before;
        }
        while (r < rows) {
            fl.safe = PageStart{block, r, fl.page, fl.y, segTop};
            // A row moves whole to the next page, with the rows its cells span.
            const int r1 = groupEnd(t, r, block);
            layoutRows(tl, r, r1, 0);
            int h = 0;
            for (int rr = r; rr <= r1; ++rr)
                h += tl.rowHeights[size_t(rr)] + (rr > r ? grid : 0);
            bool first = segTop < 0;
            if (!first && fl.y + grid + h + frame > fl.body.bottom() + 1) {
                paintFrame(tl, x, segTop, fl.y);
                nextPage(fl);
                first = true;
            } else if (first && fl.y + frame + h + frame > fl.body.bottom() + 1 && !atTop(fl)) {
                nextPage(fl);
            }
            if (first) {
                fl.y += frame;
                segTop = fl.y;
            } else {
                paintGridLine(tl, x, fl.y);
                fl.y += grid;
            }
            for (int rr = r; rr <= r1; ++rr) {
                tops[size_t(rr)] = fl.y;
                fl.y += tl.rowHeights[size_t(rr)] + (rr < r1 ? grid : 0);
            }
            if (fl.y + frame > fl.body.bottom() + 1 && atTop(fl, tops[size_t(r)] - frame)) {
                // Taller than a page: it goes on in slices over the next pages,
                // each cut between text lines where it can be.
                segTop = sliceRows(fl, tl, x, tops, r, r1);
            } else {
                paintRowCells(tl, x, tops, r, r1);
            }
            for (int rr = r; rr <= r1; ++rr)
                tl.cells[size_t(rr)].clear(); // painted: free the cells' layouts
            r = r1 + 1;
        }
        if (segTop >= 0) {
            paintFrame(tl, x, segTop, fl.y);
            fl.y += frame;
        }
        fl.y += t.format.after;
    }

    // A top-level table's layout as the flow keeps it between passes: the
    // row heights stay, the cells' layouts live only while their rows are
    // placed, so that a page laid out alone allocates no more than its rows.
    struct FlowTable {
        int width = 0;
        TableLayout layout;
        std::vector<int> tops;
    };
    std::vector<std::unique_ptr<FlowTable>> flowTables; // by block

    FlowTable &flowTable(const Table &t, int block, int width)
    {
        if (flowTables.size() != doc.blocks.size())
            flowTables.resize(doc.blocks.size());
        std::unique_ptr<FlowTable> &ft = flowTables[size_t(block)];
        if (!ft || ft->width != width) {
            ft = std::make_unique<FlowTable>();
            ft->width = width;
            ft->layout.table = &t;
            ft->layout.geom = geometry(t, width);
            ft->layout.cells.resize(t.rows.size());
            ft->layout.rowHeights.assign(t.rows.size(), 0);
            ft->tops.assign(t.rows.size(), 0);
        } else if (ft->tops.size() != t.rows.size()) {
            // The rows that came since with the rest of an open text.
            ft->layout.cells.resize(t.rows.size());
            ft->layout.rowHeights.resize(t.rows.size(), 0);
            ft->tops.resize(t.rows.size(), 0);
        }
        return *ft;
    }

    // Flows the blocks from `from` to the end of the document.
    void flow(Flow &fl, const PageStart &from)
    {
        fl.page = from.page;
        fl.y = from.y;
        currentFont = -1;
        for (int i = from.block; i < int(doc.blocks.size()); ++i) {
            const Block &b = doc.blocks[size_t(i)];
            const bool resumed = i == from.block;
            fl.safe = PageStart{i, -1, fl.page, fl.y, -1};
            if (stream && std::holds_alternative<Paragraph>(b))
                stream->loadParagraph(i);
            if (const auto *p = std::get_if<Paragraph>(&b))
                flowPara(fl, *p);
            else
                flowTable(fl, *std::get<std::unique_ptr<Table>>(b), i, resumed ? &from : nullptr);
        }
    }

    static PageStart documentStart(const QRect &body) { return PageStart{0, -1, 0, body.bottom() + 1, -1}; }

    int paginate(const QRect &body, const std::function<QPainter *(int)> &startPage)
    {
        Flow fl;
        fl.body = body;
        fl.startPage = &startPage;
        painter = nullptr;
        flow(fl, documentStart(body));
        painter = nullptr;
        return fl.page;
    }

    void beginMeasure(const QRect &body)
    {
        measuredBody = body;
        pageStarts.clear();
        measured = false;
    }

    bool measureMore(int pages, const std::function<bool()> &more)
    {
        if (measured || int(pageStarts.size()) >= pages)
            return measured;
        Flow fl;
        fl.body = measuredBody;
        fl.mode = Flow::Mode::Measure;
        fl.starts = &pageStarts;
        fl.pageLimit = pages;
        fl.more = &more;
        painter = nullptr;
        try {
            // Taken up where the last page found starts: what came before it
            // is laid out already.
            flow(fl, pageStarts.empty() ? documentStart(measuredBody) : pageStarts.back());
            // The end of an open text is not the document's: the last page
            // found may go on with the text still to come.
            measured = !(stream && stream->isOpen());
        } catch (const Paused &) {}
        painter = nullptr;
        return measured;
    }

    void paintPage(QPainter &target, int page)
    {
        if (page < 1 || page > int(pageStarts.size()))
            return;
        Flow fl;
        fl.body = measuredBody;
        fl.mode = Flow::Mode::One;
        fl.targetPainter = &target;
        fl.targetPage = page;
        painter = nullptr;
        try {
            flow(fl, pageStarts[size_t(page - 1)]);
        } catch (const PageDone &) {}
        painter = nullptr;
        bandTop = INT_MIN;
        bandBottom = INT_MAX;
    }

    QRect measuredBody;
    std::vector<PageStart> pageStarts; // [n - 1]: where the flow of page n is taken up
    bool measured = false;             // pageStarts holds every page
};

Layout::Layout(const Document &doc) : d(new Impl(doc, nullptr)) {}
Layout::Layout(Stream &stream) : d(new Impl(stream.document(), &stream)) {}
Layout::~Layout() { delete d; }

QString Layout::family(Face face)
{
    // The printouts' column widths were set for Arial, Times New Roman and
    // Courier New. Liberation Sans, Serif and Mono have the same advance
    // widths, so they are named explicitly rather than left to the system's
    // substitution (which may pick a wider face and break dates and amounts
    // onto two lines). The files are loaded from Debian's places when the
    // system has not registered them; without them the original name stands.
    struct Mapping {
        const char *original;
        const char *metricTwin;
        const char *file;
    };
    static const Mapping mappings[] = {
        {"Arial", "Liberation Sans", "LiberationSans"},
        {"Times New Roman", "Liberation Serif", "LiberationSerif"},
        {"Courier New", "Liberation Mono", "LiberationMono"},
    };
    static const QStringList families = [] {
        QStringList out;
        const QStringList known = QFontDatabase::families();
        for (const Mapping &m : mappings) {
            const QString twin = QString::fromLatin1(m.metricTwin);
            bool present = known.contains(twin);
            for (const char *folder : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"}) {
                if (present)
                    break;
                for (const char *style : {"-Regular", "-Bold", "-Italic", "-BoldItalic"}) {
                    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(folder) + QString::fromLatin1(m.file)
                                                                     + QString::fromLatin1(style) + QStringLiteral(".ttf"));
                    present = present || (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(twin));
                }
            }
            out << (present ? twin : QString::fromLatin1(m.original));
        }
        return out;
    }();
    switch (face) {
    case Face::Serif:
        return families.at(1);
    case Face::Mono:
        return families.at(2);
    case Face::Sans:
        break;
    }
    return families.at(0);
}

QFont Layout::font(const CharFormat &f)
{
    QFont font;
    font.setFamily(family(f.face));
    switch (f.face) {
    case Face::Serif:
        font.setStyleHint(QFont::Serif);
        break;
    case Face::Mono:
        font.setStyleHint(QFont::Monospace);
        break;
    case Face::Sans:
        font.setStyleHint(QFont::SansSerif);
        break;
    }
    font.setPixelSize(std::clamp(f.height, 1, 20000));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

int Layout::height(int width) { return d->layoutBlocks(d->doc.blocks, std::max(1, width), 0)->height; }

int Layout::paint(QPainter &painter, int x, int y, int width, const TextDrawer &drawText)
{
    d->painter = &painter;
    d->textDrawer = &drawText;
    d->currentFont = -1;
    auto bl = d->layoutBlocks(d->doc.blocks, std::max(1, width), 0);
    d->paintBlocks(*bl, x, y);
    d->painter = nullptr;
    d->textDrawer = nullptr;
    return bl->height;
}

int Layout::paginate(const QRect &bodyRect, const std::function<QPainter *(int page)> &startPage)
{
    return d->paginate(bodyRect, startPage);
}

int Layout::measure(const QRect &bodyRect)
{
    d->beginMeasure(bodyRect);
    d->measureMore(INT_MAX, {});
    return pageCount();
}

void Layout::beginMeasure(const QRect &bodyRect) { d->beginMeasure(bodyRect); }

bool Layout::measureMore(int pages, const std::function<bool()> &more) { return d->measureMore(pages, more); }

bool Layout::measured() const { return d->measured; }

int Layout::pageCount() const { return int(d->pageStarts.size()); }

void Layout::paintPage(QPainter &painter, int page, const TextDrawer &drawText)
{
    d->textDrawer = &drawText;
    d->paintPage(painter, page);
    d->textDrawer = nullptr;
}

} // namespace qtf
