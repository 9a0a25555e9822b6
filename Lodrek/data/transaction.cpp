#include "data/transaction.h"

#include "data/bookswatch.h"
#include "data/dberror.h"
#include "data/sqlfunctions.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>
#include <sqlite3.h>

namespace {

// The open transactions of each connection, outermost first (a nested one is
// a savepoint), each with the error of the first statement that failed in it
// while it was the innermost (empty while none did).
QHash<QString, QStringList> &levels()
{
    static QHash<QString, QStringList> l;
    return l;
}

// Connections whose open transaction SQLite dropped, with the error that did it.
QHash<QString, QString> &lostTransactions()
{
    static QHash<QString, QString> lost;
    return lost;
}

// True when SQLite is outside any transaction on db (false when it cannot tell).
bool sqliteAutocommit(const QSqlDatabase &db)
{
    sqlite3 *connection = sql::sqliteConnection(db);
    return connection && sqlite3_get_autocommit(connection) != 0;
}

bool execText(QSqlDatabase &db, const QString &text, QString &error)
{
    QSqlQuery q(db);
    if (q.exec(text))
        return true;
    error = dbErrorText(db, q.lastError());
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
    QStringList &open = levels()[m_db.connectionName()];
    if (open.isEmpty()) {
        companyWriteBegins(m_db);
        m_open = m_db.transaction();
        if (!m_open) {
            m_error = dbErrorText(m_db, m_db.lastError());
            setLastDbError(m_error);
        }
    } else {
        m_savepoint = QStringLiteral("lodrek_sp%1").arg(open.size());
        m_open = execText(m_db, QStringLiteral("savepoint ") + m_savepoint, m_error);
    }
    if (m_open)
        open.append(QString());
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
    const auto lost = lostTransactions().constFind(m_db.connectionName());
    if (lost != lostTransactions().cend()) {
        m_error = lost.value();
        setLastDbError(m_error);
        rollback();
        return false;
    }
    // A statement failed in this transaction: whatever the writer made of it,
    // what was written is not all the writer meant to write.
    const QStringList open = levels().value(m_db.connectionName());
    const QString failure = open.isEmpty() ? QString() : open.last();
    if (!failure.isEmpty()) {
        m_error = failure;
        setLastDbError(m_error);
        rollback();
        return false;
    }
    bool ok;
    if (m_savepoint.isEmpty()) {
        ok = m_db.commit();
        if (!ok) {
            m_error = dbErrorText(m_db, m_db.lastError());
            setLastDbError(m_error);
        }
    } else {
        ok = execText(m_db, QStringLiteral("release ") + m_savepoint, m_error);
    }
    if (!ok) {
        rollback();
        return false;
    }
    close();
    return true;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
        lostTransactions().remove(m_db.connectionName());
    } else if (!lostTransactions().contains(m_db.connectionName())) {
        QString ignored;
        execText(m_db, QStringLiteral("rollback to ") + m_savepoint, ignored);
        execText(m_db, QStringLiteral("release ") + m_savepoint, ignored);
    }
    // Its failures go with its writes: a writer that undoes a part on purpose
    // leaves the enclosing transaction whole.
    close();
}

void Transaction::close()
{
    m_open = false;
    // What the outermost transaction wrote, committed or rolled back, is the
    // program's own change of the file.
    if (m_savepoint.isEmpty())
        companyWriteEnded(m_db);
    QStringList &open = levels()[m_db.connectionName()];
    if (!open.isEmpty())
        open.removeLast();
}

void noteFailedStatement(const QSqlDatabase &db, const QString &error)
{
    const QString name = db.connectionName();
    const auto open = levels().find(name);
    if (open == levels().end() || open->isEmpty())
        return;
    if (open->last().isEmpty())
        open->last() = error;
    if (!sqliteAutocommit(db))
        return;
    // The transaction is gone with everything written in it: keep what
    // follows in a new one, for the end of the writer to roll back.
    if (!lostTransactions().contains(name))
        lostTransactions().insert(name, error);
    QSqlDatabase handle = db;
    QString ignored;
    execText(handle, QStringLiteral("begin"), ignored);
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
