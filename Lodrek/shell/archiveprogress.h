#pragma once

#include <QString>
#include <functional>
#include <memory>

class ProgressWindow;

// The progress window of one file of a backup, restore or import: the text,
// a bar of the bytes done and a cancel button (ui/progresswindow.h), shown
// at once. step() keeps the window painted and tells whether the user
// cancelled.
class ArchiveProgress {
public:
    explicit ArchiveProgress(const QString &text);
    ~ArchiveProgress();
    ArchiveProgress(const ArchiveProgress &) = delete;
    ArchiveProgress &operator=(const ArchiveProgress &) = delete;

    // True when the user asked to stop.
    bool step(qint64 done, qint64 total);

    // For tests: while set, no window is shown and every step asks the hook
    // instead (text of the window, bytes done, total; true = cancel).
    using Hook = std::function<bool(const QString &text, qint64 done, qint64 total)>;
    static void setTestHook(Hook hook);

private:
    QString m_text;
    std::unique_ptr<ProgressWindow> m_dialog;
};
