#include "qtf/layout/pager.h"

#include <QPainter>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qtf;

namespace {

const QRect kBody(200, 400, 4560, 6415);

// What a pager is given, and what it did with it.
struct Fixture {
    QPainter pagePainter[4]; // [n]: the painter startPage gives page n
    QPainter target;
    std::vector<int> started; // the pages startPage was asked for
    std::function<QPainter *(int)> startPage = [this](int n) {
        started.push_back(n);
        return &pagePainter[n];
    };
    std::vector<PageStart> starts;
    int asked = 0, stopAt = INT_MAX; // `more` says stop when asked the stopAt-th time
    std::function<bool()> more = [this] { return ++asked < stopAt; };

    // The painter's name: "-" none, "target", or the page startPage gave it for.
    std::string name(const QPainter *p) const
    {
        if (!p)
            return "-";
        if (p == &target)
            return "target";
        for (int n = 0; n < 4; ++n)
            if (p == &pagePainter[n])
                return std::to_string(n);
        return "?";
    }
};

struct Turn {
    FlowStep step;
    int page;
    std::string painter; // of the page turned to, as Fixture::name (a stop: none turned to)
};

} // namespace

// Each pass turns its pages as the flow asks: painting every page on the
// painter its page is given, measuring (recording where each page new to it
// starts, pausing at the pages asked for or when told), or painting one page
// alone; a pass taken up at a page already found finds it again.
TEST(QtfPager, EachPassTurnsItsPagesAndStopsWhereItShould)
{
    const struct {
        const char *name;
        std::function<Pager(Fixture &)> make;
        PageStart from;
        std::vector<Turn> turns;
        int recorded; // starts after the turns (of those a case put in first)
    } cases[] = {
        {"every page painted",
         [](Fixture &f) { return Pager::paintingAll(kBody, f.startPage); },
         PageStart{},
         {{FlowStep::On, 1, "1"}, {FlowStep::On, 2, "2"}, {FlowStep::On, 3, "3"}},
         0},
        {"measured to the pages asked for",
         [](Fixture &f) { return Pager::measuring(kBody, f.starts, 3, f.more); },
         PageStart{},
         {{FlowStep::On, 1, "-"}, {FlowStep::On, 2, "-"}, {FlowStep::Paused, 3, ""}},
         3},
        {"measured until told to stop",
         [](Fixture &f) {
             f.stopAt = 2;
             return Pager::measuring(kBody, f.starts, INT_MAX, f.more);
         },
         PageStart{},
         {{FlowStep::On, 1, "-"}, {FlowStep::Paused, 2, ""}},
         2},
        {"measured on from the last page found",
         [](Fixture &f) {
             f.starts = {PageStart{0, -1, 0, 0, -1}, PageStart{7, -1, 1, 900, -1}};
             return Pager::measuring(kBody, f.starts, 3, f.more);
         },
         PageStart{7, -1, 1, 900, -1},
         {{FlowStep::On, 2, "-"}, {FlowStep::Paused, 3, ""}},
         3},
        {"one page from its start",
         [](Fixture &f) { return Pager::onePage(kBody, 2, f.target); },
         PageStart{0, -1, 1, 5000, -1},
         {{FlowStep::On, 2, "target"}, {FlowStep::PageDone, 3, ""}},
         0},
        {"one page after others laid out unpainted",
         [](Fixture &f) { return Pager::onePage(kBody, 3, f.target); },
         PageStart{},
         {{FlowStep::On, 1, "-"}, {FlowStep::On, 2, "-"}, {FlowStep::On, 3, "target"}, {FlowStep::PageDone, 4, ""}},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Pager pager = c.make(f);
        const size_t found = f.starts.size();
        pager.takeUp(c.from);
        EXPECT_EQ(pager.page(), c.from.page);
        std::vector<int> painted;
        for (size_t i = 0; i < c.turns.size(); ++i) {
            SCOPED_TRACE(i);
            pager.y = 7000;
            pager.safe = PageStart{int(i) + 10, -1, pager.page(), pager.y, -1};
            const FlowStep step = pager.nextPage();
            EXPECT_EQ(step, c.turns[i].step);
            EXPECT_EQ(pager.page(), c.turns[i].page);
            if (step != FlowStep::On)
                continue; // the pass stops: no page turned to
            EXPECT_EQ(f.name(pager.painter()), c.turns[i].painter);
            EXPECT_EQ(pager.y, kBody.top());
            if (f.name(pager.painter()) != "-" && f.name(pager.painter()) != "target")
                painted.push_back(pager.page());
        }
        EXPECT_EQ(f.started, painted);
        ASSERT_EQ(int(f.starts.size()), c.recorded);
        // A page new to the measure is recorded as the flow stood at its turn.
        for (int n = int(found) + 1; n <= c.recorded; ++n)
            EXPECT_EQ(f.starts[size_t(n - 1)].block, n - c.from.page - 1 + 10) << "page " << n;
    }
}
