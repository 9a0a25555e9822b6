#include "companies/journals.h"

#include "data/heldfiles.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "data/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cerrno>

namespace {

// The names the side files of file are made from: file itself and, when it
// is a link, the file a write of it lands in, whose side files SQLite uses;
// also when that file is gone, as a write would make it again beside them.
QStringList sideBases(const QString &file)
{
    QStringList bases{file};
    const QString target = writeTarget(file);
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(file).absoluteFilePath())
        bases << target;
    return bases;
}

// The side files that may hold a change: the journal and the log.
QStringList changeFilesOf(const QString &file)
{
    QStringList sides;
    for (const QString &base : sideBases(file))
        sides << base + QStringLiteral("-journal") << base + QStringLiteral("-wal");
    return sides;
}

// Those and the log's shared-memory file, which holds none.
QStringList sideFilesOf(const QString &file)
{
    QStringList sides = changeFilesOf(file);
    for (const QString &base : sideBases(file))
        sides << base + QStringLiteral("-shm");
    return sides;
}

// SQLite plays a journal or log into its database when its first byte is
// not zero (an emptied or zeroed one holds nothing); one that cannot be read
// is taken to hold a change.
bool holdsChange(const QString &side)
{
    QFile f(side);
    if (!f.exists())
        return false;
    if (!openRegularFile(f))
        return true;
    char first = 0;
    return f.read(&first, 1) == 1 && first != 0;
}

bool changePending(const QString &file)
{
    const QStringList sides = changeFilesOf(file);
    return std::any_of(sides.cbegin(), sides.cend(), holdsChange);
}

bool unsettled(const QString &file, QString *failure)
{
    if (failure)
        *failure = QStringLiteral("Andmebaasi %1 kõrval on pooleli jäänud muudatus, mida ei õnnestunud tagasi võtta").arg(file);
    return false;
}

// The first of files that is there and is no regular file, or is the
// program's own lock; "" when none.
QString firstIrregular(const QStringList &files)
{
    for (const QString &f : files)
        if (const int status = companyFileStatus(f); status && status != ENOENT)
            return f;
    return {};
}

bool unreadable(const QString &file, int error, QString *failure)
{
    if (failure)
        *failure = fileReadFailure(file, error);
    return false;
}

} // namespace

bool settleJournal(const QString &file, QString *failure)
{
    // Opening a missing file would make one; SQLite would wait on a pipe,
    // and would write into the program's lock or remove it as a side file.
    const int status = companyFileStatus(file);
    if (status == ENOENT)
        return true;
    if (status)
        return unreadable(file, status, failure);
    const QStringList sides = changeFilesOf(file);
    if (const QString side = firstIrregular(sideFilesOf(file)); !side.isEmpty())
        return unreadable(side, companyFileStatus(side), failure);
    if (std::none_of(sides.cbegin(), sides.cend(), [](const QString &side) { return QFileInfo::exists(side); }))
        return true;
    const QString name = QStringLiteral("lodrek-settle-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            // The first read plays a hot journal back; closing the last
            // connection checkpoints and removes a log.
            sql::Query(db).exec({QStringLiteral("select count(*) from sqlite_master"), {}});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return !changePending(file) || unsettled(file, failure);
}

bool clearJournals(const QString &file, QString *failure)
{
    // A change SQLite did not play back is still the file's books: it stays
    // with the file. A missing file's side files are no one's books.
    if (!settleJournal(file, failure))
        return false;
    // A pipe or a device in a side file's place is no side file of ours,
    // nor is the program's lock.
    for (const QString &side : sideFilesOf(file))
        if (const int status = companyFileStatus(side); status == 0 || status == ENOENT)
            QFile::remove(side);
    // What could not be removed holds no change, unless it is a missing
    // file's, which would be played into the file that comes.
    return !changePending(file) || unsettled(file, failure);
}

int companyFileStatus(const QString &file)
{
    const int status = regularFileStatus(file);
    return status == 0 && isHeldFile(file) ? kHeldFile : status;
}

QString irregularCompanyFile(const QString &file) { return firstIrregular(QStringList{file} + sideFilesOf(file)); }
