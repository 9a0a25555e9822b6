#include "data/dberror.h"

#include "data/filefacts.h"
#include "data/filekind.h"
#include "data/sidefiles.h"
#include "data/sqlfunctions.h"

#include <QDir>
#include <cerrno>
#include <sqlite3.h>

namespace {
QString &lastError()
{
    static QString text;
    return text;
}

// The file db works on, by the name the program gave it; "" for a
// database in memory.
QString databaseFile(const QSqlDatabase &db)
{
    const QString name = db.databaseName();
    return name == QLatin1String(":memory:") ? QString() : name;
}

// The system's error behind an I/O failure or a file that did not open, as
// SQLite kept it; 0 when it kept none.
int systemError(const QSqlDatabase &db)
{
    sqlite3 *connection = sql::sqliteConnection(db);
    return connection ? sqlite3_system_errno(connection) : 0;
}

// db was opened to be read alone.
bool readOnlyConnection(const QSqlDatabase &db)
{
    sqlite3 *connection = sql::sqliteConnection(db);
    return connection && sqlite3_db_readonly(connection, "main") == 1;
}

QString failureText(const QString &file, const QString &reason)
{
    if (file.isEmpty())
        return QStringLiteral("Ajutist andmebaasi ei saanud kasutada: ") + reason;
    return QStringLiteral("Andmebaasi %1 ei saanud kasutada: %2").arg(QDir::toNativeSeparators(file), reason);
}

} // namespace

int databaseFileReason(int code)
{
    if (code == SQLITE_READONLY_DBMOVED)
        return kMovedDatabase;
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return kNotDatabase;
    case SQLITE_CORRUPT:
        return kDamagedDatabase;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
        return EACCES;
    case SQLITE_FULL:
        return ENOSPC;
    case SQLITE_NOMEM:
        return ENOMEM;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EBUSY;
    case SQLITE_TOOBIG:
        return EFBIG;
    case SQLITE_NOLFS:
        return EOVERFLOW;
    default: // SQLITE_IOERR, SQLITE_CANTOPEN, a code of no file reason
        return EIO;
    }
}

QString dbErrorText(const QSqlDatabase &db, const QSqlError &error)
{
    // SQLite's own words: English, kept only where nothing else says what
    // was refused (a constraint, a statement it did not take).
    const QString own = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    const QString file = databaseFile(db);
    bool known = false;
    int code = error.nativeErrorCode().toInt(&known) & 0xff;
    sqlite3 *connection = sql::sqliteConnection(db);
    // Qt's driver keeps no code for a failed commit: the connection has it.
    if (!known && connection) {
        code = sqlite3_errcode(connection) & 0xff;
        known = true;
    }
    if (!known || code == SQLITE_OK)
        return failureText(file, QStringLiteral("andmebaasi viga (%1)").arg(own));
    // The class of the failure within its code, which the connection keeps
    // while its last failure is this one: a file removed or replaced is no
    // read-only file.
    const int extended = connection && (sqlite3_errcode(connection) & 0xff) == code ? sqlite3_extended_errcode(connection) : code;
    if (databaseFileReason(extended) == kMovedDatabase)
        return failureText(file, fileErrorReason(kMovedDatabase));
    switch (code) {
    case SQLITE_CONSTRAINT:
        return failureText(file, QStringLiteral("andmebaasi reegel ei luba seda muudatust (%1)").arg(own));
    case SQLITE_ERROR:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_SCHEMA:
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        return failureText(file, QStringLiteral("andmebaas ei täitnud päringut (%1)").arg(own));
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        // What refuses the write is named: the file, its folder or a side file.
        if (!file.isEmpty()) {
            QString refused;
            if (const int status = companyFileWriteStatus(file, &refused)) {
                if (refused == file)
                    return failureText(file, fileErrorReason(status));
                return failureText(file, QStringLiteral("muudatust ei saanud kirjutada")) + u'\n' + companyFileWriteFailure(file);
            }
        }
        if (readOnlyConnection(db))
            return failureText(file, QStringLiteral("andmebaas on avatud ainult lugemiseks"));
        break;
    default:
        break;
    }
    int reason = databaseFileReason(code);
    // The system's own reason is the more exact one (a file too large, a full disk).
    if (code == SQLITE_IOERR || code == SQLITE_CANTOPEN)
        if (const int system = systemError(db); system > 0)
            reason = system;
    return failureText(file, fileErrorReason(reason));
}

QString unknownDbErrorText() { return QStringLiteral("Andmebaasi viga"); }

QString dbErrorMarkup(const QString &text) { return QStringLiteral("[* ") + text + u']'; }

QString lastDbError() { return lastError(); }

void setLastDbError(const QString &text) { lastError() = text; }

void clearLastDbError() { lastError().clear(); }
