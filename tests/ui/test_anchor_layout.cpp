/*
 * Checks where AnchorLayout puts controls in a 600 by 400 window at a fixed zoom, after a resize
 * and after a control is taken out. The tests share one process-wide zoom, so those that compare
 * exact pixels set it before they build a Panel, whose constructor places and fits everything. The
 * fixture then puts the measured zoom back for the next test.
 */
#include "ui/anchorlayout.h"
#include "ui/anchorlayout_fortests.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Restores the measured zoom after each test.
class AnchorLayoutTest : public ::testing::Test {
protected:
    void TearDown() override { anchorlayout::setZoomNumerators(0, 0); }
};

struct Panel {
    // Declared first so that it is destroyed last: the controls become its children, and it would
    // otherwise delete members it does not own.
    QWidget owner;
    QPushButton addBtn, deleteBtn, closeBtn;
    QWidget grid, label;
    AnchorLayout *lay = nullptr;

    Panel()
    {
        lay = new AnchorLayout(&owner, QStringLiteral("ListLayout"), {600, 400});
        lay->place(&addBtn, QStringLiteral("addBtn"), Anchor::left(4, 60), Anchor::top(4, 20));
        lay->place(&deleteBtn, QStringLiteral("deleteBtn"), Anchor::left(64, 64), Anchor::top(4, 20));
        lay->place(&closeBtn, QStringLiteral("closeBtn"), Anchor::right(4, 64), Anchor::top(4, 20));
        lay->place(&grid, QStringLiteral("gridCtrl"), Anchor::leftRight(4, 4), Anchor::topBottom(28, 4));
        lay->place(&label, QStringLiteral("dv___4"), Anchor::left(4, 56), Anchor::bottom(72, 28));
        lay->fitOwner();
    }
};

} // namespace

TEST_F(AnchorLayoutTest, UnscaledAtTheBaseNumeratorsAndFollowsEdges)
{
    anchorlayout::setZoomNumerators(99, 13);
    Panel p;
    EXPECT_EQ(p.owner.objectName(), QStringLiteral("ListLayout"));
    EXPECT_EQ(p.owner.minimumSize(), QSize(600, 400));
    EXPECT_EQ(p.owner.size(), QSize(600, 400));
    EXPECT_EQ(p.addBtn.parentWidget(), &p.owner);
    EXPECT_EQ(p.grid.objectName(), QStringLiteral("gridCtrl"));
    EXPECT_EQ(p.addBtn.geometry(), QRect(4, 4, 60, 20));
    // From the right edge: 600 - 4 - 64 = 532.
    EXPECT_EQ(p.closeBtn.geometry(), QRect(532, 4, 64, 20));
    EXPECT_EQ(p.grid.geometry(), QRect(4, 28, 592, 368));
    // From the bottom edge: 400 - 72 - 28 = 300.
    EXPECT_EQ(p.label.geometry(), QRect(4, 300, 56, 28));

    // Wider and taller: the right-anchored button follows, the grid stretches,
    // the bottom-anchored label keeps its distance, the left ones stay.
    p.owner.resize(800, 500);
    // The window is never shown, so resize alone does not run the layout.
    p.lay->setGeometry(p.owner.rect());
    EXPECT_EQ(p.addBtn.geometry(), QRect(4, 4, 60, 20));
    EXPECT_EQ(p.closeBtn.geometry(), QRect(732, 4, 64, 20));
    EXPECT_EQ(p.grid.geometry(), QRect(4, 28, 792, 468));
    EXPECT_EQ(p.label.geometry(), QRect(4, 400, 56, 28));
}

TEST_F(AnchorLayoutTest, EachValueIsZoomedAndTruncatedOnItsOwn)
{
    anchorlayout::setZoomNumerators(150, 13);
    Panel p;
    // With 150 over 99 the fraction is dropped: 4 gives 6 and 60 gives 90. Heights stay, as 13 is
    // the vertical base.
    EXPECT_EQ(p.addBtn.geometry(), QRect(6, 4, 90, 20));
    EXPECT_EQ(p.deleteBtn.geometry(), QRect(96, 4, 96, 20));
    EXPECT_EQ(p.owner.minimumSize(), QSize(600 * 150 / 99, 400));
    EXPECT_EQ(AnchorLayout::zoomX(1), 1);
    EXPECT_EQ(AnchorLayout::zoomX(2), 3);
}

TEST_F(AnchorLayoutTest, MeasuredZoomNeverShrinks)
{
    // No numerators are set here, so this holds for whatever font is measured.
    EXPECT_GE(AnchorLayout::zoomX(99), 99);
    EXPECT_GE(AnchorLayout::zoomY(13), 13);
    EXPECT_GE(titleFontZ().pixelSize(), 14);
    EXPECT_TRUE(titleFontZ().bold());
}

TEST_F(AnchorLayoutTest, TakingAControlOutLeavesTheOthersPlaced)
{
    anchorlayout::setZoomNumerators(99, 13);
    Panel p;
    QLayoutItem *item = p.lay->takeAt(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->widget(), &p.addBtn);
    // The caller owns a taken item; deleting it leaves the button itself alive.
    delete item;
    EXPECT_EQ(p.lay->count(), 4);
    p.owner.resize(700, 400);
    p.lay->setGeometry(p.owner.rect());
    EXPECT_EQ(p.closeBtn.geometry(), QRect(632, 4, 64, 20));
}
