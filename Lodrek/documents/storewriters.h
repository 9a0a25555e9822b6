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

// The rows of a document in one table written by their states, each kind
// of statement on a query of its own, so that it is prepared once for all
// the rows.
class RowWriter {
public:
    RowWriter(const QSqlDatabase &db, const SqlId &table) : m_table(table), m_insert(db), m_update(db), m_delete(db) {}

    // One row by its state (DocRowState): a new row inserted, id then its
    // ID; a changed one updated, which must still be there ("Dokumendi rida
    // N puudub": what it should hold would be lost); a stored one to delete
    // deleted. A loaded row, and a row to delete that was never stored, are
    // left as they are. columns(builder) sets the row's columns.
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
            if (!m_update.exec(update.where(col::ID == id)))
                return false;
            return m_update.rowsAffected() == 1 || failWith(QStringLiteral("Dokumendi rida %1 puudub").arg(id));
        }
        case RowToDelete:
            return id < 0 || m_delete.exec(sql::Delete(m_table).where(col::ID == id));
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
