#include "ui/keptplacement.h"
#include "ui/placement.h"

#include <QByteArray>
#include <QDialog>
#include <gtest/gtest.h>

using keptplacement::text;

TEST(KeptPlacement, FitsTheAvailableAreaWithItsFrame)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect belowATopBar(0, 30, 1024, 738);
    const QRect rightScreen(1024, 0, 1280, 1024);
    const QMargins none;
    const QMargins frame(4, 24, 4, 4);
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
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(fitPlacement(c.window, c.frame, c.available)), text(c.expected)) << c.what;
}

// Qt's saved geometry comes back fitted, a window that fits as it was.
TEST(KeptPlacement, SavedGeometryOpensWhole)
{
    QByteArray saved;
    keptplacement::expectOpensWhole({"a dialog",
                                     [&](const QRect &r) {
                                         QDialog d;
                                         d.setGeometry(r);
                                         saved = d.saveGeometry();
                                         return d.geometry();
                                     },
                                     [&](const keptplacement::Check &check) {
                                         QDialog d;
                                         EXPECT_TRUE(restorePlacement(d, saved));
                                         check(d);
                                     }});
    QDialog d;
    const QRect before = d.geometry();
    EXPECT_FALSE(restorePlacement(d, QByteArray("rubbish")));
    EXPECT_EQ(d.geometry(), before);
}
