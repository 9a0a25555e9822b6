#include "companies/journals.h"
#include "companies/journals_fortests.h"

#include "data/globals.h"
#include "data/readfile.h"
#include "data/sidefiles.h"
#include "data/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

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

bool unsettled(const QString &file, QString *failure)
{
    if (failure)
        *failure = QStringLiteral("Andmebaasi %1 kõrval on pooleli jäänud muudatus, mida ei õnnestunud tagasi võtta").arg(file);
    return false;
}

bool unreadable(const QString &file, int error, QString *failure)
{
    if (failure)
        *failure = fileReadFailure(file, error);
    return false;
}

// SQLite's own busy time: a write under way in another program commits
// within it as a rule.
std::chrono::milliseconds &busyTime()
{
    static std::chrono::milliseconds time{5000};
    return time;
}

} // namespace

bool changePending(const QString &file)
{
    const QStringList sides = changeFilesOf(file);
    return std::any_of(sides.cbegin(), sides.cend(), holdsChange);
}

std::chrono::milliseconds settleBusyTime() { return busyTime(); }

void setSettleBusyTime(std::chrono::milliseconds time) { busyTime() = time; }

bool settleJournal(const QString &file, QString *failure)
{
    // SQLite would wait on a pipe, or remove a file it did not make.
    int error = 0;
    if (const QString irregular = irregularCompanyFile(file, &error); !irregular.isEmpty())
        return unreadable(irregular, error, failure);
    // Opening a missing file would make one.
    if (regularFileStatus(file) == ENOENT)
        return true;
    // The program's own open company is no other program's write: what it
    // committed goes into the file, and its log is left empty.
    checkpointCompanyDb(file);
    const QStringList sides = changeFilesOf(file);
    if (std::none_of(sides.cbegin(), sides.cend(), [](const QString &side) { return QFileInfo::exists(side); }))
        return true;
    // Nor does it say why it could not read the file or its journal.
    if (const QString refused = refusedCompanyFile(file, &error); !refused.isEmpty())
        return unreadable(refused, error, failure);
    const QString name = QStringLiteral("lodrek-settle-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool held = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(settleBusyTime().count()));
        if (db.open()) {
            // The first read plays a hot journal back; closing the last
            // connection checkpoints and removes a log. A read that another
            // connection holds off past the busy time meets a write under
            // way, which may reach the file at any moment, whatever its
            // journal holds yet.
            sql::Query read(db);
            held = read.scalar({QStringLiteral("select count(*) from sqlite_master"), {}}).failed() && read.lockedByAnother();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return (!held && !changePending(file)) || unsettled(file, failure);
}

bool clearJournals(const QString &file, QString *failure)
{
    // A change SQLite did not play back is still the file's books: it stays
    // with the file. A missing file's side files are no one's books.
    if (!settleJournal(file, failure))
        return false;
    // Only a side file of SQLite's kind is removed, never what took its
    // place since.
    for (const QString &side : sideFilesOf(file))
        if (regularFileStatus(side, Links::Refuse) == 0)
            QFile::remove(side);
    // What could not be removed holds no change, unless it is a missing
    // file's, which would be played into the file that comes.
    return !changePending(file) || unsettled(file, failure);
}

QString takenCompanyName(const QString &file)
{
    for (const QString &name : QStringList{file} + sideFilesOf(file))
        if (nameHoldsFile(name))
            return name;
    return {};
}
