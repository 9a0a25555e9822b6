#include "companies/journals.h"

#include "data/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

namespace {
const char *const kSuffixes[] = {"-journal", "-wal", "-shm"};
}

void settleJournal(const QString &file)
{
    if (!QFileInfo::exists(file + QStringLiteral("-journal")) && !QFileInfo::exists(file + QStringLiteral("-wal")))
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

bool removeJournals(const QString &file)
{
    bool ok = true;
    for (const char *suffix : kSuffixes) {
        const QString side = file + QString::fromLatin1(suffix);
        if (QFileInfo::exists(side) && !QFile::remove(side))
            ok = false;
    }
    return ok;
}
