#include "ui/popuptable.h"

#include "core/convert.h"
#include "core/textform.h"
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
        setShowGrid(false);
        // A column wider than the drop scrolls into sight by pixels, as a
        // list of one column could not by columns.
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setTabKeyNavigation(false);
        connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { m_table->Pick(i.row()); });
    }

    // The shown columns' widths with the last one as wide as its texts:
    // what must be seen of them.
    int columnsWidth() const
    {
        const int last = model()->columnCount() - 1;
        int sum = 0;
        for (int s = 0; s < last; ++s)
            sum += columnWidth(s);
        return last < 0 ? 0 : sum + lastColumnTexts();
    }

    // The last column takes the rest of `viewportWidth`, at least its texts.
    void fillLastColumn(int viewportWidth)
    {
        const int last = model()->columnCount() - 1;
        if (last < 0)
            return;
        int others = 0;
        for (int s = 0; s < last; ++s)
            others += columnWidth(s);
        setColumnWidth(last, std::max(viewportWidth - others, lastColumnTexts()));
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
    int lastColumnTexts() const
    {
        const int last = model()->columnCount() - 1;
        return last < 0 ? 0 : sizeHintForColumn(last);
    }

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
    // The letters as typed first, in either case as the form compares them:
    // of two texts of the same letters in two forms (books from elsewhere)
    // the one typed wins, and an earlier row wins over a later of another
    // case.
    const QString typed = key.toString();
    for (int i = 0; i < m_rows.size(); ++i)
        if (Get(i, column).toString().startsWith(typed, Qt::CaseInsensitive))
            return i;
    const QString k = searchForm(typed);
    if (column == displayColumn) {
        buildHashes();
        for (int i = 0; i < m_displayForms.size(); ++i)
            if (m_displayForms.at(i).startsWith(k))
                return i;
        return -1;
    }
    for (int i = 0; i < m_rows.size(); ++i)
        if (searchForm(Get(i, column).toString()).startsWith(k))
            return i;
    return -1;
}

void xPopUpTable::invalidate() { m_hashed = false; }

void xPopUpTable::buildHashes() const
{
    if (m_hashed && m_hashedDisplayColumn == displayColumn)
        return;
    m_keyHash.clear();
    m_displayHash.clear();
    m_displayTextHash.clear();
    m_displayForms.clear();
    m_keyHash.reserve(m_rows.size());
    m_displayHash.reserve(m_rows.size());
    m_displayForms.reserve(m_rows.size());
    // Backwards, so that the first row of a duplicated key or text wins, as
    // a scan would find it.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const QVariant k = Get(i, 0);
        if (!IsNull(k))
            m_keyHash.insert(k.toString(), i);
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString text = Get(i, displayColumn).toString();
        if (!m_displayTextHash.contains(text))
            m_displayTextHash.insert(text, i);
        QString d = searchForm(text);
        if (!m_displayHash.contains(d))
            m_displayHash.insert(d, i);
        m_displayForms.append(std::move(d));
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
    // Of two names of the same letters in two forms (books from elsewhere)
    // each finds its own row.
    if (const int i = m_displayTextHash.value(text, -1); i >= 0)
        return i;
    return m_displayHash.value(searchForm(text), -1);
}

int xPopUpTable::findWhole(const QString &text, int column) const
{
    if (text.isEmpty() || column < 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (Get(i, column).toString() == text)
            return i;
    const QString form = searchForm(text);
    for (int i = 0; i < m_rows.size(); ++i)
        if (searchForm(Get(i, column).toString()) == form)
            return i;
    return -1;
}

xPopUpTable::Typed xPopUpTable::FindTyped(const QString &text) const
{
    // A whole text wins over an earlier row that only begins with it
    // ("Alfa AS" against "Alfa AS Tartu"), and a whole code over a name that
    // begins with it.
    if (const int i = FindDisplay(text); i >= 0)
        return {i, displayColumn};
    if (const int i = findWhole(text, secondColumn); i >= 0)
        return {i, secondColumn};
    if (const int i = FindPrefix(text, displayColumn); i >= 0)
        return {i, displayColumn};
    if (secondColumn >= 0)
        if (const int i = FindPrefix(text, secondColumn); i >= 0)
            return {i, secondColumn};
    return {};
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
    // Drop-downs show rows only: every owner hides the caption row.
    view->horizontalHeader()->hide();
    const int w = width > 0 ? width : std::max(dropWidth, owner->width());
    // As high as its rows up to the limit, the vertical scroll bar for the
    // rows beyond it; a horizontal one, its height on top so that it hides
    // no row, only when the columns with the last one's texts whole are
    // wider than the drop.
    const int rows = std::clamp(rowCount(), 1, kDropRows);
    const int rowsHeight = rows * view->verticalHeader()->defaultSectionSize() + 2 * view->frameWidth();
    const int vBar = view->verticalScrollBar()->sizeHint().width();
    const int hBar = view->horizontalScrollBar()->sizeHint().height();
    const auto tooWide = [&](bool rowsScroll) {
        return view->columnsWidth() > w - 2 * view->frameWidth() - (rowsScroll ? vBar : 0);
    };
    const int height = rowsHeight + (tooWide(rowCount() > rows) ? hBar : 0);
    const QRect placed = dropPlacement(*owner, QSize(w, height));
    view->setGeometry(placed);
    // The placement may have cut it: then the rows scroll too.
    const bool rowsScroll = rowCount() > rows || placed.height() < height;
    const bool columnsScroll = tooWide(rowsScroll);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(columnsScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view->fillLastColumn(w - 2 * view->frameWidth() - (rowsScroll ? vBar : 0));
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
