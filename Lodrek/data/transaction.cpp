#include "data/transaction.h"

#include "data/dberror.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>

namespace {

// Open transactions per connection: a nested one becomes a savepoint.
QHash<QString, int> &depths()
{
    static QHash<QString, int> d;
    return d;
}

bool execText(QSqlDatabase &db, const QString &text, QString &error)
{
    QSqlQuery q(db);
    if (q.exec(text))
        return true;
    error = dbErrorText(q.lastError());
    setLastDbError(error);
    return false;
}

} // namespace

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("Andmebaas ei ole avatud");
        setLastDbError(m_error);
        return;
    }
    int &depth = depths()[m_db.connectionName()];
    if (depth == 0) {
        m_open = m_db.transaction();
        if (!m_open) {
            m_error = dbErrorText(m_db.lastError());
            setLastDbError(m_error);
        }
    } else {
        m_savepoint = QStringLiteral("lodrek_sp%1").arg(depth);
        m_open = execText(m_db, QStringLiteral("savepoint ") + m_savepoint, m_error);
    }
    if (m_open)
        ++depth;
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

bool Transaction::commit()
{
    if (!m_open)
        return false;
    bool ok;
    if (m_savepoint.isEmpty()) {
        ok = m_db.commit();
        if (!ok) {
            m_error = dbErrorText(m_db.lastError());
            setLastDbError(m_error);
        }
    } else {
        ok = execText(m_db, QStringLiteral("release ") + m_savepoint, m_error);
    }
    if (!ok) {
        rollback();
        return false;
    }
    m_open = false;
    --depths()[m_db.connectionName()];
    return true;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
    } else {
        QString ignored;
        execText(m_db, QStringLiteral("rollback to ") + m_savepoint, ignored);
        execText(m_db, QStringLiteral("release ") + m_savepoint, ignored);
    }
    m_open = false;
    --depths()[m_db.connectionName()];
}

bool runInTransaction(const QSqlDatabase &db, const std::function<bool()> &work, QString *error)
{
    Transaction t(db);
    if (!t.isOpen()) {
        if (error)
            *error = t.error();
        return false;
    }
    clearLastDbError();
    QString failure;
    bool ok = false;
    try {
        ok = work();
        if (!ok)
            failure = lastDbError();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("Tundmatu viga");
    }
    if (ok) {
        ok = t.commit();
        if (!ok)
            failure = t.error();
    } else {
        t.rollback();
    }
    if (!ok && error)
        *error = failure;
    return ok;
}
