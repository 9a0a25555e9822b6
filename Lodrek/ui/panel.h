#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QEventLoop;
class QKeyEvent;
class PanelHost;

// The base of every panel (lists, editors, report panels, the report window,
// the postings preview, the main page). The panel shown now runs another in
// its place with RunPanel, which returns when that panel calls ClosePanel.
//
//   DocListDlg dlg(...);          // owned by the opener, on its stack
//   RunPanel(dlg);                // hides this, shows dlg, waits
//   // dlg has closed; this is shown, current and activated again
//
// Only the panel on top runs another and closes: panels close in the order
// they opened, and a call that reaches a panel under another (a queued call,
// a click that comes late) does nothing.
//
// Keys: Key() sees every key that reaches the panel (from the focused child
// upwards, before the panel's own default handling). The base handles Esc
// (ClosePanel) and F1 (the help topic, when one is set). An access key
// (Alt and a button's underlined letter) clicks its button as it is pressed,
// on the window on top then.
class xParentCtrl : public QWidget {
    Q_OBJECT
public:
    explicit xParentCtrl(QWidget *parent = nullptr);
    ~xParentCtrl() override;

    // Runs panel in place of this panel inside the main window's host and
    // returns after panel has ended its loop; returns at once, running
    // nothing, when this panel is not on top.
    void RunPanel(xParentCtrl &panel);
    // Closes this panel: runs its endPanel, which ends its loop. Nothing at
    // all (no question, no write, no settings stored) while another panel
    // runs over it. A panel puts its closing work in endPanel and declares
    // no ClosePanel of its own, which would pass by this rule.
    void ClosePanel();
    // Called when the panel starts and when the user comes back to it; put
    // the focus where the user starts. A panel that starts with the focus on
    // none of its controls gets it on its first one.
    virtual void Activate() {}
    // Key handler: true when the key was used. Base: Esc -> ClosePanel,
    // F1 -> ShowHelpTopic(help topic).
    virtual bool Key(QKeyEvent *e);

    // Help topic id opened by F1 ("topic://Lodrek/app/...$et-ee").
    void SetHelpTopic(const QString &topicId) { m_helpTopic = topicId; }
    QString HelpTopic() const { return m_helpTopic; }
    void ShowHelp();

    // Focus to the next/previous control of the panel's focus chain.
    void FocusNext() { focusNextPrevChild(true); }
    void FocusPrev() { focusNextPrevChild(false); }

    bool IsRunning() const { return m_loop != nullptr; }
    // Whether this is the panel the user works in now: the innermost one
    // running, or any panel while none runs.
    bool IsOnTop() const;

protected:
    // The panel's closing work, run by ClosePanel when the panel may close.
    // The base ends the loop (or, before the loop runs, has it end at once).
    // Overrides do their own work first (store settings, accept an open row)
    // and then call the base, or return before it to stay open.
    virtual void endPanel();
    // Keys reach Key before the widget's own handling (Tab included).
    bool event(QEvent *e) override;

private:
    friend class PanelHost;
    QEventLoop *m_loop = nullptr;
    bool m_closeRequested = false;
    QString m_helpTopic;
};

// The keys of a document editor with one grid: Esc runs cancel, F1 the
// panel's help, Ctrl+Tab moves the focus from the grid to `outside` and from
// anywhere else into the grid, Enter and Shift+Enter move it to the next and
// the previous control. True when the key was used.
bool EditorKey(xParentCtrl &panel, QKeyEvent *e, QWidget &grid, QWidget &outside, const std::function<void()> &cancel);
// The same for an editor without a grid: Esc, F1, Enter and Shift+Enter.
bool EditorKey(xParentCtrl &panel, QKeyEvent *e, const std::function<void()> &cancel);

// The panel the main window shows now (not owned); null before the main page
// is placed.
xParentCtrl *currentPanel();

// The main window's client area: holds the current panel, stretches a panel
// smaller than the view to the view, and scrolls one larger than the view
// (its minimum size is its design size). Keys that reach the host go to the
// current panel's Key and then to the scroll bars. The main window makes one
// its central widget, places the main page with SetMainPage and ignores its
// close request while CanClose() is false.
class PanelHost : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PanelHost(QWidget *parent = nullptr);
    ~PanelHost() override;

    // Puts page at 0,0 with its standard size, shows it, makes it current.
    void SetMainPage(xParentCtrl *page);
    // Places the current panel and sets the scroll bars (after a resize or a
    // change of panel).
    void LayoutPanel();
    // False while any panel's nested loop runs: the program is left only
    // from the main page.
    static bool CanClose();
    // The host that holds w (an ancestor), or nullptr.
    static PanelHost *Of(QWidget *w);
    // Panels nested now (0 on the main page).
    static int Depth();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    friend class xParentCtrl;
    void attach(xParentCtrl *panel);
    void detach(xParentCtrl *panel);
    void movePanel();
};
