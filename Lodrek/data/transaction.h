#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Brackets a writer's statements in one transaction: either every write of the
// writer lands or none does. A Transaction opened while another is open on the
// same connection becomes a savepoint inside it, so a writer can be called
// from within another writer's transaction.
//
// A statement that fails while a transaction is open (sql::Query tells it)
// keeps that transaction from committing, even when the writer goes on as if
// nothing happened: commit() then rolls back and fails with the statement's
// error. A writer that lets a statement fail on purpose runs it in a
// Transaction of its own and rolls that one back, which takes the failure
// with it.
//
//   Transaction t(db);
//   if (!t.isOpen() || !writeHeader() || !entries.Save()) return false; // rolled back
//   return t.commit();
class Transaction {
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction(); // rolls back unless committed
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isOpen() const { return m_open; }
    // False, rolled back, when the commit failed or a statement failed in
    // this transaction (error() says which).
    bool commit();
    void rollback();
    QString error() const { return m_error; }

private:
    void close();

    QSqlDatabase m_db;
    QString m_savepoint; // empty for the outermost transaction
    bool m_open = false;
    QString m_error;
};

// Told by sql::Query of every statement that failed on db: the innermost
// open transaction on db will not commit. Besides, SQLite drops the
// whole open transaction by itself on some failures (a full disk, an I/O
// error): the writes that follow then go into a fresh transaction that is
// rolled back at the end, and the commit fails with the first error, so a
// writer that reports a failure and goes on never leaves a part behind.
void noteFailedStatement(const QSqlDatabase &db, const QString &error);

// Runs work in one transaction on db and commits when it returns true; rolls
// back when it returns false or throws (the exception is caught here, its text
// becomes the error), and when a statement failed in it (see Transaction).
// Returns whether the writes were committed; on failure *error (when given)
// holds the text to show: the thrown text, else the database error.
bool runInTransaction(const QSqlDatabase &db, const std::function<bool()> &work, QString *error = nullptr);
