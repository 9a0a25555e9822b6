#pragma once

// A code field's drop-down opened under a field at the screen's edges, as
// the user opens it, for the tests of the field and of the windows that
// hold one.

#include "ui/combo.h"
#include "ui/keptplacement.h"

#include <QPoint>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <vector>

namespace dropdowntest {

using keptplacement::screenArea;
using keptplacement::text;

// Where the field is put: its top left corner on the screen. Its window
// stays within the screen's left and top edges (the offscreen screen moves
// one past them): a field far inside its window stays as near the place as
// that lets it.
struct Edge {
    const char *what;
    std::function<QPoint(const QRect &screen, const QSize &field)> at;
};

inline std::vector<Edge> everyEdge()
{
    return {
        {"90 pixels from the right edge",
         [](const QRect &s, const QSize &field) {
             return QPoint(s.right() + 1 - 90, s.top() + s.height() / 4 - field.height());
         }},
        {"at the bottom edge",
         [](const QRect &s, const QSize &field) { return QPoint(s.left() + s.width() / 3, s.bottom() + 1 - field.height()); }},
        {"at the bottom right corner",
         [](const QRect &s, const QSize &field) {
             return QPoint(s.right() + 1 - field.width(), s.bottom() + 1 - field.height());
         }},
    };
}

// How the user drops the list down.
struct Way {
    const char *what;
    std::function<void(xCombo &)> drop;
};

inline std::vector<Way> everyWay()
{
    return {
        {"the drop button", [](xCombo &field) { QTest::mouseClick(field.DropButton(), Qt::LeftButton); }},
        {"Alt+Down",
         [](xCombo &field) {
             field.setFocus();
             QTest::keyClick(&field, Qt::Key_Down, Qt::AltModifier);
         }},
    };
}

// Moves the shown window so that the field's top left corner is at the
// edge's place; false when it does not get there.
// Moves the shown window so that the field's top left corner is at `at`;
// false when it does not get there.
inline bool moveFieldTo(const QPoint &at, QWidget &field)
{
    QWidget &window = *field.window();
    const QPoint now = field.mapToGlobal(QPoint(0, 0));
    // The window's own rectangle, not its frame's, which the window system
    // tells only later.
    window.setGeometry(window.geometry().translated(at - now));
    if (QTest::qWaitFor([&] { return field.mapToGlobal(QPoint(0, 0)) == at; }, 60000))
        return true;
    ADD_FAILURE() << "the field is at " << text(QRect(field.mapToGlobal(QPoint(0, 0)), field.size())) << ", not at "
                  << text(QRect(at, field.size()));
    return false;
}

// The same at the edge's place on the screen of free area `s`.
inline bool moveFieldTo(const Edge &edge, QWidget &field, const QRect &s = screenArea())
{
    const QWidget &window = *field.window();
    const QPoint now = field.mapToGlobal(QPoint(0, 0));
    const QPoint nearest(now.x() - window.frameGeometry().left() + s.left(), now.y() - window.frameGeometry().top() + s.top());
    const QPoint wanted = edge.at(s, field.size());
    return moveFieldTo(QPoint(std::max(wanted.x(), nearest.x()), std::max(wanted.y(), nearest.y())), field);
}

// The list dropped `way` lies whole in `area`, the free area of the field's
// screen, beside the field.
inline void expectDropsWhole(xPopUpTable &list, xCombo &field, const Way &way, const QRect &area = screenArea())
{
    way.drop(field);
    ASSERT_TRUE(list.IsOpen());
    QTableView *view = list.DropView();
    const QRect fieldRect(field.mapToGlobal(QPoint(0, 0)), field.size());
    const QRect drop = view->geometry();
    EXPECT_TRUE(area.contains(drop)) << text(drop) << " under the field at " << text(fieldRect) << ", on a screen of "
                                     << text(area);
    EXPECT_FALSE(drop.intersects(fieldRect)) << text(drop) << " over the field at " << text(fieldRect);
    EXPECT_EQ(drop.width(), list.dropWidth);
    list.CloseDrop();
}

// The field's list dropped at every edge of the screen of free area `area`,
// every way.
inline void expectDropsWholeAtEveryEdge(xPopUpTable &list, xCombo &field, const QRect &area = screenArea())
{
    for (const Edge &edge : everyEdge()) {
        SCOPED_TRACE(edge.what);
        for (const Way &way : everyWay()) {
            SCOPED_TRACE(way.what);
            ASSERT_TRUE(field.isVisible());
            ASSERT_TRUE(moveFieldTo(edge, field, area));
            ASSERT_NO_FATAL_FAILURE(expectDropsWhole(list, field, way, area));
        }
    }
}

} // namespace dropdowntest
