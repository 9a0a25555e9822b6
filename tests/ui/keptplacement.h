#pragma once

#include "data/globals.h"
#include "ui/placement.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

// A window's placement kept on a larger screen than the one the tests see
// (the offscreen screen: 800 x 800, or as the configfile given with
// QT_QPA_PLATFORM sets it) opens whole on it, fitted by fitPlacement; one
// kept partly off the screen opens whole; one that fits opens as kept.
//
// A placement kept on the larger screen is kept as the user keeps it there:
// the test runs once more in a program of its own on a screen of 1600 x 1000
// (`screen-1600x1000.json`), which keeps each placement in the settings and
// hands the settings slots it wrote back; the window then opens from those.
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

// Kept on this screen, partly off the right and the bottom (as 350, 247,
// 901 x 560 would be on 1024 x 768), and larger than the whole screen.
inline std::vector<Kept> partlyOffTheScreen()
{
    const QRect s = screenArea();
    return {{"off the right and the bottom",
             QRect(s.x() + s.width() / 3, s.y() + s.height() / 3, s.width() * 7 / 8, s.height() * 3 / 4)},
            {"larger than the screen", QRect(s.x() + 20, s.y() + 20, s.width() * 3 / 2, s.height() * 4 / 3)}};
}

// The larger screen and what was kept on it: as wide as the help window,
// the company selection and the invoice picker were kept there (1,350 to
// 1,450 pixels), and a smaller window in its bottom right part.
inline constexpr QRect largerScreen(0, 0, 1600, 1000);
inline std::vector<Kept> onTheLargerScreen()
{
    return {{"1400 x 860 on 1600 x 1000", QRect(100, 60, 1400, 860)},
            {"in the bottom right part of 1600 x 1000", QRect(880, 480, 660, 440)}};
}

// Well inside the screen, with room for any window frame.
inline QRect fitting()
{
    const QRect s = screenArea();
    return QRect(s.x() + s.width() / 8, s.y() + s.height() / 6, s.width() / 2, s.height() / 2);
}

// One kind of window: `keep` places a window of the kind at a rectangle and
// has it keep its placement in the settings as it does in use, returning the
// rectangle it held (its minimum size may have grown it); `open` builds the
// window as it opens from what was kept and hands it to the check.
using Check = std::function<void(QWidget &)>;
struct Window {
    const char *name;
    std::function<QRect(const QRect &)> keep;
    std::function<void(const Check &)> open;
};

// Set in the program that keeps the placements on the larger screen: the
// folder it leaves them in.
inline constexpr char kKeptFolderVariable[] = "LODREK_KEPT_ON_A_LARGER_SCREEN";

inline QString keptFile(const QString &folder, size_t window, size_t kept)
{
    return QDir(folder).filePath(QStringLiteral("%1-%2").arg(window).arg(kept));
}

// What one placement kept: the rectangle the window held and the settings
// slots keeping it wrote.
struct KeptSettings {
    QRect held;
    QList<qint32> slotIndexes;
    QStringList slotTexts;
};

// In the program on the larger screen: keeps each placement of each window.
inline void keepOnThisScreen(const std::vector<Window> &windows, const QString &folder)
{
    ASSERT_EQ(text(QGuiApplication::primaryScreen()->geometry()), text(largerScreen));
    for (size_t w = 0; w < windows.size(); ++w) {
        for (size_t k = 0; k < onTheLargerScreen().size(); ++k) {
            const SettingsRecord before = Params();
            KeptSettings kept;
            kept.held = windows[w].keep(onTheLargerScreen()[k].placement);
            for (int slot = 0; slot < Params().size(); ++slot) {
                if (Params().slot(slot) != before.slot(slot)) {
                    kept.slotIndexes.append(slot);
                    kept.slotTexts.append(Params().slot(slot));
                }
            }
            QFile file(keptFile(folder, w, k));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
            QDataStream out(&file);
            out << kept.held << kept.slotIndexes << kept.slotTexts;
            ASSERT_TRUE(file.flush());
        }
    }
}

