#include "companies/wholebooks.h"
#include "companies/wholebooks_fortests.h"

#include "companies/booksmark.h"
#include "data/companycheck.h"
#include "data/filefacts.h"
#include "data/filekind.h"
#include "data/globals.h"
#include "data/savefile.h"
#include "data/sidefiles.h"
#include "data/sqlfunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>
#include <cerrno>
#include <sqlite3.h>

namespace {

// How many of SQLite's steps pass between two calls of the progress: a few
// milliseconds of work.
constexpr int kStepsPerProgress = 200000;

// About how many of SQLite's steps its check of books takes a page: what
// the progress counts the check's length in, as SQLite tells nothing of
// how far it is.
constexpr qint64 kCheckStepsPerPage = 300;

struct CheckProgress {
    const TaskIo::Step *step = nullptr;
    qint64 total = 0; // the steps the check is thought to take
    qint64 done = 0;
    bool stopped = false;
};

int onProgress(void *context)
{
    auto *check = static_cast<CheckProgress *>(context);
    check->done += kStepsPerProgress;
    // A check longer than thought stays short of its end until it ends.
    const qint64 total = std::max<qint64>(check->total, 1);
    check->stopped = check->stopped || (*check->step)(std::min(check->done, total * 99 / 100), total);
    return check->stopped ? 1 : 0;
}

// Has check's step called as SQLite works on db, when there is one, its
// length the steps thought (counted from the rows, workSteps), else thought
// from the pages of db. A stop asked at the start stops the work at its
// first step.
void followProgress(sqlite3 *db, CheckProgress *check, qint64 thought = 0)
{
    if (!*check->step)
        return;
    sqlite3_stmt *count = nullptr;
    if (thought > 0)
        check->total = thought;
    else if (sqlite3_prepare_v2(db, "pragma page_count", -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW)
        check->total = sqlite3_column_int64(count, 0) * kCheckStepsPerPage;
    sqlite3_finalize(count);
    // Called once at the start too, so that a short check shows its window
    // as a long one does.
    check->stopped = (*check->step)(0, std::max<qint64>(check->total, 1));
    sqlite3_progress_handler(db, kStepsPerProgress, onProgress, check);
}

// The first row of statement sql on db: SQLITE_OK with *ok whether it is
// "ok", else SQLite's error.
int checkSays(sqlite3 *db, const char *sql, bool *ok)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        // One row "ok", or the first fault found.
        const auto *text = code == SQLITE_ROW ? reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)) : nullptr;
        *ok = text && qstrcmp(text, "ok") == 0;
        if (code == SQLITE_ROW)
            code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return code;
}

// The texts of every row of sql on db, column by column; false when the
// statement failed.
bool columnTexts(sqlite3 *db, const QByteArray &sql, QList<QList<QByteArray>> *rows)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
        QList<QByteArray> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
        rows->append(row);
        code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return code == SQLITE_DONE;
}

QByteArray quoted(const QByteArray &name) { return '"' + QByteArray(name).replace('"', "\"\"") + '"'; }

// About how many of SQLite's steps a row of a table takes: its rebuild of
// each index of it (REINDEX: the row read, sorted, written into the index),
// and its check (integrity_check: the row read, and found in each index).
constexpr qint64 kRebuildStepsPerIndexRow = 9;
constexpr qint64 kCheckStepsPerRow = 7;
constexpr qint64 kCheckStepsPerIndexRow = 4;

// The steps a rebuild of every index of db, and the check after it, are
// thought to take, counted from the rows of each table and its indexes: the
// pages tell little of it, a table of many narrow rows a page costing more
// a page than one of wide rows. 0 when the tables do not read.
struct WorkSteps {
    qint64 rebuild = 0;
    qint64 check = 0;
};
WorkSteps workSteps(sqlite3 *db)
{
    QList<QList<QByteArray>> tables;
    if (!columnTexts(db, "select name from sqlite_master where type = 'table' and name not like 'sqlite!_%' escape '!'", &tables))
        return {};
    WorkSteps steps;
    for (const QList<QByteArray> &table : std::as_const(tables)) {
        QList<QList<QByteArray>> indexes;
        QList<QList<QByteArray>> rows;
        // The table's own rows: an index out of step counts others.
        if (!columnTexts(db, "pragma index_list(" + quoted(table.at(0)) + ')', &indexes)
            || !columnTexts(db, "select count(*) from " + quoted(table.at(0)) + " not indexed", &rows) || rows.isEmpty())
            return {};
        const qint64 count = rows.at(0).at(0).toLongLong();
        steps.rebuild += count * indexes.size() * kRebuildStepsPerIndexRow;
        steps.check += count * (kCheckStepsPerRow + indexes.size() * kCheckStepsPerIndexRow);
    }
    return steps;
}

