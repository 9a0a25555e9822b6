/*
 * Shows one panel at a time and runs each further one in a nested event loop. RunPanel hides the
 * caller, moves the new panel into the PanelHost found up the caller's parent chain, waits in a
 * local QEventLoop and then puts the caller back; ClosePanel ends that wait through endPanel.
 * Layout, scrolling and the host's keys act on g_current, so it is set before LayoutPanel is
 * called, while g_depth counts the loops for CanClose.
 */
#include "ui/panel.h"

#include "ui/focuswalk.h"
#include "ui/help.h"
#include "ui/inputrules.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

namespace {
xParentCtrl *g_current = nullptr;
int g_depth = 0; // nested panel loops running now

// A minimum size with an unset side is filled up from the size hint: 640x0 with a hint of 300x200
// gives 640x200. The floor of 1x1 covers a widget that has neither.
QSize standardSize(const QWidget *w)
{
    QSize s = w->minimumSize();
    if (s.width() <= 0 || s.height() <= 0)
        s = s.expandedTo(w->minimumSizeHint());
    return s.expandedTo(QSize(1, 1));
}
} // namespace

xParentCtrl *currentPanel() { return g_current; }

// ---- xParentCtrl

xParentCtrl::xParentCtrl(QWidget *parent) : QWidget(parent) { inputrules::clickAccessKeysAtOnce(); }

xParentCtrl::~xParentCtrl()
{
    if (g_current == this)
        g_current = nullptr;
    if (m_loop)
        m_loop->exit();
}

bool xParentCtrl::IsOnTop() const { return inputrules::panelOnTop(*this); }

void xParentCtrl::RunPanel(xParentCtrl &panel)
{
    if (!IsOnTop())
        return;
    PanelHost *host = PanelHost::Of(this);
    // Read before hide(), which takes the focus away from the caller's controls. The QPointer
    // turns null if the control is destroyed while the panel runs; the caller itself then gets the
    // focus.
    QPointer<QWidget> callerFocus = QApplication::focusWidget();
    if (callerFocus && callerFocus != this && !isAncestorOf(callerFocus))
        callerFocus = nullptr;

    hide();
    if (host) {
        host->attach(&panel);
        panel.move(0, 0);
        panel.resize(standardSize(&panel));
    } else {
        panel.resize(standardSize(&panel));
    }
    xParentCtrl *caller = this;
    g_current = &panel;
    panel.show();
    if (host)
        host->LayoutPanel();
    panel.setFocus(Qt::OtherFocusReason);
    panel.Activate();
    // A panel that put the focus on none of its controls starts on its first
    // one: the keys then move on from a control, as the user sees them.
    if (QWidget *held = panel.focusWidget(); !held || held == &panel)
        if (QWidget *first = form::edgeControl(&panel, true))
            first->setFocus(Qt::OtherFocusReason);

    QEventLoop loop;
    panel.m_loop = &loop;
    ++g_depth;
    // Activate may already have closed the panel. m_loop was still null then, so endPanel could
    // only set the flag; exec() would wait for an exit that has already been asked for.
    if (!panel.m_closeRequested)
        loop.exec();
    --g_depth;
    panel.m_loop = nullptr;
    // Cleared so that the same panel object can be run again.
    panel.m_closeRequested = false;

    panel.hide();
    caller->show();
    if (callerFocus)
        callerFocus->setFocus(Qt::OtherFocusReason);
    else
        caller->setFocus(Qt::OtherFocusReason);
    caller->Activate();
    g_current = caller;
    if (host) {
        // The opener owns the panel, so it must not stay a child of the viewport, which would
        // delete it.
        host->detach(&panel);
        host->LayoutPanel();
    }
}

void xParentCtrl::ClosePanel()
{
    // A late click or a queued call for a panel under another: the panel
    // on top is the one the user works in, and panels close in order.
    if (IsRunning() && !IsOnTop())
        return;
    endPanel();
}

void xParentCtrl::endPanel()
{
    if (m_loop)
        m_loop->exit();
    else
        m_closeRequested = true;
}

void xParentCtrl::ShowHelp() { ShowHelpTopic(m_helpTopic); }

namespace {

// The editors' keys; Ctrl+Tab only when there is a grid.
bool editorKey(xParentCtrl &panel, QKeyEvent *e, QWidget *grid, QWidget *outside, const std::function<void()> &cancel)
{
    // The keypad's Enter carries KeypadModifier; without it the key compares equal to NoModifier,
    // as Return does.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        cancel();
        return true;
    }
    if (e->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        panel.ShowHelp();
        return true;
    }
    // Control must be the only modifier: Ctrl+Shift+Tab falls through and is reported as unused.
    if (grid && outside && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && mods == Qt::ControlModifier) {
        QWidget *f = QApplication::focusWidget();
        // isAncestorOf does not count the widget itself, so the grid and its children, such as an
        // open cell's editor, need separate tests.
        if (f && (f == grid || grid->isAncestorOf(f)))
            outside->setFocus();
        else
            grid->setFocus(Qt::TabFocusReason); // a key's focus: an open cell's editor takes it on
        return true;
    }
    if (enter && mods == Qt::NoModifier) {
        panel.FocusNext();
        return true;
    }
    if (enter && mods == Qt::ShiftModifier) {
        panel.FocusPrev();
        return true;
    }
    return false;
}

} // namespace

