#include "journal/storehelpers.h"

#include "data/schema.h"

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

// The count of table's rows with an ID and the columns' values (a Null as Null).
sql::Select sameRow(const SqlId &table, std::initializer_list<SqlId> columns)
{
    sql::Expr same = col::ID == 0;
    for (const SqlId &c : columns)
        same = same && sql::Expr::fromParts(sql::Expr(c).text() + QStringLiteral(" is ?"), {0});
    return sql::Select({sql::countAll()}).from(table).where(same);
}

} // namespace

LedgerRowWriter::LedgerRowWriter(const QSqlDatabase &db, const SqlId &table, std::initializer_list<SqlId> columns)
    : m_insert(db, shaped(sql::Insert(table), columns)), m_update(db, shaped(sql::Update(table), columns).where(col::ID == 0)),
      m_erase(db, sql::Delete(table).where(col::ID == 0)), m_same(db, sameRow(table, columns))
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
    return m_update.run(QVariantList(values) << id) ? storedRow(m_update) : failed(m_update);
}

bool LedgerRowWriter::erase(const QVariant &id) { return m_erase.run({id}) ? storedRow(m_erase) : failed(m_erase); }

bool LedgerRowWriter::storedAs(const QVariant &id, const QVariantList &values)
{
    if (!m_same.run(QVariantList{id} << values))
        return failed(m_same);
    const sql::FirstRow same = m_same.firstRow();
    if (same.failed())
        return failed(m_same);
    return same.value().toLongLong() == 1 || failed(store::kChangedMeanwhile);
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
