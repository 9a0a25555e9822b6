#include "journal/storehelpers.h"

#include "data/schema.h"

#include <algorithm>

namespace journal {

namespace {

// A statement of table's shape with columns: their values only fix the
// number and order of the parameters.
template <class Builder>
Builder shaped(Builder builder, std::initializer_list<SqlId> columns)
{
    for (const SqlId &c : columns)
        builder.set(c, 0);
    return builder;
}

// The condition that a row holds the columns' values as the program reads
// them (store::StoredAs).
sql::Expr holding(std::initializer_list<SqlId> columns, const QList<qsizetype> &at)
{
    store::StoredAs same;
    for (const qsizetype i : at)
        same.set(*(columns.begin() + i), 0);
    return same.condition();
}

// The places of columns in their list that are not among headerColumns.
QList<qsizetype> ownColumns(std::initializer_list<SqlId> columns, std::initializer_list<SqlId> headerColumns)
{
    QList<qsizetype> own;
    for (qsizetype i = 0; i < qsizetype(columns.size()); ++i)
        if (std::find(headerColumns.begin(), headerColumns.end(), *(columns.begin() + i)) == headerColumns.end())
            own << i;
    return own;
}

QList<qsizetype> allColumns(std::initializer_list<SqlId> columns) { return ownColumns(columns, {}); }

// Each of values as many times as the statement binds the value of one
// column (times: that statement's values for one column); only those at
// the places given, when given.
QVariantList eachBound(const QVariantList &values, qsizetype times, const QList<qsizetype> *at = nullptr)
{
    QVariantList out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (at && !at->contains(i))
            continue;
        for (qsizetype n = 0; n < times; ++n)
            out << values[i];
    }
    return out;
}

// How often a column's value is bound in a row's update and in its condition.
const qsizetype kUpdateBinds = sql::Statement(store::UpdateChanged(col::ID).set(col::ID, 0)).values.size();
const qsizetype kSameBinds = store::StoredAs().set(col::ID, 0).condition().values().size();

} // namespace

LedgerRowWriter::LedgerRowWriter(const QSqlDatabase &db, const SqlId &table, std::initializer_list<SqlId> columns,
                                 std::initializer_list<SqlId> headerColumns)
    : m_insert(db, shaped(sql::Insert(table), columns)),
      m_update(db, shaped(store::UpdateChanged(table), columns).where(col::ID == 0)),
      m_erase(db, sql::Delete(table).where(col::ID == 0)),
      m_same(db, sql::Select({sql::countAll()}).from(table).where(col::ID == 0 && holding(columns, allColumns(columns)))),
      m_rewrite(db,
                shaped(store::UpdateChanged(table), columns)
                    .where(col::ID == 0 && holding(columns, ownColumns(columns, headerColumns)))),
      m_count(db, sql::Select({sql::countAll()}).from(table).where(col::DOCID == 0)), m_own(ownColumns(columns, headerColumns)),
      m_carries(headerColumns.size() > 0)
{}

bool LedgerRowWriter::insert(const QVariantList &values, QVariant *id)
{
    if (!m_insert.run(values))
        return failed(m_insert);
    if (id)
        *id = m_insert.lastInsertId();
    return true;
}

bool LedgerRowWriter::update(const QVariant &id, const QVariantList &values)
{
    return m_update.run(eachBound(values, kUpdateBinds) << id) ? storedRow(m_update) : failed(m_update);
}

bool LedgerRowWriter::erase(const QVariant &id) { return m_erase.run({id}) ? storedRow(m_erase) : failed(m_erase); }

bool LedgerRowWriter::storedAs(const QVariant &id, const QVariantList &values)
{
    if (!m_same.run(QVariantList{id} << eachBound(values, kSameBinds)))
        return failed(m_same);
    const sql::FirstRow same = m_same.firstRow();
    if (same.failed())
        return failed(m_same);
    return same.value().toLongLong() == 1 || failed(store::kChangedMeanwhile);
}

bool LedgerRowWriter::rewriteLoaded(const QVariant &id, const QVariantList &values, const QVariantList &asRead)
{
    return m_rewrite.run(eachBound(values, kUpdateBinds) << id << eachBound(asRead, kSameBinds, &m_own)) ? storedRow(m_rewrite)
                                                                                                         : failed(m_rewrite);
}

bool LedgerRowWriter::holdsNoOtherRow(const QVariant &docId, qint64 held)
{
    if (!m_count.run({docId}))
        return failed(m_count);
    const sql::FirstRow count = m_count.firstRow();
    if (count.failed())
        return failed(m_count);
    return count.value().toLongLong() == held || failed(store::kChangedMeanwhile);
}

bool LedgerRowWriter::storedRow(const Repeated &statement)
{
    return store::storedRowWritten(statement.rowsAffected()) || failed(store::kChangedMeanwhile);
}

bool LedgerRowWriter::failed(const Repeated &statement) { return failed(statement.error()); }

bool LedgerRowWriter::failed(const QString &text)
{
    m_error = text;
    return store::failWith(text);
}

} // namespace journal
