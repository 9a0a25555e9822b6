#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

// A window's placement kept on a larger screen than the one the tests see
// (the offscreen screen: 800 x 800, or as the configfile given with
// QT_QPA_PLATFORM sets it) opens whole on it; one that fits opens as kept.
namespace keptplacement {

inline QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

inline std::string text(const QRect &r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
        + std::to_string(r.height());
}

struct Kept {
    const char *what;
    QRect placement;
};

// Partly off the right and the bottom (as 350, 247, 901 x 560 kept on
// 1600 x 1000 is on 1024 x 768), and larger than the whole screen.
inline std::vector<Kept> fromALargerScreen()
{
    const QRect s = screenArea();
    return {{"off the right and the bottom",
             QRect(s.x() + s.width() / 3, s.y() + s.height() / 3, s.width() * 7 / 8, s.height() * 3 / 4)},
            {"larger than the screen", QRect(s.x() + 20, s.y() + 20, s.width() * 3 / 2, s.height() * 4 / 3)}};
}

// Well inside the screen, with room for any window frame.
inline QRect fitting()
{
    const QRect s = screenArea();
    return QRect(s.x() + s.width() / 8, s.y() + s.height() / 6, s.width() / 2, s.height() / 2);
}

// One kind of window: `keep` places a window of the kind at a rectangle and
// has it keep its placement as it does in use, returning the rectangle it
// held (its minimum size may have grown it); `open` builds the window as it
// opens from what was kept and hands it to the check.
using Check = std::function<void(QWidget &)>;
struct Window {
    const char *name;
    std::function<QRect(const QRect &)> keep;
    std::function<void(const Check &)> open;
};

inline void expectOpensWhole(const Window &window)
{
    SCOPED_TRACE(window.name);
    const QRect area = screenArea();
    for (const Kept &kept : fromALargerScreen()) {
        SCOPED_TRACE(kept.what);
        window.keep(kept.placement);
        window.open([&](QWidget &w) {
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            EXPECT_TRUE(area.contains(w.frameGeometry()))
                << text(w.frameGeometry()) << " with its frame, on a screen of " << text(area);
            w.hide();
        });
    }
    const QRect kept = window.keep(fitting());
    window.open([&](QWidget &w) {
        EXPECT_EQ(text(w.geometry()), text(kept));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(text(w.geometry()), text(kept));
        w.hide();
    });
}

} // namespace keptplacement
