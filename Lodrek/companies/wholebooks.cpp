#include "companies/wholebooks.h"

#include "data/companycheck.h"
#include "data/filekind.h"
#include "data/sidefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>
#include <cerrno>
#include <sqlite3.h>

namespace {

// How many of SQLite's steps pass between two calls of the progress: a few
// milliseconds of work.
constexpr int kStepsPerProgress = 200000;

struct CheckProgress {
    const TaskIo::Step *step = nullptr;
    bool stopped = false;
};

int onProgress(void *context)
{
    auto *check = static_cast<CheckProgress *>(context);
    check->stopped = check->stopped || (*check->step)(0, 0);
    return check->stopped ? 1 : 0;
}

// SQLite's check of every page and index of file: 0 when it says "ok",
// kDamagedDatabase when it finds a fault, else why it could not check.
int integrityStatus(const QString &file, const TaskIo::Step &progress, bool *cancelled)
{
    sqlite3 *db = nullptr;
    int code = sqlite3_open_v2(databaseAloneName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    CheckProgress check{&progress};
    if (code == SQLITE_OK && progress)
        sqlite3_progress_handler(db, kStepsPerProgress, onProgress, &check);
    sqlite3_stmt *statement = nullptr;
    if (code == SQLITE_OK)
        code = sqlite3_prepare_v2(db, "pragma integrity_check(1)", -1, &statement, nullptr);
    bool whole = false;
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        // One row "ok", or the first fault found.
        const auto *text = code == SQLITE_ROW ? reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)) : nullptr;
        whole = text && qstrcmp(text, "ok") == 0;
        if (code == SQLITE_ROW)
            code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (check.stopped) {
        if (cancelled)
            *cancelled = true;
        return EINTR;
    }
    if (code == SQLITE_OK)
        return whole ? 0 : kDamagedDatabase;
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return kNotDatabase;
    case SQLITE_CORRUPT:
        return kDamagedDatabase;
    case SQLITE_NOMEM:
        return ENOMEM;
    default:
        return EIO;
    }
}

// Whether file holds the company schema, read through a connection of its
// own that only reads.
int schemaStatus(const QString &file)
{
    const QString name = QStringLiteral("lodrek-books-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int status = EIO;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QString::fromLatin1(databaseAloneName(file)));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            const CompanyCheck check = checkCompanySchema(db);
            status = check.ok() ? 0 : check.error.isEmpty() ? kNotCompanyDatabase : EIO;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return status;
}

} // namespace

int booksStatus(const QString &file, const TaskIo::Step &progress, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (const int kind = regularFileStatus(file))
        return kind;
    // SQLite takes a file of no bytes for an empty database.
    if (QFileInfo(file).size() == 0)
        return kNotDatabase;
    if (const int unread = databaseReadStatus(file, true))
        return unread;
    if (const int damaged = integrityStatus(file, progress, cancelled))
        return damaged;
    return schemaStatus(file);
}
