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
#include <algorithm>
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
    using Key = std::pair<QString, QString>; // (group, form)

    Forms(const SqlId &t, const SqlId &c, std::optional<SqlId> g) : table(t.name()), tableId(t), column(c), group(std::move(g)) {}
    QByteArray table;
    SqlId tableId;
    SqlId column;
    std::optional<SqlId> group;
    bool whole = false;           // every row read, and kept up to date since
    std::optional<qint64> readTo; // the rows up to this ID read, when not whole
    std::multimap<Key, qint64> byForm;
    QHash<qint64, std::multimap<Key, qint64>::iterator> byId;
    QSet<qint64> written; // rows written since the last look-up

    // Some rows read: a row written from now on is read again.
    bool started() const { return whole || readTo.has_value(); }
    void forget(qint64 id)
    {
        const auto it = byId.constFind(id);
        if (it == byId.cend())
            return;
        byForm.erase(*it);
        byId.erase(it);
    }
    void put(qint64 id, const QString &groupText, const QString &code)
    {
        forget(id);
        byId.insert(id, byForm.emplace(Key{groupText, comparisonForm(code, LetterCase::Kept)}, id));
    }
    void clear()
    {
        whole = false;
        readTo.reset();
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
        if (!f->started() || qstricmp(table, f->table.constData()) != 0)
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

// Reads at most rows (all when negative) of the rows after those read,
// first reading again the rows written since; false, with *error, when they
// could not be read.
bool readOn(const QSqlDatabase &db, Forms &f, int rows, QString *error)
{
    if (!reread(db, f, std::exchange(f.written, {}), error))
        return false;
    if (f.whole)
        return true;
    sql::Select select(columnsOf(f));
    // The table's own rows, by their IDs: an index out of step misses some.
    select.fromUnindexed(f.tableId).orderBy({col::ID});
    if (f.readTo)
        select.where(sql::Expr(col::ID) > QVariant(*f.readTo));
    if (rows >= 0)
        select.limit(rows);
    sql::Query q(db);
    int read = 0;
    std::optional<qint64> last = f.readTo;
    const bool whole = q.forEachRow(select, [&] {
        const qint64 id = q.value(0).toLongLong();
        f.put(id, f.group ? q.value(2).toString() : QString(), q.value(1).toString());
        last = id;
        ++read;
    });
    if (!whole) {
        if (error)
            *error = q.error();
        f.clear();
        return false;
    }
    f.readTo = last;
    f.whole = rows < 0 || read < rows;
    return true;
}

QList<Row> matching(const Forms &f, const QString &group, const QString &form, bool whole)
{
    QList<Row> rows;
    for (auto it = f.byForm.lower_bound({group, form}); it != f.byForm.end() && it->first.first == group
         && (whole ? it->first.second == form : it->first.second.startsWith(form));
         ++it)
        rows.append({it->second, it->first.second});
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
    if (!readOn(db, f, -1, error))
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

Reading readAhead(const QSqlDatabase &db, const Codes &codes, int rows, QString *error)
{
    sqlite3 *connection = sql::sqliteConnection(db);
    if (!connection) {
        if (error)
            *error = QStringLiteral("SQLite ühendus puudub");
        return Reading::Failed;
    }
    // Rows read inside a transaction might be rolled back unseen.
    if (!sqlite3_get_autocommit(connection))
        return Reading::Waiting;
    BooksVersion version;
    if (!readBooksVersion(db, version, error))
        return Reading::Failed;
    Forms &f = formsOf(connectionOf(connection, version.data), codes.table, codes.column, codes.group ? &*codes.group : nullptr);
    if (f.whole)
        return Reading::Done;
    if (!readOn(db, f, std::max(rows, 1), error))
        return Reading::Failed;
    return f.whole ? Reading::Done : Reading::More;
}

} // namespace codeforms
