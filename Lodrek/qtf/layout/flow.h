#pragma once

// The document flowed onto pages: paragraphs line by line and tables a row
// group at a time, turning the page through a pager. Inside the layout only.

#include "qtf/layout/canvas.h"
#include "qtf/layout/fonts.h"
#include "qtf/layout/pager.h"
#include "qtf/layout/tables.h"
#include "qtf/qtf.h"

#include <memory>
#include <vector>

namespace qtf {

// Flows a document's top-level blocks onto the pages of a pager, painting
// through a canvas on each page's painter. A paragraph's lines go on a page
// while they fit; a table row moves whole to the next page with the rows its
// cells span, and a row taller than a page goes on in slices cut between its
// text lines. With a stream, each paragraph and row group is loaded as the
// flow comes to it.
//
//   Pager pager = Pager::onePage(body, n, painter);
//   flow.run(pager, starts[n - 1]); // FlowStep::PageDone: page n is painted
class Flow {
public:
    Flow(const Document &doc, Stream *stream, FontCache &fonts, Canvas &canvas);
    ~Flow();
    Flow(const Flow &) = delete;
    Flow &operator=(const Flow &) = delete;

    // Where the flow of a document starts: before its first page.
    static PageStart documentStart(const QRect &body) { return PageStart{0, -1, 0, body.bottom() + 1, -1}; }

    // Flows the blocks from `from` (documentStart, or a place the pager
    // recorded) to the document's end; FlowStep::On there, else the step the
    // pager stopped the pass at. The canvas is left on the last page's
    // painter. `from` is a copy: a measuring pass adds to the list it may
    // come from.
    [[nodiscard]] FlowStep run(Pager &pager, PageStart from);
    // Where the last pass that came to the document's end stood there: the
    // place to take the flow up again when more of an open text comes,
    // within the table still being written (at the row after its last) or
    // after the last block.
    const PageStart &end() const { return m_end; }
    // The table rows and paragraphs laid out so far, those laid out again
    // counted again: the work done, for tests.
    qint64 laidOut() const { return m_laidOut; }

private:
    struct FlowTable;

    [[nodiscard]] FlowStep nextPage(Pager &pager);
    [[nodiscard]] FlowStep flowPara(Pager &pager, const Paragraph &p);
    [[nodiscard]] FlowStep flowTable(Pager &pager, const Table &t, int block, const PageStart *from);
    [[nodiscard]] FlowStep sliceRows(Pager &pager, const TableLayout &tl, int x, const std::vector<int> &tops, int r0, int r1,
                                     int &lastTop);
    int groupEnd(const Table &t, int r0, int block);
    FlowTable &flowTable(const Table &t, int block, int width);

    const Document &m_doc;
    Stream *m_stream;
    FontCache &m_fonts;
    Canvas &m_canvas;
    std::vector<std::unique_ptr<FlowTable>> m_tables; // by block
    PageStart m_rowsEnd;                              // after the last row of the table flowed last, before its closing frame
    PageStart m_end;
    qint64 m_laidOut = 0;
};

} // namespace qtf