// Runs the test that is running once more, in a program of its own, on the
// offscreen screens `screens` (a file of tests/support/) lays out, with the
// environment variable `name` set to `value` when a name is given.
inline void runOnScreens(const char *screens, const QString &name = {}, const QString &value = {})
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    run.setProgram(QCoreApplication::applicationFilePath());
    run.setArguments({QStringLiteral("--gtest_filter=%1.%2")
                          .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This test alone, whole: not a shard of a run, and no report written
    // over this run's.
    for (const QString &key : env.keys()) {
        if (key.startsWith(QLatin1String("GTEST_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=" LODREK_SOURCE_DIR "/tests/support/") + QString::fromLatin1(screens));
    if (!name.isEmpty())
        env.insert(name, value);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start();
    // Generous bounds: only a run that hangs meets them.
    ASSERT_TRUE(run.waitForStarted(10 * 60 * 1000)) << run.errorString().toStdString();
    ASSERT_TRUE(run.waitForFinished(10 * 60 * 1000)) << run.errorString().toStdString();
    ASSERT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0) << "on " << screens << ":\n"
                                                                                 << run.readAll().toStdString();
}

// Runs the test that is running once more on the larger screen, which keeps
// the placements in `folder`.
inline void keepOnALargerScreen(const QString &folder)
{
    runOnScreens("screen-1600x1000.json", QString::fromLatin1(kKeptFolderVariable), folder);
}

inline KeptSettings readKept(const QString &folder, size_t window, size_t kept)
{
    KeptSettings settings;
    QFile file(keptFile(folder, window, kept));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QDataStream in(&file);
    in >> settings.held >> settings.slotIndexes >> settings.slotTexts;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(settings.slotIndexes.size(), settings.slotTexts.size());
    EXPECT_FALSE(settings.slotIndexes.isEmpty()) << "nothing kept";
    return settings;
}

inline QMargins frameMargins(const QWidget &w)
{
    const QRect inner = w.geometry();
    const QRect outer = w.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The frame the window system gives a window on this screen.
inline QMargins windowFrame()
{
    QWidget shown;
    shown.setGeometry(fitting());
    shown.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
    return frameMargins(shown);
}

// Kept to the screen's edges: whole with the window system's frame, and
// filling the free area without a frame (as a window maximised by hand
// where the frame is narrower).
inline std::vector<Kept> toTheEdges(const QMargins &frame)
{
    const QRect s = screenArea();
    return {{"whole with its frame, to the screen's edges", s.marginsRemoved(frame)},
            {"the whole free area without its frame", s}};
}

inline void showAndCheck(QWidget &w, const std::function<void()> &check)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    check();
    w.hide();
}

// Each window, kept partly off this screen, kept on the larger screen and
// kept where it fits, opens as the rule at the top says.
inline void expectEachOpensWhole(const std::vector<Window> &windows)
{
    if (const QString folder = qEnvironmentVariable(kKeptFolderVariable); !folder.isEmpty()) {
        keepOnThisScreen(windows, folder);
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    keepOnALargerScreen(folder.path());
    if (::testing::Test::HasFatalFailure())
        return;
    const QRect area = screenArea();
    for (size_t w = 0; w < windows.size(); ++w) {
        const Window &window = windows[w];
        SCOPED_TRACE(window.name);
        for (const Kept &kept : partlyOffTheScreen()) {
            SCOPED_TRACE(kept.what);
            window.keep(kept.placement);
            window.open([&](QWidget &opened) {
                showAndCheck(opened, [&] {
                    EXPECT_TRUE(area.contains(opened.frameGeometry()))
                        << text(opened.frameGeometry()) << " with its frame, on a screen of " << text(area);
                });
            });
        }
        for (size_t k = 0; k < onTheLargerScreen().size(); ++k) {
            SCOPED_TRACE(onTheLargerScreen()[k].what);
            const KeptSettings kept = readKept(folder.path(), w, k);
            for (qsizetype i = 0; i < kept.slotIndexes.size() && i < kept.slotTexts.size(); ++i)
                Params().setSlot(kept.slotIndexes[i], kept.slotTexts[i]);
            // Opened from a window already on the screen, whose frame tells
            // the frame it will have.
            QWidget onTheScreen;
            onTheScreen.setGeometry(fitting());
            onTheScreen.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&onTheScreen));
            window.open([&](QWidget &opened) {
                showAndCheck(opened, [&] {
                    EXPECT_TRUE(area.contains(opened.frameGeometry()))
                        << text(opened.frameGeometry()) << " with its frame, on a screen of " << text(area);
                    EXPECT_EQ(text(opened.geometry()), text(fitPlacement(kept.held, frameMargins(opened), area)))
                        << "kept at " << text(kept.held);
                });
            });
        }
        const QRect kept = window.keep(fitting());
        window.open([&](QWidget &opened) {
            EXPECT_EQ(text(opened.geometry()), text(kept));
            showAndCheck(opened, [&] { EXPECT_EQ(text(opened.geometry()), text(kept)); });
        });
        // Placed before the window system gives it its frame, the window
        // comes back as kept when that frame fits, and within the screen
        // once it has it.
        const QMargins frame = windowFrame();
        for (const Kept &edges : toTheEdges(frame)) {
            SCOPED_TRACE(edges.what);
            const QRect held = window.keep(edges.placement);
            window.open([&](QWidget &opened) {
                showAndCheck(opened, [&] {
                    EXPECT_TRUE(area.contains(opened.frameGeometry()))
                        << text(opened.frameGeometry()) << " with its frame, on a screen of " << text(area);
                    EXPECT_EQ(text(opened.geometry()), text(fitPlacement(held, frameMargins(opened), area)))
                        << "kept at " << text(held);
                });
            });
        }
    }
}

inline void expectOpensWhole(const Window &window) { expectEachOpensWhole({window}); }

} // namespace keptplacement
