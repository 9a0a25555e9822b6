#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class ProgressWindow;

// The progress window of a run: a count of steps against a total, and the
// user's cancel. The window (ui/progresswindow.h) appears over the window
// the run works for only when the run takes a while; every step and poll
// lets the pending events through, so the program answers meanwhile. A
// message box closes the window; should the run go on, a new one appears.
class ReportProgress {
public:
    // Over the window over (null: see ProgressWindow), cancelled with "Katkesta".
    explicit ReportProgress(QWidget *over = nullptr);
    // Cancelled with a button of that text.
    ReportProgress(QWidget *over, const QString &cancelText);
    ~ReportProgress();
    ReportProgress(const ReportProgress &) = delete;
    ReportProgress &operator=(const ReportProgress &) = delete;

    // Position 0 of total, not cancelled, no window.
    void Reset(int total);
    // One step further; false when the user has cancelled (from then on
    // every Step and Canceled says so).
    bool Step();
    // Polls for a cancel without advancing; true when cancelled.
    bool Canceled();
    // Sets the position and the total (a total still growing) and polls;
    // true when cancelled.
    bool SetCanceled(int position, int total);
    // The line above the bar.
    void SetText(const QString &text);
    // Closes the window (the position stays).
    void Close();

    int position() const { return m_position; }
    int total() const { return m_total; }
    bool isCanceled() const { return m_canceled; }

    // What a test puts in the window's place (ui/reportprogress_fortests.h).
    using Hook = std::function<bool(int position, int total)>;

private:
    bool poll();
    QPointer<QWidget> m_over;
    QString m_cancelText;
    QString m_text;
    int m_position = 0;
    int m_total = 0;
    bool m_canceled = false;
    std::unique_ptr<ProgressWindow> m_dialog;
};
