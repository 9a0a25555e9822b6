// The flow: a document's blocks placed on the pages of a pager, a step
// stopping the pass handed back as the value it is.

#include "qtf/layout/flow.h"

#include <algorithm>

namespace qtf {

// A top-level table's layout as the flow keeps it between passes: the
// row heights stay, the cells' layouts live only while their rows are
// placed, so that a page laid out alone allocates no more than its rows.
struct Flow::FlowTable {
    int width = 0;
    TableLayout layout;
    std::vector<int> tops;
};

Flow::Flow(const Document &doc, Stream *stream, FontCache &fonts, Canvas &canvas)
    : m_doc(doc), m_stream(stream), m_fonts(fonts), m_canvas(canvas)
{}

Flow::~Flow() = default;

FlowStep Flow::run(Pager &pager, PageStart from)
{
    pager.takeUp(from);
    m_canvas.setPainter(nullptr);
    for (int i = from.block; i < int(m_doc.blocks.size()); ++i) {
        const Block &b = m_doc.blocks[size_t(i)];
        const bool resumed = i == from.block;
        pager.safe = PageStart{i, -1, pager.page(), pager.y, -1};
        if (m_stream && std::holds_alternative<Paragraph>(b))
            m_stream->loadParagraph(i);
        const FlowStep step = std::holds_alternative<Paragraph>(b)
            ? flowPara(pager, std::get<Paragraph>(b))
            : flowTable(pager, *std::get<std::unique_ptr<Table>>(b), i, resumed ? &from : nullptr);
        if (step != FlowStep::On)
            return step;
    }
    const int blocks = int(m_doc.blocks.size());
    if (m_stream && blocks > 0 && m_stream->openTable() == blocks - 1)
        m_end = m_rowsEnd; // its rows go on in what comes
    else
        m_end = PageStart{blocks, -1, pager.page(), pager.y, -1};
    return FlowStep::On;
}

FlowStep Flow::nextPage(Pager &pager)
{
    const FlowStep step = pager.nextPage();
    if (step == FlowStep::On)
        m_canvas.setPainter(pager.painter());
    return step;
}

FlowStep Flow::flowPara(Pager &pager, const Paragraph &p)
{
    const QRect &body = pager.body();
    if (p.format.pageBreak) {
        if (const FlowStep s = nextPage(pager); s != FlowStep::On)
            return s;
    }
    auto pl = layoutPara(m_fonts, p, body.width());
    ++m_laidOut;
    const ParaFormat &pf = p.format;
    const qreal avail = std::max(1, body.width() - pf.leftMargin - pf.rightMargin);
    bool first = true;
    for (const Line &line : pl->lines) {
        const int need = line.height + (first ? pf.before : 0);
        if (pager.page() == 0 || (pager.y + need > body.bottom() + 1 && !pager.atTop())) {
            if (const FlowStep s = nextPage(pager); s != FlowStep::On)
                return s;
        }
        if (first)
            pager.y += pf.before;
        first = false;
        m_canvas.paintLine(*pl, line, body.left() + pf.leftMargin, pager.y, avail);
        pager.y += line.height;
    }
    pager.y += pf.after;
    return FlowStep::On;
}

// The last row of the group that starts at r0: rows tied together by row
// spans. With a stream, the group's rows are loaded (top-level table `block`).
int Flow::groupEnd(const Table &t, int r0, int block)
{
    int end = r0;
    for (int r = r0; r <= end && r < int(t.rows.size()); ++r) {
        if (m_stream)
            m_stream->loadRows(block, r0, r);
        for (const Cell &cell : t.rows[size_t(r)])
            if (!cell.covered)
                end = std::max(end, r + cell.rowSpan);
    }
    return std::min(end, int(t.rows.size()) - 1);
}

// Flows table t (top-level block `block`); from.row >= 0 takes it up at
// that row group, as the flow stood there (from).
FlowStep Flow::flowTable(Pager &pager, const Table &t, int block, const PageStart *from)
{
    const QRect &body = pager.body();
    FlowTable &ft = flowTable(t, block, body.width());
    TableLayout &tl = ft.layout;
    std::vector<int> &tops = ft.tops;
    const int rows = int(t.rows.size());
    const int x = body.left();
    const int frame = tl.geom.frame, grid = tl.geom.grid;

    int segTop = -1; // top of the table's first row on the current page
    int r = 0;
    if (from && from->row >= 0) {
        r = from->row;
        segTop = from->segTop;
    } else {
        if (t.format.pageBreak || pager.page() == 0) {
            if (const FlowStep s = nextPage(pager); s != FlowStep::On)
                return s;
        }
        pager.y += t.format.before;
    }
    while (r < rows) {
        pager.safe = PageStart{block, r, pager.page(), pager.y, segTop};
        // A row moves whole to the next page, with the rows its cells span.
        const int r1 = groupEnd(t, r, block);
        layoutRows(m_fonts, tl, r, r1, 0);
        m_laidOut += r1 - r + 1;
        int h = 0;
        for (int rr = r; rr <= r1; ++rr)
            h += tl.rowHeights[size_t(rr)] + (rr > r ? grid : 0);
        bool first = segTop < 0;
        if (!first && pager.y + grid + h + frame > body.bottom() + 1) {
            m_canvas.paintFrame(tl, x, segTop, pager.y);
            if (const FlowStep s = nextPage(pager); s != FlowStep::On)
                return s;
            first = true;
        } else if (first && pager.y + frame + h + frame > body.bottom() + 1 && !pager.atTop()) {
            if (const FlowStep s = nextPage(pager); s != FlowStep::On)
                return s;
        }
        if (first) {
            pager.y += frame;
            segTop = pager.y;
        } else {
            m_canvas.paintGridLine(tl, x, pager.y);
            pager.y += grid;
        }
        for (int rr = r; rr <= r1; ++rr) {
            tops[size_t(rr)] = pager.y;
            pager.y += tl.rowHeights[size_t(rr)] + (rr < r1 ? grid : 0);
        }
        if (pager.y + frame > body.bottom() + 1 && pager.atTop(tops[size_t(r)] - frame)) {
            // Taller than a page: it goes on in slices over the next pages,
            // each cut between text lines where it can be.
            if (const FlowStep s = sliceRows(pager, tl, x, tops, r, r1, segTop); s != FlowStep::On)
                return s;
        } else {
            m_canvas.paintRowCells(tl, x, tops, r, r1);
        }
        for (int rr = r; rr <= r1; ++rr)
            tl.cells[size_t(rr)].clear(); // painted: free the cells' layouts
        r = r1 + 1;
    }
    m_rowsEnd = PageStart{block, rows, pager.page(), pager.y, segTop};
    if (segTop >= 0) {
        m_canvas.paintFrame(tl, x, segTop, pager.y);
        pager.y += frame;
    }
    pager.y += t.format.after;
    return FlowStep::On;
}

// Paints rows [r0, r1], placed from tops on the current page, over as many
// pages as they need; lastTop becomes the top of the last slice, where the
// table goes on. pager.y ends below the rows.
FlowStep Flow::sliceRows(Pager &pager, const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1, int &lastTop)
{
    const QRect &body = pager.body();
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
        return std::max(std::max(1, body.height() / 2), body.bottom() + 1 - tl.geom.frame - top);
    };
    int shown = groupTop;    // rows' own y down to which they have been shown
    int sliceTop = groupTop; // where the current slice starts on its page
    for (;;) {
        const int room = roomBelow(sliceTop);
        const bool last = shown + room >= groupBottom;
        const int cut = last ? groupBottom : std::max(shown + 1, cleanCut(spans, shown, shown + room));
        m_canvas.paintSlice(tl, x, tops, r0, r1, shown, cut, sliceTop);
        if (last) {
            pager.y = sliceTop + (groupBottom - shown);
            lastTop = sliceTop;
            return FlowStep::On;
        }
        m_canvas.paintFrame(tl, x, sliceTop, sliceTop + (cut - shown));
        if (const FlowStep s = nextPage(pager); s != FlowStep::On)
            return s;
        pager.y += tl.geom.frame;
        sliceTop = pager.y;
        shown = nextSliceStart(spans, cut, roomBelow(sliceTop), groupBottom);
    }
}

Flow::FlowTable &Flow::flowTable(const Table &t, int block, int width)
{
    if (m_tables.size() != m_doc.blocks.size())
        m_tables.resize(m_doc.blocks.size());
    std::unique_ptr<FlowTable> &ft = m_tables[size_t(block)];
    if (!ft || ft->width != width) {
        ft = std::make_unique<FlowTable>();
        ft->width = width;
        ft->layout.table = &t;
        ft->layout.geom = geometry(m_fonts, t, width);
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

} // namespace qtf
