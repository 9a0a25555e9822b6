#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class ProgressWindow;

// The progress window of one file of a backup, restore or import: the text,
// a bar of the bytes done and a cancel button (ui/progresswindow.h), shown
// at once. step() keeps the window painted and tells whether the user
// cancelled.
//
// A task shows such windows one after another; a stop the user asked in one
// of them stops the task: every later step answers it, so a click read as a
// window closes (it came in the window's last moments) is not lost.
class ArchiveProgress {
public:
    // What the windows of one task share.
    struct Task {
        bool stopAsked = false;
        QList<ArchiveProgress *> open; // the task's windows, the last on top
    };

    ArchiveProgress(const QString &text, std::shared_ptr<Task> task);
    ~ArchiveProgress();
    ArchiveProgress(const ArchiveProgress &) = delete;
    ArchiveProgress &operator=(const ArchiveProgress &) = delete;

    // True when the user asked to stop.
    bool step(qint64 done, qint64 total);
    // The task's last moment to stop (TaskIo::lastStop, companies/taskio.h)
    // in the window it shows now, if any: true when the user asked to stop.
    static bool lastStop(Task &task);

    // What a test puts in the windows' place
    // (shell/archiveprogress_fortests.h).
    using Hook = std::function<bool(const QString &text, qint64 done, qint64 total)>;

private:
    QString m_text;
    std::shared_ptr<Task> m_task;
    std::unique_ptr<ProgressWindow> m_dialog;
};
