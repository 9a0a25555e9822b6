#include "data/globals.h"

#include "data/bookswatch.h"
#include "data/filekind.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "data/schema.h"
#include "data/sidefiles.h"
#include "data/sql.h"

#include <QCoreApplication>
#include <cerrno>

namespace {

const QString kCompanyConnection = QStringLiteral("lodrek-company");
bool closeAtAppExitRegistered = false;

// Qt's connection registry and the SQLite driver plugin must not outlive the
// application object, so the connection is removed when it goes, whether or
// not the shell closed it first.
void closeAtAppExit()
{
    closeAtAppExitRegistered = false;
    closeCompanyDb();
}

QString &readOnlyReason()
{
    static QString reason;
    return reason;
}

// Whether companyDb holds SQLite's lock on its books (openCompanyDb).
bool &holding()
{
    static bool held = false;
    return held;
}

// Both names are there and are one file, whatever names it.
bool sameFile(const QString &a, const QString &b)
{
    const std::optional<FileId> id = fileIdOf(a);
    return id && id == fileIdOf(b);
}

} // namespace

const std::array<SqlId, OrgRecord::Count> &OrgRecord::columns()
{
    static const std::array<SqlId, Count> cols = {
        col::NAME,   col::REGNO, col::VAT,     col::VATNO, col::PAYTERM, col::COUNTRY, col::COUNTRYCODE, col::ZIP,
        col::REGION, col::CITY,  col::ADDRESS, col::EMAIL, col::PHONE,   col::FAX,     col::MONEY,
    };
    return cols;
}

QVariant OrgRecord::value(const SqlId &column) const
{
    const auto &cols = columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == column)
            return m_values[i];
    return QVariant();
}

void OrgRecord::setValue(const SqlId &column, const QVariant &v)
{
    const auto &cols = columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == column)
            m_values[i] = v;
}

void OrgRecord::clear() { m_values.fill(QVariant()); }

QSqlDatabase companyDb()
{
    if (QSqlDatabase::contains(kCompanyConnection))
        return QSqlDatabase::database(kCompanyConnection, false);
    if (!closeAtAppExitRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(closeAtAppExit);
        closeAtAppExitRegistered = true;
    }
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCompanyConnection);
}

bool openCompanyDb(const QString &path, QString *failure)
{
    closeCompanyDb();
    if (failure)
        failure->clear();
    if (path.isEmpty())
        return false;
    // SQLite would silently create a missing file (a company file is only
    // ever made by copying a template), open the side files it finds without
    // asking what they are, and fail on a file it may not read without a
    // word of why.
    int error = regularFileStatus(path) == ENOENT ? ENOENT : 0;
    const QString refused = error ? path : refusedCompanyFile(path, &error);
    if (!refused.isEmpty()) {
        if (failure)
            *failure = fileReadFailure(refused, error);
        return false;
    }
    // Books that take no change are opened to be read alone: SQLite then
    // writes nothing, neither to the file nor beside it, and every change
    // is refused before the user types it in.
    const QString unwritable = companyFileWriteFailure(path);
    QSqlDatabase db = companyDb();
    if (!db.isValid())
        return false;
    db.setDatabaseName(path);
    const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(settleBusyTime().count());
    db.setConnectOptions(unwritable.isEmpty() ? busy : busy + QStringLiteral(";QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return false;
    readOnlyReason() = unwritable;
    // SQLite reads the file only at the first statement: a file that is not a
    // database would open and then fail every statement later. Books that
    // take changes are locked before that read, in either journal mode: the
    // mode set first, the lock taken at the read (a log's) or by the write
    // lock kept after (a rollback journal's). A connection that only reads
    // keeps no such lock on a log.
    bool readable = false;
    bool inUse = false;
    {
        sql::Query q(db);
        const bool exclusive =
            !unwritable.isEmpty() || q.exec(sql::Statement{QStringLiteral("pragma locking_mode = exclusive"), {}});
        readable = exclusive && q.scalar({QStringLiteral("select count(*) from sqlite_master"), {}}).hasRow();
        inUse = !readable && q.lockedByAnother();
        // A file of no pages is no books: the write lock would write their
        // first page into it, and it is refused as it lies.
        const bool pages = readable && q.scalar({QStringLiteral("pragma page_count"), {}}).value().toLongLong() > 0;
        if (pages && unwritable.isEmpty()) {
            readable = q.exec(sql::Statement{QStringLiteral("begin exclusive"), {}})
                && q.exec(sql::Statement{QStringLiteral("commit"), {}});
            inUse = !readable && q.lockedByAnother();
            holding() = readable;
        }
    }
    if (!readable) {
        db = QSqlDatabase();
        closeCompanyDb();
        if (failure && inUse) {
            *failure = booksInUseFailure(path);
        } else if (failure) {
            const int unread = databaseReadStatus(path);
            // A database read alone that SQLite would have to change first
            // (a crash's change to roll back) is refused for what takes no change.
            const bool needsWrite = !unwritable.isEmpty() && unread != kNotDatabase && unread != kDamagedDatabase;
            *failure = needsWrite ? unwritable : fileReadFailure(path, unread ? unread : EIO);
        }
        return false;
    }
    return true;
}

const QString &companyReadOnly() { return readOnlyReason(); }

void closeCompanyDb()
{
    readOnlyReason().clear();
    holding() = false;
    if (!QSqlDatabase::contains(kCompanyConnection))
        return;
    companyBooksClosing();
    {
        QSqlDatabase db = QSqlDatabase::database(kCompanyConnection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(kCompanyConnection);
    companyBooksClosed();
}

bool checkpointCompanyDb(const QString &file)
{
    if (!QSqlDatabase::contains(kCompanyConnection))
        return false;
    const QSqlDatabase db = QSqlDatabase::database(kCompanyConnection, false);
    if (!db.isOpen() || !sameFile(db.databaseName(), file))
        return false;
    // Without a log (a rollback journal) there is nothing to write.
    companyWriteBegins(db);
    {
        sql::Query q(db);
        q.exec(sql::Statement{QStringLiteral("pragma wal_checkpoint(truncate)"), {}});
    }
    companyWriteEnded(db);
    return holding();
}

QSqlDatabase companyDbHolding(const QString &file)
{
    if (!holding() || !QSqlDatabase::contains(kCompanyConnection))
        return {};
    const QSqlDatabase db = QSqlDatabase::database(kCompanyConnection, false);
    return db.isOpen() && sameFile(db.databaseName(), file) ? db : QSqlDatabase();
}

QString &companyDbPath()
{
    static QString path;
    return path;
}

QString &companyName()
{
    static QString name;
    return name;
}

SettingsRecord &Params()
{
    static SettingsRecord params(57);
    return params;
}

SettingsRecord &ParamsLocal()
{
    static SettingsRecord params(32);
    return params;
}

const QString &programTitle()
{
    static const QString title = QStringLiteral("Lodrek");
    return title;
}

QString &companyTitle()
{
    static QString title = programTitle();
    return title;
}

OrgRecord &OrgData()
{
    static OrgRecord org;
    return org;
}

bool &autoEntryNumbering()
{
    static bool on = false;
    return on;
}
