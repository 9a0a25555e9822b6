#pragma once

// The pages of one pass of the layout's flow: which page comes next, on
// which painter, and when the pass stops. Inside the layout only.

#include <QRect>
#include <climits>
#include <functional>
#include <vector>

class QPainter;

namespace qtf {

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

// What a step of the flow comes to: it goes on, or the pass stops there with
// what it came for. The flow hands a stop back up as it is, laying out
// nothing further.
enum class FlowStep {
    On,       // the flow goes on (at the document's end: the pass is through)
    Paused,   // measuring: the pages asked for are found
    PageDone, // painting one page: the flow has come to the page after it
};

// One pass over the pages, in one of three ways: every page painted, the
// pages measured (nothing painted, where each page starts recorded), or one
// page painted alone. The flow turns the page when the next line or row does
// not fit; the pager says whether it goes on and where the new page paints.
//
//   Pager pager = Pager::measuring(body, starts, 10, more);
//   pager.takeUp(from);
//   ...                           // the flow records pager.safe as it goes
//   if (const FlowStep s = pager.nextPage(); s != FlowStep::On)
//       return s;                 // paused: starts has ten pages
//   canvas.setPainter(pager.painter());
class Pager {
public:
    // The pager keeps the functions and the painter it is given: they must
    // outlive it.
    //
    // Every page painted: startPage(n) gives the painter of page n.
    static Pager paintingAll(const QRect &body, const std::function<QPainter *(int page)> &startPage);
    // Nothing painted; each page found the first time is recorded in starts
    // (starts[n - 1] for page n, as safe stands at its turn). Pauses once
    // `pages` pages are known, or when `more`, asked after each page found,
    // returns false.
    static Pager measuring(const QRect &body, std::vector<PageStart> &starts, int pages, const std::function<bool()> &more);
    // Page `page` painted on target, the pages before it laid out unpainted;
    // the pass ends where the page after it begins.
    static Pager onePage(const QRect &body, int page, QPainter &target);

    const QRect &body() const { return m_body; }
    // The page the flow is on, from 1 (0 before the first page).
    int page() const { return m_page; }
    // The painter of that page; nullptr when it is not painted.
    QPainter *painter() const { return m_painter; }

    // Takes the flow up at a place recorded before (or the document's start).
    void takeUp(const PageStart &from);
    // Turns to the next page, the flow at its top: FlowStep::On, or the step the
    // pass stops at, nothing on the new page to be laid out.
    [[nodiscard]] FlowStep nextPage();
    // Whether a place on the page is at its top: nothing above it.
    bool atTop(int at) const { return m_page > 0 && at <= m_body.top(); }
    bool atTop() const { return atTop(y); }

    // Where the flow stands on the page.
    int y = 0;
    // The last place the flow can be taken up again from, kept by the flow.
    PageStart safe;

private:
    enum class Mode { All, Measure, One };
    Pager(Mode mode, const QRect &body) : m_mode(mode), m_body(body) {}

    Mode m_mode;
    QRect m_body;
    int m_page = 0;
    QPainter *m_painter = nullptr;
    const std::function<QPainter *(int)> *m_startPage = nullptr; // All
    std::vector<PageStart> *m_starts = nullptr;                  // Measure
    int m_pageLimit = INT_MAX;                                   // Measure
    const std::function<bool()> *m_more = nullptr;               // Measure
    QPainter *m_target = nullptr;                                // One
    int m_targetPage = 0;                                        // One
};

} // namespace qtf
