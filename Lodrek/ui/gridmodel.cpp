/*
 * Holds a grid's rows and announces changes to them, while captions, alignment and text formatting
 * are asked of the column source whenever a view wants them. m_rows may run ahead of m_announced:
 * Append adds rows silently and Flush later announces them in one step. Operations that insert,
 * remove or reorder rows, or add a column, flush first, so the positions they announce match what
 * the view knows. Every row holds exactly m_columns values, which the indexing in SetValue relies
 * on.
 */
#include "ui/gridmodel.h"

#include <QMetaObject>
#include <algorithm>

GridModel::GridModel(const GridColumnSource &columns, QObject *parent) : QAbstractTableModel(parent), m_source(columns) {}

int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_announced; }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !IsRow(index.row()))
        return {};
    const QVariant v = Value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_source.columnConvert(index.column()).FormatText(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return int(m_source.columnAlign(index.column()));
    case Qt::ForegroundRole: {
        const QColor &ink = m_rows[size_t(index.row())].ink;
        return ink.isValid() ? QVariant(ink) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns)
        return m_source.columnCaption(section);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant GridModel::Value(int row, int col) const
{
    if (!IsRow(row) || col < 0)
        return {};
    const QVariantList &v = m_rows[size_t(row)].values;
    return col < v.size() ? v.at(col) : QVariant();
}

QVariantList GridModel::Values(int row) const { return IsRow(row) ? m_rows[size_t(row)].values : QVariantList(); }

void GridModel::rowChanged(int row)
{
    // A row still waiting for Flush is unknown to the view, so a signal for it would point past
    // rowCount(); its values are read once it is announced.
    if (row < m_announced && m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

void GridModel::SetValue(int row, int col, const QVariant &v)
{
    if (!IsRow(row) || col < 0 || col >= m_columns)
        return;
    m_rows[size_t(row)].values[col] = v;
    if (row < m_announced) {
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i);
    }
}

QVariantList GridModel::padded(const QVariantList &values) const
{
    QVariantList v = values;
    // With 3 columns, two values gain one Null and five lose the last two.
    v.resize(m_columns);
    return v;
}

void GridModel::SetValues(int row, const QVariantList &values)
{
    if (!IsRow(row))
        return;
    m_rows[size_t(row)].values = padded(values);
    rowChanged(row);
}

RowOp GridModel::Op(int row) const { return IsRow(row) ? m_rows[size_t(row)].op : RowOp::None; }

void GridModel::SetOp(int row, RowOp op)
{
    if (IsRow(row))
        m_rows[size_t(row)].op = op;
}

QColor GridModel::Ink(int row) const { return IsRow(row) ? m_rows[size_t(row)].ink : QColor(); }

void GridModel::SetInk(int row, const QColor &ink)
{
    if (!IsRow(row))
        return;
    m_rows[size_t(row)].ink = ink;
    // Naming only the foreground role tells a listener that no text changed;
    // GridWidths::ValuesChanged returns early on such roles and keeps its measures.
    if (row < m_announced && m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1), {Qt::ForegroundRole});
}

void GridModel::ClearOps()
{
    for (Row &r : m_rows)
        r.op = RowOp::None;
}

// With 5 rows announced, the sixth meets 5 + 1 == 6 and queues a Flush; the seventh does not. If
// another operation flushes first, the queued call finds nothing left to announce.
int GridModel::Append(const QVariantList &values)
{
    m_rows.push_back({padded(values), RowOp::None, QColor()});
    // The first row not yet announced asks for one flush when control
    // returns to the event loop; the ones after it ride along.
    if (m_announced + 1 == Count())
        QMetaObject::invokeMethod(
            this, [this] { Flush(); }, Qt::QueuedConnection);
    return Count() - 1;
}

void GridModel::Insert(int row, const QVariantList &values)
{
    Flush();
    // After the flush Count() is also the view's end: with 3 rows, 9 becomes 3 and the row goes
    // last.
    row = std::clamp(row, 0, Count());
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, Row{padded(values), RowOp::None, QColor()});
    // Raised before endInsertRows(), because views may ask rowCount() from there.
    ++m_announced;
    endInsertRows();
}

void GridModel::Remove(int row)
{
    Flush();
    if (!IsRow(row))
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_announced;
    endRemoveRows();
}

void GridModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_announced = 0;
    endResetModel();
}

void GridModel::Permute(const std::vector<std::size_t> &order)
{
    Flush();
    if (order.size() != m_rows.size())
        return;
    std::vector<Row> sorted;
    sorted.reserve(order.size());
    // Each row is moved out of m_rows, so an index given twice would find it emptied. {2, 0, 1}
    // puts old row 2 first, then 0 and 1.
    for (std::size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    emit layoutAboutToBeChanged();
    m_rows = std::move(sorted);
    emit layoutChanged();
}

void GridModel::Flush()
{
    const int n = Count();
    if (n > m_announced) {
        beginInsertRows({}, m_announced, n - 1);
        m_announced = n;
        endInsertRows();
    }
}

void GridModel::AddColumn()
{
    Flush();
    const int c = m_columns;
    beginInsertColumns({}, c, c);
    m_columns = c + 1;
    for (Row &r : m_rows)
        r.values.resize(m_columns);
    endInsertColumns();
}

void GridModel::RemoveColumns()
{
    beginResetModel();
    m_rows.clear();
    m_announced = 0;
    m_columns = 0;
    endResetModel();
}

// The caption is not stored here; the signal makes views ask headerData() again, which reads the
// source.
void GridModel::CaptionChanged(int col) { emit headerDataChanged(Qt::Horizontal, col, col); }
