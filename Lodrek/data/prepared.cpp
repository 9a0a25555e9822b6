/*
 * Prepares a statement once in the constructor, then binds and executes it on each run. A failed
 * prepare is kept in m_prepared and m_error, so run returns false with that error still in place.
 * Failures also go to setLastDbError, and a failed execution to noteFailedStatement.
 */
#include "data/prepared.h"

#include "data/dberror.h"
#include "data/transaction.h"

#include <QSqlError>

namespace sql {

Prepared::Prepared(const QSqlDatabase &db, const Statement &shape)
    : m_db(db), m_query(db), m_count(int(shape.values.size()))
{
    // Rows can then only be stepped through forwards, which spares the query from caching them.
    m_query.setForwardOnly(true);
    m_prepared = m_query.prepare(shape.text);
    if (!m_prepared) {
        m_error = dbErrorText(m_query.lastError());
        setLastDbError(m_error);
    }
}

bool Prepared::run(const QVariantList &values)
{
    if (!m_prepared)
        return false;
    if (values.size() != m_count) {
        // A programming slip, not a database state: never run half-bound.
        m_error = QStringLiteral("Vale parameetrite arv");
        setLastDbError(m_error);
        return false;
    }
    for (int i = 0; i < m_count; ++i)
        m_query.bindValue(i, boundValue(values[i]));
    if (m_query.exec()) {
        // Drops the error of an earlier run, so error() speaks of the latest one.
        m_error.clear();
        return true;
    }
    m_error = dbErrorText(m_query.lastError());
    setLastDbError(m_error);
    noteFailedStatement(m_db, m_error);
    return false;
}

qint64 Prepared::lastInsertId() const
{
    const QVariant id = m_query.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

} // namespace sql
