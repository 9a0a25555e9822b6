// Every drop-down opens whole on the screen, under a field at its right or
// bottom edge as anywhere else.

#include "ui/combo.h"
#include "ui/grid.h"
#include "ui/lookups.h"
#include "ui/period.h"
#include "ui/placement.h"

#include "ui/dropdowntest.h"
#include "ui/keptplacement.h"
#include "uitest.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>

using keptplacement::text;
using namespace dropdowntest;

TEST(DropPlacement, OpensWholeInTheAvailableArea)
{
    const QRect screen(0, 0, 800, 600);
    const QRect belowATopBar(0, 30, 800, 570);
    const QRect rightScreen(800, 0, 1024, 768);
    const QSize accounts(270, 324);
    const QSize reportRows(400, 324);
    struct Case {
        const char *what;
        QRect field;
        QSize drop;
        QRect available;
        QRect expected;
    } cases[] = {
        {"room under the field", {100, 100, 120, 24}, accounts, screen, {100, 124, 270, 324}},
        {"90 pixels from the right edge: moved left", {710, 100, 80, 24}, reportRows, screen, {400, 124, 400, 324}},
        {"ending exactly at the right edge", {530, 100, 80, 24}, accounts, screen, {530, 124, 270, 324}},
        {"a pixel over the right edge", {531, 100, 80, 24}, accounts, screen, {530, 124, 270, 324}},
        {"at the bottom: over the field", {100, 560, 120, 24}, accounts, screen, {100, 236, 270, 324}},
        {"ending exactly at the bottom", {100, 252, 120, 24}, accounts, screen, {100, 276, 270, 324}},
        {"a pixel short under it, less over it: cut under it", {100, 253, 120, 24}, accounts, screen, {100, 277, 270, 323}},
        {"at the bottom right corner", {730, 570, 60, 24}, reportRows, screen, {400, 246, 400, 324}},
        {"no room under or over: the larger side, cut to it", {100, 250, 120, 24}, {270, 400}, screen, {100, 274, 270, 326}},
        {"more room over: cut to it", {100, 330, 120, 24}, {270, 400}, screen, {100, 0, 270, 330}},
        {"under a top bar", {100, 400, 120, 24}, {270, 400}, belowATopBar, {100, 30, 270, 370}},
        {"off the left", {-50, 100, 120, 24}, accounts, screen, {0, 124, 270, 324}},
        {"wider than the screen", {100, 100, 120, 24}, {1000, 324}, screen, {0, 124, 800, 324}},
        {"under a field lower than the screen", {100, 700, 120, 24}, accounts, screen, {100, 276, 270, 324}},
        {"under a field as high as the screen", {100, 0, 120, 600}, accounts, screen, {100, 0, 270, 324}},
        {"on a screen to the right", {1700, 700, 80, 24}, reportRows, rightScreen, {1424, 376, 400, 324}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text(dropPlacement(c.field, c.drop, c.available)), text(c.expected)) << c.what;
        EXPECT_TRUE(c.available.contains(dropPlacement(c.field, c.drop, c.available))) << c.what;
    }
}

