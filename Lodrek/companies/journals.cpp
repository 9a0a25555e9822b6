#include "companies/journals.h"

#include "data/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

namespace {

QString journalOf(const QString &file) { return file + QStringLiteral("-journal"); }
QString logOf(const QString &file) { return file + QStringLiteral("-wal"); }

// SQLite plays a journal or log beside a database into it when its first
// byte is not zero (an emptied or zeroed one holds nothing); one that cannot
// be read is taken to hold a change. The shared-memory file holds none.
bool holdsChange(const QString &side)
{
    QFile f(side);
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        return true;
    char first = 0;
    return f.read(&first, 1) == 1 && first != 0;
}

bool changePending(const QString &file) { return holdsChange(journalOf(file)) || holdsChange(logOf(file)); }

} // namespace

void settleJournal(const QString &file)
{
    if (!QFileInfo::exists(journalOf(file)) && !QFileInfo::exists(logOf(file)))
        return;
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
}

bool clearJournals(const QString &file, QString *failure)
{
    // Opening a missing file would make one: its side files are no one's books.
    const bool exists = QFileInfo::exists(file);
    if (exists)
        settleJournal(file);
    // A change SQLite did not play back (another connection is writing, the
    // file did not open) is still the file's books: it stays with the file.
    if (!exists || !changePending(file)) {
        for (const QString &side : {journalOf(file), logOf(file), file + QStringLiteral("-shm")})
            QFile::remove(side);
        // What could not be removed holds no change, unless it is a missing
        // file's, which would be played into the file that comes.
        if (!changePending(file))
            return true;
    }
    if (failure)
        *failure = QStringLiteral("Andmebaasi %1 kõrval on pooleli jäänud muudatus, mida ei õnnestunud tagasi võtta").arg(file);
    return false;
}
