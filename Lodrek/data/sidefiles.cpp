#include "data/sidefiles.h"
#include "data/sidefiles_fortests.h"

#include "data/dberror.h"
#include "data/filefacts.h"
#include "data/heldfiles.h"
#include "data/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The names the side files of file are made from: file itself and, when it
// resolves elsewhere (a link), the file a write of it lands in, whose side
// files SQLite uses; also when that file is gone, as a write would make it
// again beside them.
QStringList sideBases(const QString &file)
{
    QStringList bases{file};
    int unresolved = 0;
    const QString target = writeTarget(file, &unresolved);
    if (!unresolved && target != QFileInfo(file).absoluteFilePath())
        bases << target;
    return bases;
}

// Why no task may open, replace or remove f: regularFileStatus(), or
// kHeldFile for the program's own lock under any name.
int companyFileStatus(const QString &f, Links links)
{
    const int status = regularFileStatus(f, links);
    return status == 0 && isHeldFile(f) ? kHeldFile : status;
}

// The first of files that is there and is not of the kind wanted; "" when
// none.
QString firstIrregular(const QStringList &files, Links links, int *error)
{
    for (const QString &f : files)
        if (const int status = companyFileStatus(f, links); status && status != ENOENT) {
            *error = status;
            return f;
        }
    return {};
}

} // namespace

namespace {

// The side files that may hold a change, of each of bases.
QStringList changeFilesOfBases(const QStringList &bases)
{
    QStringList sides;
    for (const QString &base : bases)
        sides << base + QStringLiteral("-journal") << base + QStringLiteral("-wal");
    return sides;
}

} // namespace

QStringList changeFilesOf(const QString &file) { return changeFilesOfBases(sideBases(file)); }

QStringList sideFilesOf(const QString &file)
{
    // The name is resolved once: every link on its way is read.
    const QStringList bases = sideBases(file);
    QStringList sides = changeFilesOfBases(bases);
    for (const QString &base : bases)
        sides << base + QStringLiteral("-shm");
    return sides;
}

QString irregularCompanyFile(const QString &file, int *error)
{
    int why = 0;
    QString irregular = firstIrregular({file}, Links::Follow, &why);
    if (irregular.isEmpty())
        irregular = firstIrregular(sideFilesOf(file), Links::Refuse, &why);
    if (error)
        *error = why;
    return irregular;
}

QString refusedCompanyFile(const QString &file, int *error)
{
    int why = 0;
    QString refused = irregularCompanyFile(file, &why);
    // Asked of the system, not opened: closing a descriptor of a database
    // would drop the locks a connection of this program holds on it.
    for (const QString &f : QStringList{file} + sideFilesOf(file)) {
        if (!refused.isEmpty())
            break;
        if (::faccessat(AT_FDCWD, QFile::encodeName(f).constData(), R_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            why = errno;
            refused = f;
        }
    }
    if (refused.isEmpty())
        why = 0;
    if (error)
        *error = why;
    return refused;
}

int companyFileWriteStatus(const QString &file, QString *failed)
{
    const QString folder = QFileInfo(writeTarget(file)).path();
    for (const QString &f : QStringList{file, folder} + sideFilesOf(file))
        if (::faccessat(AT_FDCWD, QFile::encodeName(f).constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            const int error = errno;
            if (failed)
                *failed = f;
            return error;
        }
    return 0;
}

QString companyFileWriteFailure(const QString &file)
{
    QString failed;
    const int error = companyFileWriteStatus(file, &failed);
    if (!error)
        return {};
    // The folder takes no new file (a journal); a file takes no change.
    return failed == QFileInfo(writeTarget(file)).path() ? folderWriteFailure(failed, error) : fileWriteFailure(failed, error);
}

QByteArray databaseAloneName(const QString &file)
{
    // Every byte of the name that a URI gives a meaning ('?', '#', '%', a
    // space) is escaped; SQLite takes the escapes back to the bytes.
    return QByteArrayLiteral("file:") + QFile::encodeName(QFileInfo(file).absoluteFilePath()).toPercentEncoding("/")
        + QByteArrayLiteral("?immutable=1");
}

int databaseReadStatus(const QString &file, bool alone)
{
    // SQLite's own call: its result code says why, which Qt's driver keeps
    // only as text. Read-only, it neither makes a missing file nor changes
    // one.
    sqlite3 *db = nullptr;
    int code = alone ? sqlite3_open_v2(databaseAloneName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                     : sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK && db)
        code = sqlite3_extended_errcode(db);
    sqlite3_close(db);
    return code == SQLITE_OK ? 0 : databaseFileReason(code);
}

namespace {
// SQLite's own busy time.
std::chrono::milliseconds &busyTime()
{
    static std::chrono::milliseconds time{5000};
    return time;
}
} // namespace

std::chrono::milliseconds settleBusyTime() { return busyTime(); }

void setSettleBusyTime(std::chrono::milliseconds time) { busyTime() = time; }

QString booksInUseFailure(const QString &file)
{
    return QStringLiteral("Andmebaasi %1 kasutab teine programm: sulge see programm ja proovi uuesti").arg(file);
}
