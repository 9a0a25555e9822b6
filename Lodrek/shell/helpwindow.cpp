/*
 * Shows help topics in a modal window with a topic tree beside a text view. Tree clicks, links and
 * the opening call go through goTo, while back and forward call showTopic directly so that they do
 * not record new history. showTopic is where text, title, tree row and buttons are brought into
 * step with m_current. Zoom, splitter and placement outlive the window as a string in a Params
 * slot; the history does not.
 */
#include "shell/helpwindow.h"

#include "data/globals.h"
#include "help/helptopics.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/placement.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QKeySequence>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kTopicRole = Qt::UserRole + 1;
constexpr int kMaxZoom = 10;
// Checked first by restoreState: changing it when the fields change makes older strings fail and
// the window take its first placement.
constexpr char kStateVersion[] = "1";

// The topic tree. A row becomes current only when the user chooses it: Qt's
// views make their first row current as they take the focus with none
// current, which would replace a topic shown without a row of its own (the
// report window's) by the contents.
class TopicTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Lets Qt pick its row, then puts the former one back, which may be none. Signals are blocked
    // throughout because a currentItemChanged would reach goTo and replace the topic.
    void focusInEvent(QFocusEvent *e) override
    {
        QTreeWidgetItem *const before = currentItem();
        const QSignalBlocker block(this);
        QTreeWidget::focusInEvent(e);
        if (currentItem() != before)
            setCurrentItem(before);
    }
};

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Abi"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(760, 520);

    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    m_back = bar->addAction(LodrekImg::icon(LodrekImg::PrevPage), QStringLiteral("Tagasi"), this, &HelpWindow::back);
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = bar->addAction(LodrekImg::icon(LodrekImg::NextPage), QStringLiteral("Edasi"), this, &HelpWindow::forward);
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    bar->addSeparator();
    QAction *smaller =
        bar->addAction(LodrekImg::icon(LodrekImg::ZoomOut), QStringLiteral("Väiksem kiri"), this, &HelpWindow::zoomOut);
    smaller->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction *larger =
        bar->addAction(LodrekImg::icon(LodrekImg::ZoomIn), QStringLiteral("Suurem kiri"), this, &HelpWindow::zoomIn);
    larger->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_tree = new TopicTree(m_splitter);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_view = new QTextBrowser(m_splitter);
    // With links not followed by the browser itself, a click only emits anchorClicked, and onLink
    // decides.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    // pointSize() is -1 for a font sized in pixels; 9 then stands in, as the zoom arithmetic needs
    // a point size.
    m_baseFontSize = m_view->font().pointSize() > 0 ? m_view->font().pointSize() : 9;
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 540});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_splitter, 1);

    // The whole tree, built anew with every window.
    const QIcon entryIcon = LodrekImg::icon(LodrekImg::btn);
    QTreeWidgetItem *root = nullptr;
    for (const HelpTreeEntry &e : helpTree()) {
        // The tree has two levels at most: levels 1, 2, 3 give one top row with two children.
        // Entries before the first level 1 become top rows, since there is no root yet.
        QTreeWidgetItem *item = (e.level == 1 || !root) ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(root);
        if (e.level == 1)
            root = item;
        item->setText(0, e.title);
        item->setIcon(0, entryIcon);
        item->setData(0, kTopicRole, e.id());
    }
    m_tree->expandAll();

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // A row for the topic already shown is ignored, so it is not loaded again.
        if (item && item->data(0, kTopicRole).toString() != m_current)
            goTo(item->data(0, kTopicRole).toString());
    });
    connect(m_view, &QTextBrowser::anchorClicked, this, &HelpWindow::onLink);
    updateActions();
}

void HelpWindow::goTo(const QString &topicId) { showTopic(topicId, true); }