namespace {

// Rows enough for a drop-down as high as it gets.
QList<QVariantList> rows(int valueCount)
{
    QList<QVariantList> all;
    for (int i = 0; i < 40; ++i) {
        QVariantList row;
        for (int v = 0; v < valueCount; ++v)
            row.append(QStringLiteral("%1-%2").arg(i).arg(v));
        all.append(row);
    }
    return all;
}

// One kind of drop-down: its list, as the program fills it.
struct Kind {
    const char *what;
    std::function<xPopUpTable &()> list;
};

// A window's own list (the account form's report rows are 400 wide, the
// fixed assets report's lists 170).
xPopUpTable &ownList(int width)
{
    static std::map<int, std::unique_ptr<xPopUpTable>> lists;
    std::unique_ptr<xPopUpTable> &list = lists[width];
    if (!list) {
        list = std::make_unique<xPopUpTable>();
        list->AddIndex();
        list->AddColumn(QStringLiteral("Kood"), 70);
        list->AddColumn(QStringLiteral("Nimetus"), width - 70);
        list->displayColumn = 1;
        list->dropWidth = width;
        list->SetRows(rows(3));
    }
    return *list;
}

xPopUpTable &lookup(LookupKind kind)
{
    xPopUpTable &list = lookupList(kind);
    if (list.GetIndexCount() == 0)
        SetLookupColumns();
    if (list.GetCount() == 0)
        list.SetRows(rows(list.GetIndexCount()));
    return list;
}

std::vector<Kind> everyKind()
{
    return {
        {"the clients", []() -> xPopUpTable & { return lookup(LookupKind::Clients); }},
        {"the accounts", []() -> xPopUpTable & { return lookup(LookupKind::Accounts); }},
        {"the departments", []() -> xPopUpTable & { return lookup(LookupKind::Departments); }},
        {"the projects", []() -> xPopUpTable & { return lookup(LookupKind::Projects); }},
        {"the items", []() -> xPopUpTable & { return lookup(LookupKind::Items); }},
        {"the taxes", []() -> xPopUpTable & { return lookup(LookupKind::Taxes); }},
        {"the period presets",
         []() -> xPopUpTable & {
             static Period period;
             return period;
         }},
        {"a window's own list, 400 wide", []() -> xPopUpTable & { return ownList(400); }},
        {"a window's own list, 170 wide", []() -> xPopUpTable & { return ownList(170); }},
    };
}

} // namespace

namespace {

// Rows of `valueCount` values whose shown ones are `width` characters long.
QList<QVariantList> rows(int count, int valueCount, int width)
{
    QList<QVariantList> all;
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        for (int v = 0; v < valueCount; ++v)
            row.append(QStringLiteral("%1-%2").arg(i).arg(v).leftJustified(width, u'x'));
        all.append(row);
    }
    return all;
}

} // namespace

// A code field of `list` in a window of its own, not yet shown.
struct FieldWindow {
    explicit FieldWindow(xPopUpTable &list)
    {
        field.SetList(list);
        field.setGeometry(20, 20, 80, 24);
        window.resize(120, 64);
    }
    QWidget window;
    xCombo field{&window};
};

// A drop-down is as high as its rows, up to sixteen of them, the rest behind
// a vertical scroll bar; a horizontal one only when a text is wider than
// the room its column has, and then under the rows, hiding none.
TEST(DropDown, AsHighAsItsRowsWithScrollBarsOnlyForWhatIsHidden)
{
    constexpr int kLimit = 16;
    const struct {
        const char *what;
        int count;
        int width; // characters of each text
    } fillings[] = {
        {"one row", 1, 4},         {"two rows", 2, 4},    {"five rows", 5, 4},       {"sixteen rows", 16, 4},
        {"seventeen rows", 17, 4}, {"forty rows", 40, 4}, {"five long rows", 5, 80}, {"forty long rows", 40, 80},
    };
    for (const Kind &kind : everyKind()) {
        SCOPED_TRACE(kind.what);
        xPopUpTable &list = kind.list();
        const QList<QVariantList> before = [&] {
            QList<QVariantList> all;
            for (int r = 0; r < list.GetCount(); ++r)
                all.append(list.GetRow(r));
            return all;
        }();
        FieldWindow shown(list);
        QWidget &window = shown.window;
        xCombo &field = shown.field;
        window.move(screenArea().topLeft() + QPoint(20, 20));
        ASSERT_TRUE(showActive(window));
        for (const auto &f : fillings) {
            SCOPED_TRACE(f.what);
            list.SetRows(rows(f.count, list.GetIndexCount(), f.width));
            QTest::mouseClick(field.DropButton(), Qt::LeftButton);
            ASSERT_TRUE(list.IsOpen());
            QTableView *view = list.DropView();
            const int rowHeight = view->verticalHeader()->defaultSectionSize();
            EXPECT_EQ(view->viewport()->height(), std::min(f.count, kLimit) * rowHeight);
            EXPECT_EQ(view->verticalScrollBar()->isVisible(), f.count > kLimit);
            const bool long_ = f.width > 40;
            EXPECT_EQ(view->horizontalScrollBar()->isVisible(), long_);
            if (view->horizontalScrollBar()->isVisible()) {
                EXPECT_GT(view->horizontalScrollBar()->maximum(), 0) << "a scroll bar with nothing to scroll to";
            }
            // The last column reaches the right edge and holds its texts.
            const int last = list.columnCount() - 1;
            EXPECT_GE(view->columnViewportPosition(last) + view->columnWidth(last), view->viewport()->width());
            EXPECT_GE(view->columnWidth(last),
                      view->fontMetrics().horizontalAdvance(list.data(list.index(0, last), Qt::DisplayRole).toString()));
            list.CloseDrop();
        }
        list.SetRows(before);
    }
}

