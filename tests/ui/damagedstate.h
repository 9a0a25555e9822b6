#pragma once

#include "data/codepage.h"
#include "data/frame.h"
#include "data/globals.h"
#include "ui/grid.h"
#include "ui/keptplacement.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

// A window's state kept in the settings whose placement part is damaged
// (empty, plain bytes, a record of another kind, cut short) is not taken at
// all: the window opens as it does when it keeps nothing, placed first
// (placeFirst) and whole on the screen, with none of the state's other parts
// (its columns, its text size) taken. Run on a screen of 640 x 480, smaller
// than the first size of the larger windows, where a window left at its
// first size unfitted lies partly off the screen.
namespace damagedstate {

// Where a kind of window keeps its placement in the text of its settings
// slot: the placement's bytes read out of a kept text, and a kept text with
// other bytes in their place and every other part as it was.
struct Form {
    std::function<QByteArray(const QString &kept)> placementOf;
    std::function<QString(const QString &kept, const QByteArray &placement)> withPlacement;
};

// The placement in base64 before the first `separator` (the pickers) or
// after the last (the help window).
inline Form base64First(QChar separator)
{
    return {[separator](const QString &kept) { return QByteArray::fromBase64(kept.left(kept.indexOf(separator)).toLatin1()); },
            [separator](const QString &kept, const QByteArray &placement) {
                return QString::fromLatin1(placement.toBase64()) + kept.mid(kept.indexOf(separator));
            }};
}

inline Form base64Last(QChar separator)
{
    return {
        [separator](const QString &kept) { return QByteArray::fromBase64(kept.mid(kept.lastIndexOf(separator) + 1).toLatin1()); },
        [separator](const QString &kept, const QByteArray &placement) {
            return kept.left(kept.lastIndexOf(separator) + 1) + QString::fromLatin1(placement.toBase64());
        }};
}

// A frame of the placement's bytes and the columns' text (the company
// selection and the template chooser).
inline Form framedWithColumns()
{
    const auto read = [](const QString &kept, QByteArray &placement, QString &columns) {
        return frame::loadFromString(kept, [&](FrameReader &r) { return r.bytes(placement) && r.text(columns); });
    };
    return {[read](const QString &kept) {
                QByteArray placement;
                QString columns;
                EXPECT_TRUE(read(kept, placement, columns));
                return placement;
            },
            [read](const QString &kept, const QByteArray &placement) {
                QByteArray sound;
                QString columns;
                EXPECT_TRUE(read(kept, sound, columns));
                return frame::storeAsString([&](FrameWriter &w) {
                    w.bytes(placement);
                    w.text(columns);
                });
            }};
}

// The whole slot is the placement's frame (the main window).
inline Form wholeFrame()
{
    return {[](const QString &kept) { return toWindows1252(kept); },
            [](const QString &, const QByteArray &placement) { return fromWindows1252(placement); }};
}

// One kind of window. `keep` has a window of the kind keep its state in the
// settings as it does in use, placed at a rectangle and with its other parts
// changed from those it opens with; `open` builds the window as it opens
// from the settings and hands it to the check; `rest` tells the state of its
// other parts as text.
struct Window {
    const char *name;
    Form form;
    // The placement part as the window writes it when it holds nothing, and
    // a record of another kind that might stand in its place.
    QByteArray empty;
    QByteArray otherKind;
    std::function<void(const QRect &placement)> keep;
    std::function<void(const std::function<void(QWidget &)> &check)> open;
    std::function<QString(QWidget &)> rest;
};

// What QWidget::saveGeometry and QSplitter::saveState write: the records of
// another kind the windows keep their placements in, or beside them.
inline QByteArray widgetGeometry()
{
    QWidget w;
    w.setGeometry(40, 30, 300, 200);
    return w.saveGeometry();
}

inline QByteArray splitterState()
{
    QSplitter s;
    s.addWidget(new QWidget);
    s.addWidget(new QWidget);
    return s.saveState();
}

// A grid's columns changed from those it is built with: its first column
// twice as wide.
inline void widenFirstColumn(GridCtrl &grid)
{
    QStringList widths = grid.GetColumnWidths().split(u' ');
    ASSERT_FALSE(widths.isEmpty());
    widths[0] = QString::number(widths[0].toInt() * 2 + 10);
    grid.ColumnWidths(widths.join(u' '));
}

struct Damage {
    const char *what;
    std::function<QByteArray(const Window &window, const QByteArray &sound)> placement;
};

inline std::vector<Damage> damages()
{
    return {
        {"its placement part empty", [](const Window &w, const QByteArray &) { return w.empty; }},
        {"plain bytes in its placement part",
         [](const Window &, const QByteArray &) { return QByteArrayLiteral("Lodrek aken 640 x 480, vasakul ülal"); }},
        {"a record of another kind in its placement part", [](const Window &w, const QByteArray &) { return w.otherKind; }},
        {"its placement cut in half", [](const Window &, const QByteArray &sound) { return sound.left(sound.size() / 2); }},
        {"its placement's last byte cut off", [](const Window &, const QByteArray &sound) { return sound.chopped(1); }},
    };
}

// The window opened from the settings as they are, shown, to the check.
inline void opened(const Window &window, const std::function<void(QWidget &)> &check)
{
    window.open([&](QWidget &w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        check(w);
    });
}

// Each window kept with each damage opens as it does with nothing kept,
// whole on the screen; the same state kept sound is taken.
inline void expectEachPlacedFirstWhenDamaged(const std::vector<Window> &windows)
{
    if (keptplacement::text(QGuiApplication::primaryScreen()->geometry()) != "0,0 640x480") {
        keptplacement::runOnScreens("screen-640x480.json");
        return;
    }
    const QRect area = keptplacement::screenArea();
    const SettingsRecord nothingKept = Params();
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        Params() = nothingKept;
        std::string first;
        QString firstRest;
        opened(window, [&](QWidget &w) {
            first = keptplacement::text(w.geometry());
            firstRest = window.rest(w);
            EXPECT_TRUE(area.contains(w.frameGeometry()))
                << keptplacement::text(w.frameGeometry()) << " with its frame, on a screen of " << keptplacement::text(area);
        });

        // The state kept sound, in the slot the window keeps it in.
        const QRect placement(area.x() + 24, area.y() + 16, 480, 360);
        window.keep(placement);
        QList<int> changed;
        for (int slot = 0; slot < Params().size(); ++slot) {
            if (Params().slot(slot) != nothingKept.slot(slot))
                changed.append(slot);
        }
        ASSERT_EQ(changed.size(), 1) << "the state kept in one slot";
        const int slot = changed.first();
        const QString kept = Params().slot(slot);
        const QByteArray sound = window.form.placementOf(kept);
        ASSERT_FALSE(sound.isEmpty());
        ASSERT_EQ(window.form.withPlacement(kept, sound), kept);
        opened(window, [&](QWidget &w) {
            EXPECT_TRUE(keptplacement::text(w.geometry()) != first || window.rest(w) != firstRest)
                << "the sound state not taken: " << keptplacement::text(w.geometry()) << ", " << window.rest(w).toStdString();
        });

        for (const Damage &damage : damages()) {
            SCOPED_TRACE(damage.what);
            Params() = nothingKept;
            Params().setSlot(slot, window.form.withPlacement(kept, damage.placement(window, sound)));
            opened(window, [&](QWidget &w) {
                EXPECT_TRUE(area.contains(w.frameGeometry()))
                    << keptplacement::text(w.frameGeometry()) << " with its frame, on a screen of " << keptplacement::text(area);
                EXPECT_EQ(keptplacement::text(w.geometry()), first) << "placed first";
                EXPECT_EQ(window.rest(w), firstRest) << "nothing of the damaged state taken";
            });
        }
    }
    Params() = nothingKept;
}

} // namespace damagedstate
