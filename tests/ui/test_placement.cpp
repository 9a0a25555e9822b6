/*
 * Tests how a window's kept placement is fitted to the screen area that is there when it opens
 * again. A table drives fitPlacement with plain rectangles, so the screens it speaks of need not
 * exist. The other tests go through Qt's saved geometry: bytes from saveGeometry, or bytes put
 * together by hand, are given to restorePlacement, which tells whether it took them and must leave
 * the dialog alone when it did not.
 */
#include "data/globals.h"
#include "ui/keptplacement.h"
#include "ui/placement.h"

#include <QByteArray>
#include <QDataStream>
#include <QDialog>
#include <gtest/gtest.h>
#include <limits>

using keptplacement::text;

TEST(KeptPlacement, FitsTheAvailableAreaWithItsFrame)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect belowATopBar(0, 30, 1024, 738);
    const QRect rightScreen(1024, 0, 1280, 1024);
    const QMargins none;
    // Left, top, right, bottom. On the 1024 x 768 screen this frame leaves a window at most 1024 -
    // 4 - 4 = 1016 wide and 768 - 24 - 4 = 740 high, with its corner at 4, 24 or further in.
    const QMargins frame(4, 24, 4, 4);
    const QMargins wmFrame(1, 20, 1, 5);
    const QRect small(0, 0, 800, 600);
    // The window and expected rectangles leave the frame out; it is added around them. A window
    // 901 x 560 off the right and the bottom moves to 1024 - 901 = 123 and 768 - 560 = 208, and
    // with the frame to 1024 - 4 - 901 = 119 and 768 - 4 - 560 = 204. The size changes only where
    // it is larger than the room.
    struct Case {
        const char *what;
        QRect window;
        QMargins frame;
        QRect available;
        QRect expected;
    } cases[] = {
        {"fits with its frame", {100, 100, 600, 400}, frame, screen, {100, 100, 600, 400}},
        {"fits exactly with its frame", {4, 24, 1016, 740}, frame, screen, {4, 24, 1016, 740}},
        {"fits exactly without a frame", {0, 0, 1024, 768}, none, screen, {0, 0, 1024, 768}},
        {"kept on 1600 x 1000: off the right and the bottom", {350, 247, 901, 560}, none, screen, {123, 208, 901, 560}},
        {"the same with a frame", {350, 247, 901, 560}, frame, screen, {119, 204, 901, 560}},
        {"off the right only", {900, 100, 300, 200}, frame, screen, {720, 100, 300, 200}},
        {"off the bottom only", {100, 700, 300, 200}, frame, screen, {100, 564, 300, 200}},
        {"off the left", {-200, 100, 600, 400}, frame, screen, {4, 100, 600, 400}},
        {"its title bar off the top", {100, 10, 600, 400}, frame, screen, {100, 24, 600, 400}},
        {"above the free area", {100, 40, 600, 400}, frame, belowATopBar, {100, 54, 600, 400}},
        {"wider than the screen", {50, 100, 1500, 400}, frame, screen, {4, 100, 1016, 400}},
        {"higher than the screen", {100, 50, 600, 950}, frame, screen, {100, 24, 600, 740}},
        {"larger than the screen", {50, 30, 1500, 950}, frame, screen, {4, 24, 1016, 740}},
        {"larger and off the left and the top", {-100, -100, 2000, 1500}, frame, screen, {4, 24, 1016, 740}},
        {"on no screen", {3000, 2000, 300, 200}, frame, screen, {720, 564, 300, 200}},
        {"on a screen to the right", {1100, 900, 600, 400}, frame, rightScreen, {1100, 620, 600, 400}},
        {"kept on 1600 x 1000, a window manager's frame", {320, 160, 1250, 800}, wmFrame, screen, {1, 20, 1022, 743}},
        {"the same on 800 x 600", {320, 160, 1250, 800}, wmFrame, small, {1, 20, 798, 575}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(fitPlacement(c.window, c.frame, c.available)), text(c.expected)) << c.what;
}