// A code field in a window.
TEST(DropDown, OpensWholeUnderAFieldAtTheEdgeOfTheScreen)
{
    for (const Kind &kind : everyKind()) {
        SCOPED_TRACE(kind.what);
        xPopUpTable &list = kind.list();
        FieldWindow shown(list);
        QWidget &window = shown.window;
        xCombo &field = shown.field;
        ASSERT_TRUE(showActive(window));
        ASSERT_NO_FATAL_FAILURE(expectDropsWholeAtEveryEdge(list, field));
    }
}

// A code column's editor in a grid's open row.
TEST(DropDown, OpensWholeUnderAGridCellAtTheEdgeOfTheScreen)
{
    for (const Kind &kind : everyKind()) {
        SCOPED_TRACE(kind.what);
        xPopUpTable &list = kind.list();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        GridCtrl grid(&window);
        layout->addWidget(&grid);
        xCombo field;
        field.SetList(list);
        grid.AddColumn(QStringLiteral("CODE"), QStringLiteral("Kood"), 80).Edit(field);
        grid.Add({list.Get(1, 0)});
        window.resize(200, 120);
        ASSERT_TRUE(showActive(window));
        grid.setFocus();
        grid.SetCursor(0);
        ASSERT_TRUE(grid.StartEdit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return field.isVisible(); }, 60000));
        ASSERT_NO_FATAL_FAILURE(expectDropsWholeAtEveryEdge(list, field));
        EXPECT_TRUE(grid.IsEdit()); // the drop-downs closed, the row stays open
        grid.CancelEdit();
    }
}

// Two screens side by side, the right one smaller: a field on the right one
// drops its list there, at its edges too; a field across the border drops
// it on the screen that holds most of the field.
TEST(DropDown, OpensOnTheScreenOfItsFieldOfTwoSideBySide)
{
    if (QGuiApplication::screens().size() < 2) {
        keptplacement::runOnScreens("screen-1024x768-and-800x600.json");
        return;
    }
    const QRect left = QGuiApplication::screens().at(0)->availableGeometry();
    const QRect right = QGuiApplication::screens().at(1)->availableGeometry();
    ASSERT_EQ(left.right() + 1, right.left()) << text(left) << " beside " << text(right);
    for (const Kind &kind : everyKind()) {
        SCOPED_TRACE(kind.what);
        xPopUpTable &list = kind.list();
        FieldWindow shown(list);
        QWidget &window = shown.window;
        xCombo &field = shown.field;
        window.move(right.topLeft() + QPoint(40, 40));
        ASSERT_TRUE(showActive(window));
        ASSERT_NO_FATAL_FAILURE(expectDropsWholeAtEveryEdge(list, field, right));
        const struct {
            const char *what;
            int onTheLeft; // pixels of the field on the left screen
            QRect area;
        } across[] = {
            {"across the border, most on the right screen", 20, right},
            {"across the border, most on the left screen", 60, left},
        };
        for (const auto &a : across) {
            SCOPED_TRACE(a.what);
            for (const Way &way : everyWay()) {
                SCOPED_TRACE(way.what);
                ASSERT_TRUE(moveFieldTo(QPoint(right.left() - a.onTheLeft, right.top() + right.height() / 3), field));
                ASSERT_NO_FATAL_FAILURE(expectDropsWhole(list, field, way, a.area));
            }
        }
    }
}
