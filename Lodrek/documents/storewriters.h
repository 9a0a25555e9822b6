#pragma once

#include "data/schema.h"
#include "data/sql.h"
#include "documents/storevalues.h"
#include "documents/tradedocument.h"

#include <QSqlDatabase>
#include <QString>
#include <algorithm>
#include <vector>

// How the document stores write a header row and the rows under it; each
// writer runs inside its store's transaction and stops at the first failure
// (the database's error, or the text given to failWith).
namespace store {

// A document's header row in table: a new document's (id < 0) inserted, id
// then its ID; a stored one's updated. columns(builder) sets the header's
// columns on an sql::Insert and an sql::Update alike.
template <class Columns>
bool writeHeader(sql::Query &q, const SqlId &table, qint64 &id, const Columns &columns)
{
    if (id >= 0) {
        sql::Update update(table);
        columns(update);
        return q.exec(update.where(col::ID == id));
    }
    sql::Insert insert(table);
    columns(insert);
    if (!q.exec(insert))
        return false;
    id = q.lastInsertId();
    return id >= 0 || failWith(QStringLiteral("Dokumendi päist ei salvestatud"));
}

// What a save says of a stored row it deletes or changes that is no longer
// there: another instance of the program changed the document since it was
// read, and what this copy would write (the row, and the stock or the asset
// it moves) no longer fits the books. The whole save is refused.
inline const QString kChangedMeanwhile = QStringLiteral("Dokumenti on vahepeal muudetud, ava see uuesti");

// Whether the statement that deleted or changed one stored row by its ID
// (affected: the rows it touched) found it; else kChangedMeanwhile.
inline bool storedRowWritten(int affected) { return affected == 1 || failWith(kChangedMeanwhile); }

// The rows of a document in one table written by their states, each kind
// of statement on a query of its own, so that it is prepared once for all
// the rows.
class RowWriter {
public:
    RowWriter(const QSqlDatabase &db, const SqlId &table) : m_table(table), m_insert(db), m_update(db), m_delete(db) {}

    // One row by its state (DocRowState): a new row inserted, id then its
    // ID; a changed one updated and a stored one to delete deleted, each of
    // which must still be there (storedRowWritten), so that what the caller
    // moves for it follows only a row really changed or removed. A loaded
    // row, and a row to delete that was never stored, are left as they are.
    // columns(builder) sets the row's columns.
    template <class Columns>
    bool write(int state, qint64 &id, const Columns &columns)
    {
        switch (state) {
        case RowNew: {
            sql::Insert insert(m_table);
            columns(insert);
            if (!m_insert.exec(insert))
                return false;
            id = m_insert.lastInsertId();
            return true;
        }
        case RowChanged: {
            sql::Update update(m_table);
            columns(update);
            return m_update.exec(update.where(col::ID == id)) && storedRowWritten(m_update.rowsAffected());
        }
        case RowToDelete:
            return id < 0
                || (m_delete.exec(sql::Delete(m_table).where(col::ID == id)) && storedRowWritten(m_delete.rowsAffected()));
        default:
            return true;
        }
    }

private:
    SqlId m_table;
    sql::Query m_insert;
    sql::Query m_update;
    sql::Query m_delete;
};

// The rows of a saved document as they are now stored: the deleted ones
// gone, every other one loaded.
template <class Row>
void markStored(std::vector<Row> &rows)
{
    std::erase_if(rows, [](const Row &r) { return r.state == RowToDelete; });
    for (Row &r : rows)
        r.state = RowLoaded;
}

} // namespace store