namespace {

// A dialog that keeps its placement as the program's windows do: Qt's saved
// geometry in a settings slot.
constexpr int kSlot = 0;

// The two callbacks share nothing but the settings slot: each makes a dialog of its own, so what
// the second one shows can only come from the bytes the first one kept.
keptplacement::Window savingDialog()
{
    return {"a dialog",
            [](const QRect &r) {
                QDialog d;
                d.setGeometry(r);
                // The geometry is binary and the slot takes a string, hence base64 on the way in
                // and back.
                Params().setSlot(kSlot, QString::fromLatin1(d.saveGeometry().toBase64()));
                return d.geometry();
            },
            [](const keptplacement::Check &check) {
                QDialog d;
                EXPECT_TRUE(restorePlacement(d, QByteArray::fromBase64(Params().slot(kSlot).toLatin1())));
                check(d);
            }};
}

// Qt's saved geometry as its version 3 lays it out, for bytes no window
// writes.
QByteArray savedGeometry(quint32 magic, quint16 major, const QRect &r)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the bytes the same whichever Qt the tests are built with. The
    // casts below matter as well: quint16(0) writes two bytes where a plain 0 would write four and
    // shift all that follows.
    out.setVersion(QDataStream::Qt_4_0);
    out << magic << major << quint16(0) << r << r << qint32(0) << quint8(0) << quint8(0) << qint32(1600) << r;
    return bytes;
}

} // namespace

// Qt's saved geometry comes back fitted, a window that fits as it was.
TEST(KeptPlacement, SavedGeometryOpensWhole) { keptplacement::expectOpensWhole(savingDialog()); }

// Bytes that do not read leave the window as it was.
TEST(KeptPlacement, SavedGeometryThatDoesNotReadIsLeftOut)
{
    QDialog kept;
    kept.setGeometry(100, 100, 400, 300);
    const QByteArray good = kept.saveGeometry();
    const QRect fits(100, 100, 400, 300);
    // The corners are valid numbers, but x + width is max - 10 + 11, one past what an int holds.
    const QRect farOut(QPoint(std::numeric_limits<int>::max() - 10, 0), QPoint(std::numeric_limits<int>::max(), 10));
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"rubbish", QByteArray("rubbish")},
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() - 3)},
        {"another magic number", savedGeometry(0x1D9D0CC, 3, fits)},
        {"a later version", savedGeometry(0x1D9D0CB, 4, fits)},
        {"version 0", savedGeometry(0x1D9D0CB, 0, fits)},
        {"a corner far out", savedGeometry(0x1D9D0CB, 3, farOut)},
        {"turned inside out", savedGeometry(0x1D9D0CB, 3, QRect(QPoint(500, 500), QPoint(100, 100)))},
    };
    for (const Case &c : cases) {
        QDialog d;
        // Differs from the rectangle in the bytes, so that even a partly applied placement would
        // show.
        d.setGeometry(10, 20, 300, 200);
        EXPECT_FALSE(restorePlacement(d, c.bytes)) << c.what;
        EXPECT_EQ(text(d.geometry()), text(QRect(10, 20, 300, 200))) << c.what;
    }
    // The same handmade bytes with nothing altered are taken, so the cases above are refused for
    // the value they change and not for the layout.
    QDialog d;
    EXPECT_TRUE(restorePlacement(d, savedGeometry(0x1D9D0CB, 3, fits)));
    EXPECT_EQ(text(d.geometry()), text(fits));
}

// A window kept maximised opens maximised; its normal placement, fitted,
// waits for when it is restored.
TEST(KeptPlacement, SavedGeometryOfAMaximisedWindow)
{
    const QRect area = keptplacement::screenArea();
    // From the middle, three quarters of the width reach past the right edge: in an area 1024 wide
    // from 512 to 1280. The size itself fits, so fitting may move the window but not shrink it,
    // which the size check below relies on.
    const QRect offTheScreen(area.x() + area.width() / 2, area.y() + area.height() / 2, area.width() * 3 / 4, area.height() / 3);
    QDialog kept;
    kept.setGeometry(offTheScreen);
    kept.setWindowState(Qt::WindowMaximized);
    QDialog d;
    EXPECT_TRUE(restorePlacement(d, kept.saveGeometry()));
    EXPECT_TRUE(d.windowState() == Qt::WindowStates(Qt::WindowMaximized));
    EXPECT_EQ(d.normalGeometry().size(), offTheScreen.size());
    EXPECT_TRUE(area.contains(d.normalGeometry())) << text(d.normalGeometry());
}