void HelpWindow::showTopic(const QString &topicId, bool record)
{
    // A new choice drops the forward path: from A to B and back leaves B ahead, and going on to C
    // empties that list and keeps A behind. The first topic of a window records nothing, as
    // m_current is still empty.
    if (record && !m_current.isEmpty() && m_current != topicId) {
        m_backStack.append(m_current);
        m_forwardStack.clear();
    }
    const HelpTopic *topic = findHelpTopic(topicId);
    // An unknown id still becomes current, with an empty view and the previous title, so back and
    // forward work from it too.
    m_current = topic ? topic->id() : topicId;
    if (topic) {
        m_view->setHtml(helpTopicText(*topic));
        setWindowTitle(topic->title);
    } else {
        m_view->clear();
    }
    applyZoom();

    // Keep the tree's selection on the topic shown, when it has an entry.
    QTreeWidgetItem *match = nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kTopicRole).toString() == m_current) {
            match = *it;
            break;
        }
    if (match != m_tree->currentItem()) {
        // Moving the selection here must not be taken for a user's choice, or the handler would
        // call goTo again. A topic without a row clears the current row.
        const QSignalBlocker block(m_tree);
        if (match)
            m_tree->setCurrentItem(match);
        else
            m_tree->setCurrentItem(nullptr);
    }
    updateActions();
}

void HelpWindow::onLink(const QUrl &url)
{
    // Only links to other topics lead anywhere; the window opens no outside addresses.
    if (const HelpTopic *topic = findHelpTopic(url.toString()))
        goTo(topic->id());
}

void HelpWindow::back()
{
    if (m_backStack.isEmpty())
        return;
    // The current topic is saved first because showTopic overwrites m_current. takeLast shortens
    // the stack before showTopic runs, so updateActions sees the final lengths.
    m_forwardStack.append(m_current);
    showTopic(m_backStack.takeLast(), false);
}

void HelpWindow::forward()
{
    if (m_forwardStack.isEmpty())
        return;
    m_backStack.append(m_current);
    showTopic(m_forwardStack.takeLast(), false);
}

void HelpWindow::zoomIn()
{
    if (m_zoom < kMaxZoom) {
        ++m_zoom;
        applyZoom();
    }
}

void HelpWindow::zoomOut()
{
    // Stops at 6 points: from a base of 9, the zoom can fall to -3 and no further. restoreState
    // holds stored values to the same limits.
    if (m_baseFontSize + m_zoom > 6) {
        --m_zoom;
        applyZoom();
    }
}

void HelpWindow::applyZoom()
{
    QFont f = m_view->document()->defaultFont();
    // Counted from the base size each time, so repeated calls do not add up.
    f.setPointSize(m_baseFontSize + m_zoom);
    m_view->document()->setDefaultFont(f);
}

void HelpWindow::updateActions()
{
    m_back->setEnabled(!m_backStack.isEmpty());
    m_forward->setEnabled(!m_forwardStack.isEmpty());
}

QString HelpWindow::saveState() const
{
    // Base64 contains no semicolon, so the joined string splits back into exactly four parts.
    return QStringList{QString::fromLatin1(kStateVersion), QString::number(m_zoom),
                       QString::fromLatin1(m_splitter->saveState().toBase64()), QString::fromLatin1(saveGeometry().toBase64())}
        .join(QLatin1Char(';'));
}

bool HelpWindow::restoreState(const QString &state)
{
    const QStringList parts = state.split(QLatin1Char(';'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kStateVersion))
        return false;
    bool ok = false;
    const int zoom = parts[1].toInt(&ok);
    if (!ok || zoom > kMaxZoom || m_baseFontSize + zoom < 6)
        return false;
    // Decoding is strict, and both parts must decode before anything is applied; a damaged string
    // leaves zoom and splitter as they were.
    const auto splitterState = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto geometry = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!splitterState || !geometry)
        return false;
    return restoreKeptState(*this, *geometry, [&] {
        m_zoom = zoom;
        applyZoom();
        m_splitter->restoreState(*splitterState);
    });
}

void runHelpWindow(const QString &topicId)
{
    // A modal dialog is preferred as parent, so that help opened from it stays above it and can
    // take input while it is open.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    HelpWindow window(parent);
    // Shown before the state is restored; the restored zoom is then applied to the text already
    // loaded.
    window.goTo(topicId.isEmpty() ? helpContentsId() : topicId);
    const QString state = Params().slot(kHelpWindowParamsSlot);
    if (state.isEmpty() || !window.restoreState(state))
        placeFirst(window);
    window.exec();
    // Reached once exec returns, however the window was closed, so the last zoom and layout are
    // kept.
    Params().setSlot(kHelpWindowParamsSlot, window.saveState());
}

void installHelpWindow() { setHelpHandler(runHelpWindow); }
