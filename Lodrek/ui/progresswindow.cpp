#include "ui/progresswindow.h"
#include "ui/progresswindow_fortests.h"

#include "data/globals.h"
#include "ui/inputrules.h"
#include "ui/panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QList>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QtGui/private/qguiapplication_p.h>
#include <algorithm>
#include <qpa/qplatformintegration.h>

namespace {

QList<ProgressWindow *> &openWindows()
{
    static QList<ProgressWindow *> windows;
    return windows;
}

bool &shownAtOnce()
{
    static bool atOnce = false;
    return atOnce;
}

// The window a run works for when its caller names none: the modal window
// open now (a dialog that started the run), else the panel the main window
// shows.
QWidget *windowWorkedFor(QWidget *over)
{
    if (over)
        return over;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !qobject_cast<ProgressWindow *>(modal))
        return modal;
    return currentPanel();
}

} // namespace

ProgressWindow::ProgressWindow(const QString &text, const QString &cancelText, int maximum, int showAfterMs, QWidget *over)
    : QProgressDialog(text, cancelText, 0, maximum), m_over(windowWorkedFor(over))
{
    // Modal to the window it works for, and kept above it.
    setParent(m_over ? m_over->window() : QApplication::activeWindow(), windowFlags());
    // Untitled, the window manager would show the executable's name.
    setWindowTitle(programTitle());
    setWindowModality(Qt::ApplicationModal);
    setMinimumDuration(shownAtOnce() ? 0 : showAfterMs);
    setAutoClose(false);
    setAutoReset(false);
    // The cancel is pressed on purpose only, by a click or Esc: an Enter
    // meant for the window before it (a file name, a field) would cancel, and
    // so would a Space typed on while the run worked, on a button that had the
    // focus.
    if (auto *cancel = findChild<QPushButton *>()) {
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
        cancel->setFocusPolicy(Qt::NoFocus);
    }
    openWindows().append(this);
    inputrules::takeClicksAndOwnKeysAsTheyCome(this);
}

ProgressWindow::~ProgressWindow() { openWindows().removeOne(this); }

void ProgressWindow::setVisible(bool visible)
{
    if (visible) {
        if (m_closed)
            return;
        placeOver();
    }
    const bool showing = visible && !isVisible();
    QProgressDialog::setVisible(visible);
    // Keys typed before the window showed were meant for another: they wait
    // for the window on top once the run is over.
    if (showing)
        inputrules::queueKeysTypedBeforeItShowed(this);
}

void ProgressWindow::showDone(qint64 done, qint64 total)
{
    // The bar counts in thousandths of the total.
    constexpr int kScale = 1000;
    if (total <= 0) {
        setRange(0, 0);
        setValue(0);
        return;
    }
    setRange(0, kScale);
    setValue(int(std::clamp<qint64>(done * kScale / total, 0, kScale)));
}

void ProgressWindow::showEvent(QShowEvent *e)
{
    QProgressDialog::showEvent(e);
    // Placed before it showed, so that it does not jump; once more now
    // that the window frame around it is known.
    placeOver();
}

void ProgressWindow::closeEvent(QCloseEvent *e)
{
    if (m_pastLastStop) {
        e->ignore();
        return;
    }
    QProgressDialog::closeEvent(e);
}

void ProgressWindow::keyPressEvent(QKeyEvent *e)
{
    // Esc would close the window of a run that goes on.
    if (m_pastLastStop && e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QProgressDialog::keyPressEvent(e);
}

namespace {

// A round trip to the window system: the input it sent before now is the
// program's, and what the program drew is on the screen.
void syncWithWindowSystem()
{
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration())
        integration->sync();
}

} // namespace

void ProgressWindow::readInputCome()
{
    syncWithWindowSystem();
    // The window system's own thread hands on what the round trip brought
    // within moments; a few passes take it.
    QElapsedTimer reading;
    reading.start();
    do {
        QCoreApplication::processEvents();
        if (wasCanceled())
            return;
        QThread::msleep(1);
    } while (reading.elapsed() < 20);
}

bool ProgressWindow::cancelledAtLastStop()
{
    if (isVisible())
        readInputCome();
    if (wasCanceled())
        return true;
    m_pastLastStop = true;
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setEnabled(false);
    for (QShortcut *shortcut : findChildren<QShortcut *>())
        shortcut->setEnabled(false);
    if (isVisible()) {
        // Painted and shown before the step that holds the window.
        repaint();
        syncWithWindowSystem();
    }
    return false;
}

void ProgressWindow::placeOver()
{
    if (!m_over || !m_over->isVisible())
        return; // Qt's own place: centred over the parent or the screen
    // The part of the window worked for that shows (a panel larger than
    // the main window's view is cut off by it).
    QWidget *top = m_over->window();
    const QRect shown = QRect(m_over->mapTo(top, QPoint(0, 0)), m_over->size()).intersected(top->rect());
    const QRect target(top->mapToGlobal(shown.topLeft()), shown.size());
    QRect frame = frameGeometry();
    frame.moveCenter(target.center());
    move(frame.topLeft());
}

void ProgressWindow::closeAll()
{
    for (ProgressWindow *window : std::as_const(openWindows())) {
        window->m_closed = true;
        window->hide();
    }
}

void progresswindow::setShownAtOnce(bool atOnce) { shownAtOnce() = atOnce; }
