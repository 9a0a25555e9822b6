// qtf::Layout: a parsed document laid out in dots and painted, whole or on
// pages, the pages measured in parts and painted one at a time. The work is
// in the parts it joins: fonts, line breaking (lines), tables, the canvas
// that paints or only measures, the pager and the flow over the pages.

#include "qtf/layout/qtflayout.h"

#include "qtf/layout/canvas.h"
#include "qtf/layout/flow.h"
#include "qtf/layout/fonts.h"
#include "qtf/layout/pager.h"
#include "qtf/layout/tables.h"

#include <climits>
#include <optional>
#include <vector>

namespace qtf {

struct Layout::Impl {
    const Document &doc;
    Stream *stream = nullptr; // reads top-level paragraphs and table rows as they are needed
    FontCache fonts;
    Canvas canvas;
    Flow flow;

    QRect measuredBody;
    std::vector<PageStart> pageStarts; // [n - 1]: where the flow of page n is taken up
    bool measured = false;             // pageStarts holds every page
    // Where the last pass came to the end of an open text, when it did: the
    // next pass goes on from there, not from the last page's start.
    std::optional<PageStart> textEnd;

    Impl(const Document &d, Stream *s) : doc(d), stream(s), fonts(d), canvas(fonts), flow(d, s, fonts, canvas) {}

    // Runs a pass through pager from `from`, the canvas on no painter after it.
    [[nodiscard]] FlowStep run(Pager &pager, const PageStart &from)
    {
        const FlowStep step = flow.run(pager, from);
        canvas.setPainter(nullptr);
        return step;
    }
};

Layout::Layout(const Document &doc) : d(new Impl(doc, nullptr)) {}
Layout::Layout(Stream &stream) : d(new Impl(stream.document(), &stream)) {}
Layout::~Layout() { delete d; }

int Layout::height(int width) { return layoutBlocks(d->fonts, d->doc.blocks, std::max(1, width), 0)->height; }

int Layout::paint(QPainter &painter, int x, int y, int width, const TextDrawer &drawText)
{
    d->canvas.setTextDrawer(&drawText);
    d->canvas.setPainter(&painter);
    auto bl = layoutBlocks(d->fonts, d->doc.blocks, std::max(1, width), 0);
    d->canvas.paintBlocks(*bl, x, y);
    d->canvas.setPainter(nullptr);
    d->canvas.setTextDrawer(nullptr);
    return bl->height;
}

int Layout::paginate(const QRect &bodyRect, const std::function<QPainter *(int page)> &startPage)
{
    Pager pager = Pager::paintingAll(bodyRect, startPage);
    // Every page painted: nothing stops the pass before the document's end.
    (void)d->run(pager, Flow::documentStart(bodyRect));
    return pager.page();
}

int Layout::measure(const QRect &bodyRect)
{
    beginMeasure(bodyRect);
    measureMore(INT_MAX, {});
    return pageCount();
}

void Layout::beginMeasure(const QRect &bodyRect)
{
    d->measuredBody = bodyRect;
    d->pageStarts.clear();
    d->measured = false;
    d->textEnd.reset();
}

bool Layout::measureMore(int pages, const std::function<bool()> &more)
{
    if (d->measured || int(d->pageStarts.size()) >= pages)
        return d->measured;
    Pager pager = Pager::measuring(d->measuredBody, d->pageStarts, pages, more);
    // Taken up where the last pass came to the end of the text so far, or
    // where the last page found starts: what came before is laid out
    // already.
    const PageStart from = d->textEnd ? *d->textEnd
        : d->pageStarts.empty()       ? Flow::documentStart(d->measuredBody)
                                      : d->pageStarts.back();
    d->textEnd.reset();
    if (d->run(pager, from) == FlowStep::On) {
        // The end of an open text is not the document's: the last page
        // found may go on with the text still to come.
        d->measured = !(d->stream && d->stream->isOpen());
        if (!d->measured)
            d->textEnd = d->flow.end();
    }
    return d->measured;
}

bool Layout::measured() const { return d->measured; }

int Layout::pageCount() const { return int(d->pageStarts.size()); }

qint64 Layout::rowsLaidOut() const { return d->flow.laidOut(); }

void Layout::paintPage(QPainter &painter, int page, const TextDrawer &drawText)
{
    if (page < 1 || page > int(d->pageStarts.size()))
        return;
    d->canvas.setTextDrawer(&drawText);
    Pager pager = Pager::onePage(d->measuredBody, page, painter);
    // Ends where the page after it begins, or at the document's end.
    (void)d->run(pager, d->pageStarts[size_t(page - 1)]);
    d->canvas.setTextDrawer(nullptr);
}

} // namespace qtf