bool EditorKey(xParentCtrl &panel, QKeyEvent *e, QWidget &grid, QWidget &outside, const std::function<void()> &cancel)
{
    return editorKey(panel, e, &grid, &outside, cancel);
}

bool EditorKey(xParentCtrl &panel, QKeyEvent *e, const std::function<void()> &cancel)
{
    return editorKey(panel, e, nullptr, nullptr, cancel);
}

bool xParentCtrl::Key(QKeyEvent *e)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        ClosePanel();
        return true;
    }
    // Without a topic F1 stays unused and goes on to QWidget's own handling.
    if (e->key() == Qt::Key_F1 && mods == Qt::NoModifier && !m_helpTopic.isEmpty()) {
        ShowHelp();
        return true;
    }
    return false;
}

bool xParentCtrl::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (Key(ke)) {
            // An accepted key does not travel on to the parent widgets, and so not to the host's
            // keyPressEvent.
            ke->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// ---- PanelHost

PanelHost::PanelHost(QWidget *parent) : QAbstractScrollArea(parent)
{
    inputrules::clickAccessKeysAtOnce();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click can focus the host but Tab does not stop on it; keyPressEvent then offers the keys
    // to the panel.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
}

PanelHost::~PanelHost()
{
    // Panels belong to their openers; never delete them with the host.
    const auto children = viewport()->findChildren<xParentCtrl *>(Qt::FindDirectChildrenOnly);
    for (xParentCtrl *p : children) {
        if (g_current == p)
            g_current = nullptr;
        p->setParent(nullptr);
    }
}

PanelHost *PanelHost::Of(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *h = qobject_cast<PanelHost *>(p))
            return h;
    return nullptr;
}

bool PanelHost::CanClose() { return g_depth == 0; }

int PanelHost::Depth() { return g_depth; }

void PanelHost::attach(xParentCtrl *panel) { panel->setParent(viewport()); }

void PanelHost::detach(xParentCtrl *panel)
{
    if (panel->parentWidget() == viewport())
        panel->setParent(nullptr);
}

void PanelHost::SetMainPage(xParentCtrl *page)
{
    attach(page);
    page->move(0, 0);
    page->resize(standardSize(page));
    g_current = page;
    // Needed even for a page already visible, since setParent in attach hides it.
    page->show();
    LayoutPanel();
}

void PanelHost::LayoutPanel()
{
    xParentCtrl *p = g_current;
    if (!p || p->parentWidget() != viewport())
        return;
    const QSize std = standardSize(p);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(view.width());
    // A panel 800 wide in a view of 600 scrolls from 0 to 200; in a view of 1000 the range is 0 to
    // 0 and the panel is stretched to 1000 below.
    horizontalScrollBar()->setRange(0, std::max(0, std.width() - view.width()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setRange(0, std::max(0, std.height() - view.height()));
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    // Read again because the new ranges can show or hide a scroll bar, which changes the
    // viewport's size.
    const QSize now = viewport()->size();
    p->setGeometry(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), std::max(std.width(), now.width()),
                   std::max(std.height(), now.height()));
}

void PanelHost::movePanel()
{
    xParentCtrl *p = g_current;
    if (!p || p->parentWidget() != viewport())
        return;
    p->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void PanelHost::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    LayoutPanel();
}

bool PanelHost::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        const bool r = QAbstractScrollArea::viewportEvent(e);
        LayoutPanel();
        return r;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// The deltas are not needed: movePanel takes the position from the bars' values, so no error can
// add up.
void PanelHost::scrollContentsBy(int, int) { movePanel(); }

void PanelHost::keyPressEvent(QKeyEvent *e)
{
    xParentCtrl *p = g_current;
    if (!p) {
        e->ignore();
        return;
    }
    // A key from inside the panel has been through its Key already.
    QWidget *fw = QApplication::focusWidget();
    const bool fromPanel = fw && (fw == p || p->isAncestorOf(fw));
    if (!fromPanel && p->Key(e))
        return;
    // The base class scrolls by arrows and page keys; Home and End are added here and move the
    // vertical bar only.
    switch (e->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        return;
    case Qt::Key_End:
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(e);
    }
}
