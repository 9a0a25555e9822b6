#pragma once

#include <functional>

// One click, one run. While a run works synchronously (a renumbering, a
// costing run, a save, a delete, a list's load, a window's first read of
// what it shows) the busy cursor shows and the windows that were open when
// it started are held (ui/inputrules.h): a click, the wheel or a drop made
// to them meanwhile is dropped when the run ends, not played afterwards (a
// second click queued behind the first would run the work once more, from
// what the first left in the fields), and the first one beeps; the keys typed
// meanwhile wait and are played in order to the window on top after the run,
// as if typed then; when a box ends or interrupts the run (an information,
// a warning, a question, in the run or as it ends) they are dropped instead,
// not played into the box, which says how many (ui/messages.h). Windows the
// run opens (its progress window, a message box, a file dialog) take input
// as usual.
//
//   void EntryNoDlg::Renumber()
//   {
//       const BusyRun busy;
//       ...
//   }
//
// Runs may nest: the windows are let go when the outermost run ends.
class BusyRun {
public:
    BusyRun();
    ~BusyRun();
    BusyRun(const BusyRun &) = delete;
    BusyRun &operator=(const BusyRun &) = delete;

    // True while a run works.
    static bool isRunning();
};

// While a run waits for the user in a window of its own (a message box, a
// file dialog), the normal cursor shows.
class BusyPause {
public:
    BusyPause();
    ~BusyPause();
    BusyPause(const BusyPause &) = delete;
    BusyPause &operator=(const BusyPause &) = delete;

private:
    bool m_paused = false;
};
