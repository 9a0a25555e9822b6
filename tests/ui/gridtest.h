#pragma once

// What a user does to a grid's cells and sees of them, for the tests of the
// grid and of the windows that hold one.

#include "ui/grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTest>

// What lies at x pixels from the left edge of a cell, once the cell is
// scrolled into view: the grid, or the editor open over the cell; the point
// is in its coordinates.
struct CellPoint {
    QWidget *widget;
    QPoint pos;
};

inline CellPoint cellPoint(GridCtrl &grid, int row, int col, int x)
{
    grid.scrollTo(grid.CellIndex(row, col)); // the user brings the cell into view
    const QRect cell = grid.visualRect(grid.CellIndex(row, col));
    const QPoint at(cell.left() + x, cell.center().y());
    QWidget *target = grid.viewport()->childAt(at);
    if (!target)
        target = grid.viewport();
    return {target, target->mapFrom(grid.viewport(), at)};
}

// Where the user's click on the check box of a cell lands: on its square,
// which the cell display and the box both draw at the cell's left edge.
inline CellPoint cellBoxPoint(GridCtrl &grid, int row, int col)
{
    return cellPoint(grid, row, col, 3 + grid.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &grid) / 2);
}

// One click of the left button on the box of a cell.
inline void clickCellBox(GridCtrl &grid, int row, int col)
{
    const CellPoint p = cellBoxPoint(grid, row, col);
    QTest::mouseClick(p.widget, Qt::LeftButton, {}, p.pos);
}

// A double click as the window system sends one: a click, then the second
// press as a double click and its release, each to what lies there then.
inline void doubleClickCellBox(GridCtrl &grid, int row, int col)
{
    clickCellBox(grid, row, col);
    const CellPoint p = cellBoxPoint(grid, row, col);
    QTest::mouseDClick(p.widget, Qt::LeftButton, {}, p.pos);
    const CellPoint after = cellBoxPoint(grid, row, col);
    QTest::mouseRelease(after.widget, Qt::LeftButton, {}, after.pos);
}

// Whether a cell of the column shows text whole, as the cell display draws
// it: in the grid's font, inside the style's text margins of a cell as wide
// as the column left of its grid line.
inline bool columnShowsWhole(GridCtrl &grid, int col, const QString &text)
{
    QStyleOptionViewItem opt;
    opt.initFrom(grid.viewport());
    opt.widget = &grid;
    opt.font = grid.font();
    opt.fontMetrics = QFontMetrics(grid.font());
    opt.text = text;
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = grid.textElideMode();
    opt.rect = QRect(0, 0, grid.columnWidth(col) - (grid.showGrid() ? 1 : 0), grid.verticalHeader()->defaultSectionSize());
    const QRect textRect = grid.style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, &grid);
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return opt.fontMetrics.elidedText(text, opt.textElideMode, textRect.width() - 2 * margin) == text;
}

// The date every date column must show whole.
// Whether the header draws the heading of col whole: its caption fits the
// room the style leaves it in the section, beside the sort arrow where the
// column shows one.
inline bool headingShowsWhole(GridCtrl &grid, int col)
{
    const QHeaderView *h = grid.horizontalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.orientation = Qt::Horizontal;
    opt.state |= QStyle::State_Horizontal;
    opt.rect = QRect(0, 0, h->sectionSize(col), h->height());
    opt.text = grid.Column(col).Caption();
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() == col)
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    const QRect label = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
    return h->fontMetrics().horizontalAdvance(opt.text) <= label.width();
}

inline const QString &wholeDate()
{
    static const QString date = QStringLiteral("31.12.2026");
    return date;
}
