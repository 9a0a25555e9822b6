#pragma once

#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"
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

// An update of a stored row that writes a column only where it does not
// already hold the value as the program reads it (sql::holdsAsRead): what
// the editor left as it was read stays as it is stored, byte for byte, an
// empty text an empty text, though the program would write it otherwise.
class UpdateChanged {
public:
    explicit UpdateChanged(const SqlId &table) : m_update(table) {}
    UpdateChanged &set(const SqlId &column, const QVariant &v)
    {
        const sql::Expr same = sql::holdsAsRead(column, v);
        m_update.set(column,
                     sql::Expr::fromParts(QStringLiteral("case when ") + same.text() + QStringLiteral(" then ")
                                              + column.toString() + QStringLiteral(" else ? end"),
                                          QVariantList(same.values()) << v));
        return *this;
    }
    UpdateChanged &where(const sql::Expr &condition)
    {
        m_update.where(condition);
        return *this;
    }
    operator sql::Statement() const { return m_update.statement(); } // NOLINT

private:
    sql::Update m_update;
};

// A document's header row in table: a new document's (id < 0) inserted, id
// then its ID; a stored one's updated (UpdateChanged). columns(builder) sets
// the header's columns on an sql::Insert and an UpdateChanged alike.
template <class Columns>
bool writeHeader(sql::Query &q, const SqlId &table, qint64 &id, const Columns &columns)
{
    if (id >= 0) {
        UpdateChanged update(table);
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

// The condition that a stored row holds the values set on it as the
// program reads them (sql::holdsAsRead: an empty text and Null alike, a text
// whatever characters it holds), built as a row's columns are set on an
// sql::Insert. So a row is found as it was read, not as the program would
// write it.
class StoredAs {
public:
    StoredAs &set(const SqlId &column, const QVariant &v)
    {
        m_condition = m_condition && sql::holdsAsRead(column, v);
        return *this;
    }
    const sql::Expr &condition() const { return m_condition; }

private:
    sql::Expr m_condition;
};

// The rows of a document in one table written by their states, each kind
// of statement on a query of its own, so that it is prepared once for all
// the rows. The document's entries and total are its rows as the editor
// holds them, and what a stored row moved (stock, an asset) is taken back
// as it was loaded: so every stored row the save meets must still be
// stored as it was loaded, and the document must hold no row the editor
// did not load (holdsNoOtherRow); else the save is refused
// (kChangedMeanwhile) and what the books hold is as another copy left it.
class RowWriter {
public:
    RowWriter(const QSqlDatabase &db, const SqlId &table) : m_table(table), m_insert(db), m_update(db), m_delete(db), m_check(db)
    {}

    // One row by its state (DocRowState): a new row inserted, id then its
    // ID; a changed one updated (UpdateChanged: what it holds as read stays
    // as stored) and a stored one to delete deleted, each of which must
    // still be there as loaded (storedRowWritten); a loaded row is left as
    // it is, and must still hold its values as they were read (StoredAs).
    // So what the caller moves for a row follows only a row really changed
    // or removed, and the entries the rows as stored.
    // columns(builder) sets the row's columns; asLoaded(builder) the values
    // as loaded of those whose change would move something else (the
    // document the row is in, its item or asset and amounts).
    template <class Columns, class AsLoaded>
    bool write(int state, qint64 &id, const Columns &columns, const AsLoaded &asLoaded)
    {
        StoredAs loaded;
        asLoaded(loaded);
        const sql::Expr stored = col::ID == id && loaded.condition();
        switch (state) {
        case RowNew: {
            sql::Insert insert(m_table);
            columns(insert);
            if (!m_insert.exec(insert))
                return false;
            id = m_insert.lastInsertId();
            ++m_held;
            return true;
        }
        case RowChanged: {
            UpdateChanged update(m_table);
            columns(update);
            ++m_held;
            return m_update.exec(update.where(stored)) && storedRowWritten(m_update.rowsAffected());
        }
        case RowToDelete:
            return id < 0 || (m_delete.exec(sql::Delete(m_table).where(stored)) && storedRowWritten(m_delete.rowsAffected()));
        default: {
            if (id < 0)
                return true;
            ++m_held;
            StoredAs now;
            columns(now);
            const sql::FirstRow same =
                m_check.scalar(sql::Select({sql::countAll()}).from(m_table).where(stored && now.condition()));
            return !same.failed() && storedRowWritten(int(same.value().toLongLong()));
        }
        }
    }
    // The same where no value as loaded moves anything but the row.
    template <class Columns>
    bool write(int state, qint64 &id, const Columns &columns)
    {
        return write(state, id, columns, [](StoredAs &) {});
    }

    // Whether the rows of the document (rowsOfTheDocument: their condition)
    // are those written, a row another copy added meanwhile none of them;
    // else kChangedMeanwhile.
    bool holdsNoOtherRow(const sql::Expr &rowsOfTheDocument)
    {
        const sql::FirstRow count = m_check.scalar(sql::Select({sql::countAll()}).from(m_table).where(rowsOfTheDocument));
        return !count.failed() && (count.value().toLongLong() == m_held || failWith(kChangedMeanwhile));
    }

private:
    SqlId m_table;
    sql::Query m_insert;
    sql::Query m_update;
    sql::Query m_delete;
    sql::Query m_check;
    qint64 m_held = 0; // the rows written that the document holds now
};

// Whether a save changes a document's rows: one of them new, changed or to
// delete (stateOf, its DocRowState).
template <class Row>
bool changesRows(const std::vector<Row> &rows, int Row::*stateOf = &Row::state)
{
    return std::any_of(rows.begin(), rows.end(), [&](const Row &r) { return r.*stateOf != RowLoaded; });
}

// The total the header of document id (DOCHEADER) is saved with, into total:
// computed from the rows for a new document or a save that changes its rows
// (rowsChanged); else the total stored, as it is, so that a save of the
// header alone leaves it byte for byte (another tool's total past the cent
// stays). False when the stored one did not read.
inline bool savedTotal(sql::Query &q, qint64 id, bool rowsChanged, const QVariant &computed, QVariant &total)
{
    if (id < 0 || rowsChanged) {
        total = computed;
        return true;
    }
    const sql::FirstRow stored = q.scalar(sql::Select({col::TOTALSUM}).from(col::DOCHEADER).where(col::ID == id));
    if (stored.failed())
        return false;
    if (!stored.hasRow())
        return failWith(kChangedMeanwhile);
    total = stored.value();
    return true;
}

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
