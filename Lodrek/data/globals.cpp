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
    db.setConnectOptions(unwritable.isEmpty() ? QString() : QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return false;
    readOnlyReason() = unwritable;
    // SQLite reads the file only at the first statement: a file that is not a
    // database would open and then fail every statement later.
    bool readable = false;
    {
        sql::Query q(db);
        readable = q.scalar({QStringLiteral("select count(*) from sqlite_master"), {}}).hasRow();
    }
    if (!readable) {
        db = QSqlDatabase();
        closeCompanyDb();
        if (failure) {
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

void checkpointCompanyDb(const QString &file)
{
    if (!QSqlDatabase::contains(kCompanyConnection))
        return;
    const QSqlDatabase db = QSqlDatabase::database(kCompanyConnection, false);
    if (!db.isOpen() || !sameFile(db.databaseName(), file))
        return;
    // Without a log (a rollback journal) there is nothing to write.
    companyWriteBegins(db);
    {
        sql::Query q(db);
        q.exec(sql::Statement{QStringLiteral("pragma wal_checkpoint(truncate)"), {}});
    }
    companyWriteEnded(db);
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
