#pragma once

#include <QPointer>
#include <QProgressDialog>

// Every progress window of the program: a line of text, a bar and a cancel
// button, modal, titled with the program's title and centred over the
// window it works for. A message box or a file dialog (ui/messages.h) closes
// every progress window first, so that nothing covers it; a closed window
// does not show again.
class ProgressWindow : public QProgressDialog {
    Q_OBJECT
public:
    // over: the window the run works for; null for the modal window open
    // now, else the panel the main window shows. The window shows once the
    // run has taken showAfterMs.
    ProgressWindow(const QString &text, const QString &cancelText, int maximum, int showAfterMs, QWidget *over);
    ~ProgressWindow() override;

    void setVisible(bool visible) override;
    // The bar shows done of total (any count: bytes pass the range of an
    // int). A run that does not know its total (a check that tells only that
    // it goes on) shows a bar that moves, never one standing full.
    void showDone(qint64 done, qint64 total);
    bool isClosed() const { return m_closed; }

    // Reads the input that came for the window up to now, what the window
    // system still holds of it too: a click on the cancel made before now
    // counts.
    void readInputCome();
    // The last moment the run can be stopped, before a step that cannot be
    // undone: the input that came is read, and true when the run was
    // cancelled; else the cancel (its button, Esc, the close box) is
    // disabled until the window closes, on the screen before this returns,
    // so that no click is taken and then ignored.
    bool cancelledAtLastStop();
    bool pastLastStop() const { return m_pastLastStop; }

    // Closes every progress window there is.
    static void closeAll();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void placeOver();
    QPointer<QWidget> m_over;
    bool m_closed = false;
    bool m_pastLastStop = false;
};
