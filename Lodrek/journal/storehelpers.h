#pragma once

#include "data/sql.h"
#include "data/dberror.h"
#include "data/values.h"
#include "documents/storevalues.h"
#include "documents/storewriters.h"
#include "documents/tradedocument.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>
#include <vector>

// Small shared pieces of the journal's readers and writers.
namespace journal {

// A field's value as written (the document stores' rule).
using store::written;

// A code as text; "" for an empty field.
inline QString codeText(const QVariant &v) { return hasNoValue(v) ? QString() : v.toString(); }

// Sets *error (never to an empty text) and returns false: the writers' way out.
inline bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text.isEmpty() ? unknownDbErrorText() : text;
    return false;
}

// One statement shape run row after row with new values: the same text each
// time, so the query keeps its preparation. The shape's own values only fix
// the number and order of the parameters.
class Repeated {
public:
    Repeated(const QSqlDatabase &db, const sql::Statement &shape) : m_query(db), m_text(shape.text), m_count(shape.values.size())
    {}
    bool run(const QVariantList &values)
    {
        if (values.size() != m_count)
            return failWith(&m_mismatch, QStringLiteral("Vale parameetrite arv"));
        return m_query.exec(sql::Statement{m_text, values});
    }
    QString error() const { return m_mismatch.isEmpty() ? m_query.error() : m_mismatch; }
    int rowsAffected() const { return m_query.rowsAffected(); }
    // The first row of the select run last.
    sql::FirstRow firstRow() { return m_query.firstRow(); }
    qint64 lastInsertId() const { return m_query.lastInsertId(); }

private:
    sql::Query m_query;
    QString m_text;
    qsizetype m_count;
    QString m_mismatch;
};

// The rows of a ledger table (ENTRIES, ACCOUNTINITDATA) written row after
// row with one prepared statement of each kind: insert, update by ID and
// delete by ID, each of the given columns in their order. A row updated or
// deleted must still be there (store::storedRowWritten). A failed write is
// the database's last error (store::failWith), and error().
class LedgerRowWriter {
public:
    // headerColumns: those of columns that every row carries from its
    // document's header (its number, type, date), rewritten on every stored
    // row; none where a row carries nothing of it.
    LedgerRowWriter(const QSqlDatabase &db, const SqlId &table, std::initializer_list<SqlId> columns,
                    std::initializer_list<SqlId> headerColumns = {});

    // A new row of values; its ID into *id when given.
    bool insert(const QVariantList &values, QVariant *id = nullptr);
    // The row with ID id rewritten with values, each column only where it
    // does not hold its value as read (update, store::UpdateChanged), or
    // deleted (erase).
    bool update(const QVariant &id, const QVariantList &values);
    bool erase(const QVariant &id);
    // Whether the row with ID id holds values as the program reads them
    // (store::StoredAs); else kChangedMeanwhile.
    bool storedAs(const QVariant &id, const QVariantList &values);
    // The loaded row with ID id rewritten with values (the header's, which
    // may have changed), found by its own values as it was read (asRead);
    // else kChangedMeanwhile.
    bool rewriteLoaded(const QVariant &id, const QVariantList &values, const QVariantList &asRead);
    // Whether the document docId holds only the rows written (held), a row
    // another copy added meanwhile none of them; else kChangedMeanwhile.
    bool holdsNoOtherRow(const QVariant &docId, qint64 held);
    QString error() const { return m_error; }

    // The rows of the document docId by their states: a stored row to delete
    // deleted, a new row (or one never stored) inserted with its ID set, a
    // changed row updated, and a loaded row found as it was read
    // (store::StoredAs; the header's columns rewritten, rewriteLoaded), as
    // the document rows' writer asks (store::RowWriter); the document then
    // holds no other row (holdsNoOtherRow). values(row) gives the values a
    // row is written with, asRead(row) those it was read with (the same
    // where the writer does not round or convert a value read). On success
    // rows are as stored: the deleted ones gone, every other one loaded.
    template <class Row, class Values>
    bool write(std::vector<Row> &rows, const Values &values, const QVariant &docId)
    {
        return write(rows, values, values, docId);
    }
    template <class Row, class Values, class AsRead>
    bool write(std::vector<Row> &rows, const Values &values, const AsRead &asRead, const QVariant &docId)
    {
        qint64 held = 0;
        for (Row &r : rows) {
            const bool stored = !IsNullValue(r.id);
            if (r.state == RowToDelete) {
                if (stored && !erase(r.id))
                    return false;
                continue;
            }
            ++held;
            if (!stored || r.state == RowNew) {
                if (!insert(values(r), &r.id))
                    return false;
            } else if (r.state == RowChanged) {
                if (!update(r.id, values(r)))
                    return false;
            } else if (!(m_carries ? rewriteLoaded(r.id, values(r), asRead(r)) : storedAs(r.id, asRead(r)))) {
                return false;
            }
        }
        if (!holdsNoOtherRow(docId, held))
            return false;
        store::markStored(rows);
        return true;
    }

private:
    // Whether statement updated or deleted the one row it was run for.
    bool storedRow(const Repeated &statement);
    bool failed(const Repeated &statement);
    bool failed(const QString &text);

    Repeated m_insert;
    Repeated m_update;
    Repeated m_erase;
    Repeated m_same;
    Repeated m_rewrite;
    Repeated m_count;
    QList<qsizetype> m_own; // the columns of a row's own, by their place in columns
    bool m_carries;         // a row carries columns of its header
    QString m_error;
};

} // namespace journal
