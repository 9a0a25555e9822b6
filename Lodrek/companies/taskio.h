#pragma once

#include <QString>
#include <functional>

// What a company file task (backup, restore, import) tells the user, how it
// shows its progress and how it closes and reopens the open company. The
// tasks open no window themselves: the shell passes its message boxes,
// progress windows and company opening; tests and fuzzers pass recorders.
struct TaskIo {
    enum class Kind { Warning, Info };
    // One message, given in the order the task meets it.
    std::function<void(Kind kind, const QString &text)> notice;

    // The progress of one file: called with the window's text as the file
    // starts; the step it returns gets the bytes done and the total and
    // answers true to stop. The file's progress ends when the step is dropped.
    using Step = std::function<bool(qint64 done, qint64 total)>;
    std::function<Step(const QString &text)> progress;
    // Asked once the result is made and synced, just before the first step
    // that cannot be undone (the books put in their place): the input that
    // came for the task's window up to now is read, and true when the user
    // stopped the task meanwhile (it then stops, nothing changed); else its
    // window's cancel is disabled, as the user sees it, until it closes.
    std::function<bool()> lastStop;

    // Opens the open company (companyDbPath) again after its connection was
    // closed for the task, its data reloaded when reload is set; false when it
    // did not open (the user has been told and no company is open).
    std::function<bool(bool reload)> reopenCompany;
    // Closes the open company for good (an import replaces it).
    std::function<void()> closeCompany;

    void warn(const QString &text) const
    {
        if (notice)
            notice(Kind::Warning, text);
    }
    void info(const QString &text) const
    {
        if (notice)
            notice(Kind::Info, text);
    }
    Step startProgress(const QString &text) const { return progress ? progress(text) : Step(); }
    bool stoppedAtLastStop() const { return lastStop && lastStop(); }
};
