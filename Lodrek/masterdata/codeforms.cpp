#include "masterdata/codeforms.h"

#include "data/booksversion.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"
#include "masterdata/codeforms_fortests.h"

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
    // Rows written since the last look-up, and rows read by their ID while a
    // transaction is open: its rollback (whole or to a savepoint, of which
    // SQLite tells nothing) takes back what they were read with, unseen.
    // They are read again at each look-up until one finds no transaction open.
    QSet<qint64> written;
    // Rows read from the table while a transaction was open: they may hold
    // what it wrote before the forms started, which no one marked written,
    // so the forms are all read again once it has ended.
    bool readInTransaction = false;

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
        byId.insert(id, byForm.emplace(Key{groupText, code}, id));
    }
    void clear()
    {
        whole = false;
        readTo.reset();
        byId.clear();
        byForm.clear();
        written.clear();
        readInTransaction = false;
    }
};

struct Connection {
    explicit Connection(sqlite3 *d) : db(d) {}
    sqlite3 *db;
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

// The forms of each open connection. Each connection owns its own: SQLite
// drops them as it closes (closed), so a program that opens company after
// company keeps the forms of those open alone.
std::unordered_map<sqlite3 *, Connection *> &registry()
{
    static std::unordered_map<sqlite3 *, Connection *> connections;
    return connections;
}

// A function of no use in a statement, made known to the connection for
// its destructor alone: SQLite calls that as the connection closes.
void noCall(sqlite3_context *context, int, sqlite3_value **) { sqlite3_result_null(context); }
constexpr const char *kOwner = "lodrek_codeforms_owner";

void closed(void *connection)
{
    auto *c = static_cast<Connection *>(connection);
    {
        const QMutexLocker locker(&registryLock());
        const auto it = registry().find(c->db);
        if (it != registry().end() && it->second == c)
            registry().erase(it);
    }
    delete c;
}

// The connection's forms, all forgotten when another connection wrote since
// (version: the file's data version as this connection sees it, -1 when
// unread), when writes may have gone untold, or, once a transaction has
// ended, when they were read from the table inside it (open: whether one
// is open now). Null, with *error, when the forms cannot be kept.
Connection *connectionOf(sqlite3 *db, qint64 version, bool open, QString *error)
{
    Connection *c = nullptr;
    {
        const QMutexLocker locker(&registryLock());
        const auto it = registry().find(db);
        if (it != registry().end())
            c = it->second;
    }
    if (!c) {
        c = new Connection(db);
        // On failure SQLite calls the destructor itself.
        if (sqlite3_create_function_v2(db, kOwner, 0, SQLITE_UTF8, c, noCall, nullptr, nullptr, closed) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return nullptr;
        }
        const QMutexLocker locker(&registryLock());
        registry()[db] = c;
    }
    // A hook set in between by another has told us of no write since.
    const bool told = sqlite3_update_hook(db, rowWritten, c) == c;
    for (const std::unique_ptr<Forms> &f : c->forms)
        if (!told || version < 0 || version != c->dataVersion || (!open && f->readInTransaction))
            f->clear();
    c->dataVersion = version;
    return c;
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

// Reads the rows ids again by their ID (gone ones forgotten), and again
// once the transaction ends when one is open; false, with *error, when one
// does not read.
bool reread(const QSqlDatabase &db, Forms &f, const QSet<qint64> &ids, bool open, QString *error)
{
    if (open)
        f.written.unite(ids);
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
// first reading again the rows written since (open: whether a transaction
// is open); false, with *error, when they could not be read.
bool readOn(const QSqlDatabase &db, Forms &f, int rows, bool open, QString *error)
{
    if (!reread(db, f, std::exchange(f.written, {}), open, error))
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
    f.readInTransaction = f.readInTransaction || open;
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
    const bool open = !sqlite3_get_autocommit(connection);
    Connection *c = connectionOf(connection, version.data, open, error);
    if (!c)
        return std::nullopt;
    Forms &f = formsOf(*c, table, codeColumn, groupColumn);
    if (!readOn(db, f, -1, open, error))
        return std::nullopt;
    const QList<Row> found = matching(f, group, form, whole);
    if (found.isEmpty())
        return found;
    // A row SQLite removed without a word is gone by now: the rows found are
    // read again before they are believed.
    QSet<qint64> ids;
    for (const Row &r : found)
        ids.insert(r.id);
    if (!reread(db, f, ids, open, error))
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
    Connection *c = connectionOf(connection, version.data, false, error);
    if (!c)
        return Reading::Failed;
    Forms &f = formsOf(*c, codes.table, codes.column, codes.group ? &*codes.group : nullptr);
    if (f.whole)
        return Reading::Done;
    if (!readOn(db, f, std::max(rows, 1), false, error))
        return Reading::Failed;
    return f.whole ? Reading::Done : Reading::More;
}

int connectionsHeld()
{
    const QMutexLocker locker(&registryLock());
    return int(registry().size());
}

} // namespace codeforms
