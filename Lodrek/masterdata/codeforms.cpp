#include "masterdata/codeforms.h"

#include "core/textform.h"
#include "data/booksversion.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace codeforms {

namespace {

// Past this many rows written since the last look-up, the forms are read
// again whole rather than row by row.
constexpr qsizetype kRowsReadAlone = 4096;

// The forms of one code column (within its group column's groups).
struct Forms {
    Forms(const SqlId &t, const SqlId &c, std::optional<SqlId> g) : table(t.name()), tableId(t), column(c), group(std::move(g)) {}
    QByteArray table;
    SqlId tableId;
    SqlId column;
    std::optional<SqlId> group;
    bool whole = false;                              // read, and kept up to date since
    QHash<qint64, std::pair<QString, QString>> byId; // ID -> (group, form)
    std::map<std::pair<QString, QString>, QSet<qint64>> byForm;
    QSet<qint64> written; // rows written since the last look-up

    void forget(qint64 id)
    {
        const auto it = byId.constFind(id);
        if (it == byId.cend())
            return;
        const auto entry = byForm.find(*it);
        if (entry != byForm.end()) {
            entry->second.remove(id);
            if (entry->second.isEmpty())
                byForm.erase(entry);
        }
        byId.erase(it);
    }
    void put(qint64 id, const QString &groupText, const QString &code)
    {
        forget(id);
        const std::pair<QString, QString> key{groupText, comparisonForm(code, LetterCase::Kept)};
        byId.insert(id, key);
        byForm[key].insert(id);
    }
    void clear()
    {
        whole = false;
        byId.clear();
        byForm.clear();
        written.clear();
    }
};

struct Connection {
    std::vector<std::unique_ptr<Forms>> forms;
    qint64 dataVersion = -1;
};

// SQLite's word of a row written on the connection.
void rowWritten(void *connection, int, const char *, const char *table, sqlite3_int64 rowid)
{
    for (const std::unique_ptr<Forms> &f : static_cast<Connection *>(connection)->forms) {
        if (!f->whole || qstricmp(table, f->table.constData()) != 0)
            continue;
        if (f->written.size() >= kRowsReadAlone)
            f->clear();
        else
            f->written.insert(rowid);
    }
}

QMutex &registryLock()
{
    static QMutex lock;
    return lock;
}

std::unordered_map<sqlite3 *, std::unique_ptr<Connection>> &registry()
{
    static std::unordered_map<sqlite3 *, std::unique_ptr<Connection>> connections;
    return connections;
}

// The connection's forms, all forgotten when another connection wrote since
// (version: the file's data version as this connection sees it, -1 when
// unread) or the connection is not the one they were read on.
Connection &connectionOf(sqlite3 *db, qint64 version)
{
    const QMutexLocker locker(&registryLock());
    std::unique_ptr<Connection> &c = registry()[db];
    if (!c)
        c = std::make_unique<Connection>();
    // A connection opened where a closed one was holds no hook of ours.
    const bool same = sqlite3_update_hook(db, rowWritten, c.get()) == c.get();
    if (!same || version < 0 || version != c->dataVersion)
        for (const std::unique_ptr<Forms> &f : c->forms)
            f->clear();
    c->dataVersion = version;
    return *c;
}

Forms &formsOf(Connection &c, const SqlId &table, const SqlId &column, const SqlId *group)
{
    for (const std::unique_ptr<Forms> &f : c.forms)
        if (f->tableId == table && f->column == column && (group ? f->group == *group : !f->group))
            return *f;
    c.forms.push_back(std::make_unique<Forms>(table, column, group ? std::optional<SqlId>(*group) : std::nullopt));
    return *c.forms.back();
}

QList<sql::Expr> columnsOf(const Forms &f)
{
    QList<sql::Expr> columns{sql::Expr(col::ID), sql::Expr(f.column)};
    if (f.group)
        columns << sql::Expr(*f.group);
    return columns;
}

// Reads the rows ids again by their ID (gone ones forgotten); false, with
// *error, when one does not read.
bool reread(const QSqlDatabase &db, Forms &f, const QSet<qint64> &ids, QString *error)
{
    sql::Query q(db);
    for (const qint64 id : ids) {
        f.forget(id);
        const bool read = q.forEachRow(sql::Select(columnsOf(f)).from(f.tableId).where(sql::Expr(col::ID) == QVariant(id)),
                                       [&] { f.put(id, f.group ? q.value(2).toString() : QString(), q.value(1).toString()); });
        if (!read) {
            if (error)
                *error = q.error();
            f.clear();
            return false;
        }
    }
    return true;
}

// The forms brought up to date: read whole, or the rows written since.
bool bringUpToDate(const QSqlDatabase &db, Forms &f, QString *error)
{
    if (f.whole) {
        const QSet<qint64> written = std::exchange(f.written, {});
        return reread(db, f, written, error);
    }
    f.clear();
    sql::Query q(db);
    // The table's own rows: an index out of step misses some.
    const bool read = q.forEachRow(sql::Select(columnsOf(f)).fromUnindexed(f.tableId), [&] {
        f.put(q.value(0).toLongLong(), f.group ? q.value(2).toString() : QString(), q.value(1).toString());
    });
    if (!read) {
        if (error)
            *error = q.error();
        f.clear();
        return false;
    }
    f.whole = true;
    return true;
}

QList<Row> matching(const Forms &f, const QString &group, const QString &form, bool whole)
{
    QList<Row> rows;
    for (auto it = f.byForm.lower_bound({group, form}); it != f.byForm.end() && it->first.first == group
         && (whole ? it->first.second == form : it->first.second.startsWith(form));
         ++it)
        for (const qint64 id : it->second)
            rows.append({id, it->first.second});
    return rows;
}

} // namespace

std::optional<QList<Row>> rowsOfForm(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QString &form,
                                     bool whole, const SqlId *groupColumn, const QString &group, QString *error)
{
    sqlite3 *connection = sql::sqliteConnection(db);
    if (!connection) {
        if (error)
            *error = QStringLiteral("SQLite ühendus puudub");
        return std::nullopt;
    }
    BooksVersion version;
    if (!readBooksVersion(db, version))
        version.data = -1;
    Forms &f = formsOf(connectionOf(connection, version.data), table, codeColumn, groupColumn);
    if (!bringUpToDate(db, f, error))
        return std::nullopt;
    const QList<Row> found = matching(f, group, form, whole);
    if (found.isEmpty())
        return found;
    // A row SQLite removed without a word is gone by now: the rows found are
    // read again before they are believed.
    QSet<qint64> ids;
    for (const Row &r : found)
        ids.insert(r.id);
    if (!reread(db, f, ids, error))
        return std::nullopt;
    return matching(f, group, form, whole);
}

} // namespace codeforms