// Whether rebuilding every index from its table (REINDEX) would succeed:
// no unique index whose table holds two rows of one key, read from the
// table alone (an index out of step lets such rows in). An index on an
// expression or a part of its table is not judged: false.
bool uniqueKeysHold(sqlite3 *db)
{
    QList<QList<QByteArray>> tables;
    if (!columnTexts(db, "select name from sqlite_master where type = 'table' and name not like 'sqlite!_%' escape '!'", &tables))
        return false;
    for (const QList<QByteArray> &table : std::as_const(tables)) {
        // seq, name, unique, origin, partial
        QList<QList<QByteArray>> indexes;
        if (!columnTexts(db, "pragma index_list(" + quoted(table.at(0)) + ')', &indexes))
            return false;
        for (const QList<QByteArray> &index : std::as_const(indexes)) {
            if (index.at(2) != "1")
                continue;
            if (index.at(4) != "0")
                return false;
            // seqno, cid, name, desc, coll, key
            QList<QList<QByteArray>> columns;
            if (!columnTexts(db, "pragma index_xinfo(" + quoted(index.at(1)) + ')', &columns))
                return false;
            QByteArrayList notNull;
            QByteArrayList keys;
            for (const QList<QByteArray> &column : std::as_const(columns)) {
                if (column.at(5) != "1")
                    continue;
                if (column.at(1).toInt() < 0)
                    return false;
                notNull << quoted(column.at(2)) + " is not null";
                keys << quoted(column.at(2)) + " collate " + quoted(column.at(4));
            }
            QList<QList<QByteArray>> twice;
            if (!columnTexts(db,
                             "select 1 from " + quoted(table.at(0)) + " not indexed where " + notNull.join(" and ") + " group by "
                                 + keys.join(", ") + " having count(*) > 1 limit 1",
                             &twice)
                || !twice.isEmpty())
                return false;
        }
    }
    return true;
}

