#pragma once

// Keys typed through the X server while a run works (ui/busyrun.h): the run
// is held as it starts (BusyRun's start hook) while the keys are typed, 5 to
// 10 ms apart, until every one has come into the program's queue, so each
// is typed while the run works, however fast the machine.

#include "ui/busyrun.h"
#include "ui/inputrules_fortests.h"
#include "xdisplay.h"
#include "ui/busyrun_fortests.h"

#include <QString>
#include <QTest>

// Holds the first run that starts from now on, types keys through the
// server meanwhile (to the window the desktop gave the keyboard, which the
// run holds), and lets the run go on once every key has come into the
// program's queue.
class HoldTheRun {
public:
    static constexpr int kCapMs = 120000;

    explicit HoldTheRun(const TypedKeys &keys)
    {
        busyrun::setStartHook([this, keys] {
            if (held)
                return;
            held = true;
            Typist hand;
            if (!hand.prepare(qEnvironmentVariable("DISPLAY"), keys, &why))
                return;
            const int before = inputrules::inputsWaiting();
            hand.sendSpaced(271, kCapMs);
            typed = QTest::qWaitFor(
                [&] { return hand.spacedDone() && inputrules::inputsWaiting() >= before + hand.keyEvents(hand.strokes()); },
                kCapMs);
            if (!hand.spacedWhy().isEmpty())
                why = hand.spacedWhy();
        });
    }
    ~HoldTheRun() { busyrun::setStartHook({}); }
    HoldTheRun(const HoldTheRun &) = delete;
    HoldTheRun &operator=(const HoldTheRun &) = delete;

    bool held = false;  // a run started
    bool typed = false; // and every key typed meanwhile waited in the program's queue
    QString why;
};

// Typed while the run works: two letters, an Enter that would close a box,
// a letter after it. Four keys that type something.
inline TypedKeys keysDuringTheRun()
{
    return TypedKeys().text(QStringLiteral("ab")).key(QStringLiteral("Return")).text(QStringLiteral("c"));
}

inline const QString kFourLeftUnused = QStringLiteral("Töö ajal tehtud klahvivajutusi jäi kasutamata: 4.");
