#include "companies/journals.h"

#include "data/dberror.h"
#include "data/filekind.h"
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
#include <sqlite3.h>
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

// Whether the header of file says its books are kept with a log (WAL):
// SQLite's file format version of writing, byte 18, is 2.
bool keptWithLog(const QString &file)
{
    QFile f(file);
    if (!openRegularFile(f))
        return false;
    const QByteArray header = f.read(19);
    return header.size() == 19 && header.at(18) == 2;
}

bool unreadable(const QString &file, int error, QString *failure)
{
    if (failure)
        *failure = fileReadFailure(file, error);
    return false;
}

} // namespace

bool changePending(const QString &file)
{
    const QStringList sides = changeFilesOf(file);
    return std::any_of(sides.cbegin(), sides.cend(), holdsChange);
}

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
    // committed goes into the file, and its log is left empty. Held by the
    // program, the file alone is its books until the company closes.
    if (checkpointCompanyDb(file))
        return !changePending(file) || unsettled(file, failure);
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
    if (held) {
        if (failure)
            *failure = booksInUseFailure(file);
        return false;
    }
    return !changePending(file) || unsettled(file, failure);
}

HeldBooks::HeldBooks(const QString &file)
{
    int error = 0;
    if (const QString irregular = irregularCompanyFile(file, &error); !irregular.isEmpty()) {
        unreadable(irregular, error, &m_failure);
        return;
    }
    if (const int status = regularFileStatus(file)) {
        unreadable(file, status, &m_failure);
        return;
    }
    if (checkpointCompanyDb(file)) {
        if (changePending(file))
            unsettled(file, &m_failure);
        return;
    }
    if (const QString refused = refusedCompanyFile(file, &error); !refused.isEmpty()) {
        unreadable(refused, error, &m_failure);
        return;
    }
    // A rollback journal's books take no commit while a read is open on
    // them, which other readers share (the same template copied twice at
    // once). Books kept with a log take commits beside a read, and their
    // file alone is not their books until the log is written into it: they
    // are locked whole, the mode set before the first read, so that the
    // log opened in it is the connection's own and every lock is kept until
    // it closes. Books this user may not write are read alone.
    const bool writable = companyFileWriteStatus(file) == 0;
    int code = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db,
                               writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_busy_timeout(m_db, int(settleBusyTime().count()));
    // The first read plays a crash's journal back.
    if (code == SQLITE_OK)
        code =
            sqlite3_exec(m_db,
                         writable && keptWithLog(file) ? "pragma locking_mode = exclusive; select count(*) from sqlite_master; "
                                                         "begin exclusive; commit; pragma wal_checkpoint(truncate)"
                                                       : "begin; select count(*) from sqlite_master",
                         nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        const int extended = m_db ? sqlite3_extended_errcode(m_db) : code;
        const int reason = databaseFileReason(extended);
        // What SQLite does not read as books no other program writes
        // through it either: the check that follows names what it is.
        if (reason == EBUSY)
            m_failure = booksInUseFailure(file);
        else if (reason != kNotDatabase && reason != kDamagedDatabase)
            unreadable(file, reason, &m_failure);
        return;
    }
    if (changePending(file))
        unsettled(file, &m_failure);
}

HeldBooks::~HeldBooks() { sqlite3_close(m_db); }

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
