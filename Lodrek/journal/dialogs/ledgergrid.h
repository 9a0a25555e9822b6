#pragma once

#include "data/schema.h"
#include "journal/ledgerrow.h"
#include "journal/storehelpers.h"
#include "ui/grid.h"

#include <QHash>
#include <QString>
#include <vector>

// The row grid of a journal editor: the hidden ID and status columns, the
// value cells of Row, the rows as loaded (a loaded row whose cells differ
// turns changed) and the stored rows the user deleted (out of the grid at
// once, deleted from their table when the document is saved).
template <class Row>
class LedgerGrid {
public:
    struct Cell {
        const SqlId &column;
        QVariant Row::*field;
    };
    LedgerGrid(GridCtrl &grid, std::vector<Cell> cells) : m_grid(grid), m_cells(std::move(cells)) {}

    static QString statusId() { return QStringLiteral("status"); }
    // The two hidden columns, before the value columns are added.
    void addIndexColumns()
    {
        m_grid.AddIndex(col::ID.toString());
        m_grid.AddIndex(statusId());
    }

    void show(const std::vector<Row> &rows)
    {
        m_grid.Clear();
        m_loaded.clear();
        m_deleted.clear();
        for (const Row &r : rows) {
            const int row = m_grid.Add();
            m_grid.Set(row, col::ID.toString(), r.id);
            m_grid.Set(row, statusId(), r.state);
            for (const Cell &c : m_cells)
                m_grid.Set(row, c.column.toString(), r.*c.field);
            if (!hasNoValue(r.id))
                m_loaded.insert(r.id.toLongLong(), r);
        }
        m_grid.ClearOperations();
    }

    Row rowAt(int row) const
    {
        Row r;
        const QVariant rid = m_grid.Get(row, col::ID.toString());
        r.id = hasNoValue(rid) ? QVariant() : QVariant(rid.toLongLong());
        r.state = m_grid.Get(row, statusId()).toInt();
        for (const Cell &c : m_cells)
            r.*c.field = m_grid.Get(row, c.column.toString());
        if (r.state == RowLoaded && !hasNoValue(r.id)) {
            const auto loaded = m_loaded.constFind(r.id.toLongLong());
            if (loaded != m_loaded.cend())
                for (const Cell &c : m_cells)
                    if (!SameValue(r.*c.field, (*loaded).*c.field))
                        r.state = RowChanged;
        }
        return r;
    }

    // The grid's rows, then the deleted stored ones.
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (int i = 0; i < m_grid.GetCount(); ++i)
            out.push_back(rowAt(i));
        out.insert(out.end(), m_deleted.begin(), m_deleted.end());
        return out;
    }

    // The cursor row's status follows its edits.
    void markCursorRow()
    {
        const int cur = m_grid.GetCursor();
        if (cur >= 0 && rowAt(cur).state == RowChanged)
            m_grid.Set(cur, statusId(), int(RowChanged));
    }

    // A new row at the end, in edit.
    void add()
    {
        m_grid.EndEdit(true);
        const int n = m_grid.GetCount();
        m_grid.DoAppend();
        if (m_grid.GetCount() <= n)
            return;
        m_grid.Set(n, statusId(), int(RowNew));
        m_grid.StartEdit();
    }

    // The cursor row out of the grid: a new row is gone, a stored one waits for the save.
    bool removeCursorRow()
    {
        const int cur = m_grid.GetCursor();
        if (cur < 0)
            return false;
        m_grid.EndEdit(true);
        Row r = rowAt(cur);
        if (r.state != RowNew && !hasNoValue(r.id)) {
            r.state = RowToDelete;
            m_deleted.push_back(r);
        }
        m_grid.RemoveRow(cur);
        return true;
    }

    // The first row with a cell whose typed text does not read, or -1.
    int unreadableRow() const
    {
        for (int i = 0; i < m_grid.GetCount(); ++i)
            for (const Cell &c : m_cells)
                if (IsError(m_grid.Get(i, c.column.toString())))
                    return i;
        return -1;
    }

private:
    GridCtrl &m_grid;
    std::vector<Cell> m_cells;
    QHash<qint64, Row> m_loaded;
    std::vector<Row> m_deleted;
};