// SQLite's check of every page and index of file: 0 when it says "ok",
// kIndexOutOfStep when only the rows of an index differ from its table's
// and rebuilding it would succeed, kDamagedDatabase for any other fault,
// else why it could not check.
int integrityStatus(const QString &file, const TaskIo::Step &progress, bool *cancelled, qint64 thought)
{
    sqlite3 *db = nullptr;
    int code = sqlite3_open_v2(databaseAloneName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    CheckProgress check{&progress};
    if (code == SQLITE_OK)
        followProgress(db, &check, thought);
    bool whole = false;
    if (code == SQLITE_OK)
        code = checkSays(db, "pragma integrity_check(1)", &whole);
    // The quick check reads every page as the full one does but leaves out
    // whether each index holds its table's rows: where it alone says "ok",
    // every table reads and only an index is out of step.
    bool indexOnly = false;
    if (code == SQLITE_OK && !whole)
        code = checkSays(db, "pragma quick_check(1)", &indexOnly);
    if (code == SQLITE_OK && indexOnly)
        indexOnly = uniqueKeysHold(db);
    sqlite3_close(db);
    if (check.stopped) {
        if (cancelled)
            *cancelled = true;
        return EINTR;
    }
    if (code == SQLITE_OK)
        return whole ? 0 : indexOnly ? kIndexOutOfStep : kDamagedDatabase;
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

// The check of the company schema of file, read through a connection of its
// own that only reads; its error set when the file did not open.
CompanyCheck schemaCheck(const QString &file)
{
    const QString name = QStringLiteral("lodrek-books-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    CompanyCheck check;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QString::fromLatin1(databaseAloneName(file)));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open())
            check = checkCompanySchema(db);
        else
            check.error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return check;
}

// Whether file holds the company schema.
int schemaStatus(const QString &file)
{
    const CompanyCheck check = schemaCheck(file);
    return check.ok() ? 0 : check.error.isEmpty() ? kNotCompanyDatabase : EIO;
}

} // namespace

namespace {
// booksStatus, its check's steps thought when thought is not 0.
int statusOfBooks(const QString &file, const TaskIo::Step &progress, bool *cancelled, qint64 thought)
{
    if (const int kind = regularFileStatus(file))
        return kind;
    // SQLite takes a file of no bytes for an empty database.
    if (QFileInfo(file).size() == 0)
        return kNotDatabase;
    if (const int unread = databaseReadStatus(file, true))
        return unread;
    const int integrity = integrityStatus(file, progress, cancelled, thought);
    if (integrity != 0 && integrity != kIndexOutOfStep)
        return integrity;
    if (const int schema = schemaStatus(file))
        return schema;
    return integrity;
}
} // namespace

namespace {
int judgedBooksStatus(const QString &file, const TaskIo::Step &progress, bool *cancelled, qint64 thought)
{
    if (cancelled)
        *cancelled = false;
    const int status = statusOfBooks(file, progress, cancelled, thought);
    // What a check found holds for everyone who knew the books before.
    if (status == 0)
        booksFoundWhole(file);
    else if (booksContentStatus(status))
        booksFoundNotWhole(file, status);
    return status;
}
} // namespace

int booksStatus(const QString &file, const TaskIo::Step &progress, bool *cancelled)
{
    return judgedBooksStatus(file, progress, cancelled, 0);
}

namespace {
RebuildHook &rebuildHook()
{
    static RebuildHook hook;
    return hook;
}

// Why SQLite's failure code on db kept the rebuild from being written for
// want of room: ENOSPC or EDQUOT; else 0.
int roomFailure(sqlite3 *db, int code)
{
    if ((code & 0xff) == SQLITE_FULL)
        return ENOSPC;
    const int system = (code & 0xff) == SQLITE_IOERR ? sqlite3_system_errno(db) : 0;
    return system == ENOSPC || system == EDQUOT ? system : 0;
}
} // namespace

void setRebuildHook(RebuildHook hook) { rebuildHook() = std::move(hook); }

int mendedBooksStatus(const QString &file, const TaskIo::Step &progress, bool *cancelled)
{
    const int status = booksStatus(file, progress, cancelled);
    return status == kIndexOutOfStep ? rebuiltBooksStatus(file, progress, cancelled) : status;
}

int rebuiltBooksStatus(const QString &file, const TaskIo::Step &progress, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    // The company's books are rebuilt through the connection that holds
    // them, so that no other program writes them between their rebuild and
    // their check; any other file through a connection of its own.
    sqlite3 *const held = sql::sqliteConnection(companyDbHolding(file));
    sqlite3 *db = held;
    int code = held ? SQLITE_OK : sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // One bar for the rebuild and the check after it, each its share.
    CheckProgress check{&progress};
    const WorkSteps work = code == SQLITE_OK && progress ? workSteps(db) : WorkSteps();
    if (code == SQLITE_OK)
        followProgress(db, &check, work.rebuild + work.check);
    const auto step = [&](RebuildStep at) {
        if (code == SQLITE_OK && rebuildHook())
            rebuildHook()(at, file, db);
    };
    step(RebuildStep::Begun);
    if (code == SQLITE_OK)
        code = sqlite3_exec(db, "begin immediate; reindex", nullptr, nullptr, nullptr);
    step(RebuildStep::Written);
    if (code == SQLITE_OK)
        code = sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const int room = code == SQLITE_OK || !db ? 0 : roomFailure(db, code);
    if (code != SQLITE_OK && db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    const bool inUse = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    if (held) {
        sqlite3_progress_handler(held, 0, nullptr, nullptr);
        // What the rebuild wrote to the log goes into the file its check reads.
        checkpointCompanyDb(file);
    } else {
        sqlite3_close(db);
    }
    if (check.stopped) {
        if (cancelled)
            *cancelled = true;
        return EINTR;
    }
    // A rebuild that did not take leaves the books as they were found; one
    // that found no room says so, the books not at fault.
    if (room)
        return room;
    if (inUse)
        return EBUSY;
    if (code != SQLITE_OK)
        return kIndexOutOfStep;
    const qint64 all = std::max<qint64>(check.total, 1);
    const qint64 rebuilt = check.done;
    const TaskIo::Step checking = [&progress, all, rebuilt](qint64 done, qint64) {
        return progress(std::min(rebuilt + done, all * 99 / 100), all);
    };
    return judgedBooksStatus(file, progress ? checking : TaskIo::Step(), cancelled, work.check);
}

QString rebuildRoomFailure(const QString &folder, int status)
{
    return status == ENOSPC || status == EDQUOT ? folderWriteFailure(QDir::toNativeSeparators(folder), status) : QString();
}

QString whoseBooks(const QString &name, const QString &file)
{
    return name.isEmpty() ? QStringLiteral("Andmebaas %1").arg(file)
                          : QStringLiteral("Ettevõtte %1 andmebaas %2").arg(name, file);
}

QString notWholeBooksText(const QString &name, const QString &file, int status)
{
    QString text =
        withSchemaLack(QStringLiteral("%1 ei ole terve: %2").arg(whoseBooks(name, file), fileErrorReason(status)), file, status);
    if (status == kIndexOutOfStep)
        text += QStringLiteral("\nAndmebaasi varukoopia taastamisel ehitatakse indeksid uuesti.");
    return text;
}

QString withSchemaLack(const QString &text, const QString &file, int status)
{
    if (status != kNotCompanyDatabase)
        return text;
    const QString missing = schemaCheck(file).missing;
    return missing.isEmpty() ? text : text + QStringLiteral(": ") + missing;
}

bool booksContentStatus(int status)
{
    return status == kNotDatabase || status == kDamagedDatabase || status == kIndexOutOfStep || status == kNotCompanyDatabase;
}

QString mendedBooksText(const QString &name, const QString &file)
{
    return QStringLiteral("%1 ei olnud terve: %2\nIndeksid ehitati tabelite ridade järgi uuesti.")
        .arg(whoseBooks(name, file), fileErrorReason(kIndexOutOfStep));
}
