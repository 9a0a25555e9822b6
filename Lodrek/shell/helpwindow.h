#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

// The help window: the topic tree beside the text of one topic, with back and
// forward through the topics seen and a larger or smaller text. Links in a
// text to other topics open them in the same window.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the topic of an id ("topic://Lodrek/app/<name>$et-ee"); an id that
    // names no topic shows an empty page.
    void goTo(const QString &topicId);
    QString currentTopic() const { return m_current; }

    void back();
    void forward();
    void zoomIn();
    void zoomOut();
    int zoom() const { return m_zoom; }

    // The window's state as text for its Params slot: text zoom, splitter and
    // placement. Restoring damaged text changes nothing and returns false.
    QString saveState() const;
    bool restoreState(const QString &state);

    QTreeWidget *tree() const { return m_tree; }
    QTextBrowser *view() const { return m_view; }
    QSplitter *splitter() const { return m_splitter; }

private:
    void showTopic(const QString &topicId, bool record);
    void applyZoom();
    void updateActions();
    void onLink(const class QUrl &url);

    QTreeWidget *m_tree = nullptr;
    QTextBrowser *m_view = nullptr;
    QSplitter *m_splitter = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QString m_current;
    QStringList m_backStack;
    QStringList m_forwardStack;
    int m_zoom = 0;
    int m_baseFontSize = 0;
};

// Runs the help window modally at a topic (the table of contents for an empty
// one), with its state restored from and saved back to its Params slot.
void runHelpWindow(const QString &topicId);

// Makes runHelpWindow the handler of ShowHelpTopic; called once at start-up.
void installHelpWindow();

// The Params slot of the help window's state.
inline constexpr int kHelpWindowParamsSlot = 52;
