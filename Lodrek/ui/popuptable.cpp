#include "ui/popuptable.h"

#include "core/convert.h"
#include "ui/fold.h"
#include "ui/placement.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

namespace {

// Rows a dropped table shows without scrolling.
constexpr int kDropRows = 16;

// The dropped view: picks on click or Enter, closes on Esc or a click outside.
class DropTableView : public QTableView {
public:
    DropTableView(xPopUpTable *table, QWidget *parent) : QTableView(parent), m_table(table)
    {
        setWindowFlags(Qt::Popup);
        setAttribute(Qt::WA_DeleteOnClose);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        horizontalHeader()->setStretchLastSection(true);
        setShowGrid(false);
        setTabKeyNavigation(false);
        connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { m_table->Pick(i.row()); });
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (currentIndex().isValid())
                m_table->Pick(currentIndex().row());
            else
                close();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QTableView::keyPressEvent(e);
    }

private:
    xPopUpTable *m_table;
};

} // namespace

xPopUpTable::xPopUpTable(QObject *parent) : QAbstractTableModel(parent) {}

xPopUpTable::~xPopUpTable()
{
    if (m_view)
        delete m_view.data();
}

void xPopUpTable::AddIndex()
{
    beginResetModel();
    m_columns.append({QString(), 0, false});
    endResetModel();
    invalidate();
}

void xPopUpTable::AddColumn(const QString &caption, int width)
{
    beginResetModel();
    m_columns.append({caption, width, true});
    endResetModel();
    invalidate();
}

void xPopUpTable::Reset()
{
    beginResetModel();
    m_columns.clear();
    m_rows.clear();
    m_cursor = -1;
    endResetModel();
    invalidate();
}

void xPopUpTable::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_cursor = -1;
    endResetModel();
    invalidate();
}

void xPopUpTable::Add(const QVariantList &values)
{
    const int n = int(m_rows.size());
    beginInsertRows({}, n, n);
    m_rows.append(values);
    endInsertRows();
    invalidate();
}

void xPopUpTable::SetRows(QList<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_cursor = -1;
    endResetModel();
    invalidate();
}

QVariant xPopUpTable::Get(int row, int index) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &r = m_rows.at(row);
    return index >= 0 && index < r.size() ? r.at(index) : QVariant();
}

const QVariantList &xPopUpTable::GetRow(int row) const
{
    static const QVariantList empty;
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : empty;
}

int xPopUpTable::FindPrefix(const QVariant &key, int column) const
{
    if (IsNull(key))
        return -1;
    const QString k = FoldLetters(key.toString());
    const qsizetype n = k.size();
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString t = Get(i, column).toString();
        if (t.size() < n)
            continue;
        if (FoldLetters(QStringView(t).left(n)) == k)
            return i;
    }
    return -1;
}

void xPopUpTable::invalidate() { m_hashed = false; }

void xPopUpTable::buildHashes() const
{
    if (m_hashed && m_hashedDisplayColumn == displayColumn)
        return;
    m_keyHash.clear();
    m_displayHash.clear();
    m_keyHash.reserve(m_rows.size());
    m_displayHash.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant k = Get(i, 0);
        if (!IsNull(k))
            m_keyHash.insert(k.toString(), i); // later duplicates replaced below
        const QString d = FoldLetters(Get(i, displayColumn).toString());
        if (!m_displayHash.contains(d))
            m_displayHash.insert(d, i);
    }
    // The first row of a duplicated key wins, as a scan would find it.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const QVariant k = Get(i, 0);
        if (!IsNull(k))
            m_keyHash.insert(k.toString(), i);
    }
    m_hashed = true;
    m_hashedDisplayColumn = displayColumn;
}

int xPopUpTable::FindKey(const QVariant &key) const
{
    if (IsNull(key))
        return -1;
    buildHashes();
    return m_keyHash.value(key.toString(), -1);
}

int xPopUpTable::FindDisplay(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    buildHashes();
    return m_displayHash.value(FoldLetters(text), -1);
}

void xPopUpTable::SetCursor(int row)
{
    m_cursor = (row >= 0 && row < m_rows.size()) ? row : -1;
    if (m_view) {
        if (m_cursor >= 0)
            m_view->setCurrentIndex(index(m_cursor, 0));
        else
            m_view->clearSelection();
    }
}

void xPopUpTable::PopUp(QWidget *owner, int width)
{
    CloseDrop();
    if (!owner)
        return;
    auto *view = new DropTableView(this, owner->window());
    m_view = view;
    view->setModel(this);
    for (int s = 0; s < columnCount(); ++s) {
        const int vi = valueIndexOfShown(s);
        if (vi >= 0 && m_columns[vi].width > 0)
            view->setColumnWidth(s, m_columns[vi].width);
    }
    // Drop-downs show rows only: every owner hides the caption row, and the
    // vertical scroll bar appears only when the rows do not fit.
    view->horizontalHeader()->hide();
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const int w = width > 0 ? width : std::max(dropWidth, owner->width());
    const int rowH = view->verticalHeader()->defaultSectionSize();
    // Every table drops as high as a long one (the accounts): a short list
    // shown a few rows high, its last rows behind a scroll bar, looked
    // broken although there was room.
    int h = kDropRows * rowH + 2 * view->frameWidth();
    // Columns wider than the drop get a horizontal scroll bar: its height
    // comes on top, so that it hides no row.
    int columnsWidth = 0;
    for (int s = 0; s < columnCount(); ++s)
        columnsWidth += view->columnWidth(s);
    if (columnsWidth > w - 2 * view->frameWidth())
        h += view->horizontalScrollBar()->sizeHint().height();
    view->setGeometry(dropPlacement(*owner, QSize(w, h)));
    if (m_cursor >= 0) {
        view->setCurrentIndex(index(m_cursor, 0));
        view->scrollTo(index(m_cursor, 0), QAbstractItemView::PositionAtCenter);
    }
    view->show();
    view->setFocus(Qt::PopupFocusReason);
}

void xPopUpTable::CloseDrop()
{
    if (m_view)
        m_view->close();
}

bool xPopUpTable::IsOpen() const { return m_view && m_view->isVisible(); }

QTableView *xPopUpTable::DropView() const { return m_view.data(); }

void xPopUpTable::Pick(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_cursor = row;
    CloseDrop();
    if (WhenSelect)
        WhenSelect();
}

int xPopUpTable::valueIndexOfShown(int section) const
{
    int s = -1;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].shown && ++s == section)
            return i;
    }
    return -1;
}

int xPopUpTable::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int xPopUpTable::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    int n = 0;
    for (const Column &c : m_columns)
        n += c.shown ? 1 : 0;
    return n;
}

QVariant xPopUpTable::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || role != Qt::DisplayRole)
        return {};
    return DisplayText(Get(idx.row(), valueIndexOfShown(idx.column())));
}

QVariant xPopUpTable::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const int vi = valueIndexOfShown(section);
    return vi >= 0 ? QVariant(m_columns[vi].caption) : QVariant();
}
