#include "data/companycheck.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Every table of the schema has its ID as its row number but these.
bool hasId(const TableDef &table)
{
    return std::any_of(table.columns.begin(), table.columns.end(), [](const ColumnDef &c) { return c.name == col::ID; });
}

// A column declared so is the row number when it alone is the table's
// primary key, the table has row numbers and the key has no index of its
// own: SQLite makes one for "integer primary key desc", as for a key of any
// other type or of more columns, and keeps a table without row numbers as
// an index of its key.
bool rowNumberDeclaration(const QByteArray &type, bool primaryKey) { return primaryKey && type.toUpper() == "INTEGER"; }

QString notRowNumberText(const QString &table)
{
    return QStringLiteral("tabeli %1 veerg ID ei ole rea number (integer primary key)").arg(table);
}

// Read first, on the file: SQLite reads the schema again when it changed
// since the connection last looked. Its rows of no text are the indexes
// SQLite made for a key itself (every index of the schema is made by
// name), among them that of a primary key that is no row number ("integer
// primary key desc", a key of more columns); books of the program have
// none.
constexpr char kKeysOfTheirOwn[] = "select count(*) - count(sql) from sqlite_master";

// Whether SQLite finds every table of the schema with every column on db,
// each ID declared its row number with no key of its own, asked of the
// schema it holds in memory (sqlite3_table_column_metadata): one statement
// is run, where a pragma a table costs about a millisecond in all, most of
// what opening books the program left whole takes. Only a yes is taken from
// it. It finds a column pragma table_info leaves out when one of the
// schema's names is a generated column (which no write fills) or the row's
// number (no column of the schema is named so).
bool everyColumnFound(const QSqlDatabase &db)
{
    sqlite3 *connection = sql::sqliteConnection(db);
    sqlite3_stmt *keys = nullptr;
    if (!connection || sqlite3_prepare_v2(connection, kKeysOfTheirOwn, -1, &keys, nullptr) != SQLITE_OK)
        return false;
    const bool noKeyOfItsOwn = sqlite3_step(keys) == SQLITE_ROW && sqlite3_column_int(keys, 0) == 0;
    sqlite3_finalize(keys);
    if (!noKeyOfItsOwn)
        return false;
    const char *type = nullptr;
    int notNull = 0;
    int primaryKey = 0;
    // The schema's names are ASCII, their own UTF-8: none is made anew.
    const auto found = [&](const char *table, const char *column) {
        return sqlite3_table_column_metadata(connection, nullptr, table, column, &type, nullptr, &notNull, &primaryKey, nullptr)
            == SQLITE_OK;
    };
    for (const TableDef &table : schema::tables()) {
        const char *name = table.name.name();
        if (!found(name, nullptr))
            return false;
        for (const ColumnDef &column : table.columns) {
            if (!found(name, column.name.name()))
                return false;
            // The ID alone the key, declared as the program declares it: a
            // table without row numbers makes its key's columns not null.
            const bool asDeclared =
                column.name == col::ID ? rowNumberDeclaration(QByteArray(type), primaryKey != 0) && !notNull : !primaryKey;
            if (!asDeclared)
                return false;
        }
    }
    return true;
}

// The tables of db, by their names in upper case, whose primary key has an
// index of its own: one that is no row number, or a table without row
// numbers. False with *error set when they did not read.
bool tablesWithKeyIndexes(const QSqlDatabase &db, QSet<QString> *tables, QString *error)
{
    sql::Query q(db);
    if (q.forEachRow({QStringLiteral("select m.name from sqlite_master m join pragma_index_list(m.name) i "
                                     "where m.type = 'table' and i.origin = 'pk'"),
                      {}},
                     [&] { tables->insert(q.value(0).toString().toUpper()); }))
        return true;
    *error = q.error();
    return false;
}

} // namespace

CompanyCheck checkSchemaOfBooksAsLeft(const QSqlDatabase &db)
{
    if (everyColumnFound(db))
        return {};
    return checkCompanySchema(db);
}

CompanyCheck checkCompanySchema(const QSqlDatabase &db)
{
    CompanyCheck out;
    QSet<QString> keyIndexed;
    if (!tablesWithKeyIndexes(db, &keyIndexed, &out.error))
        return out;
    // SQLite's pragma, table by table: it leaves out a generated column.
    for (const TableDef &table : schema::tables()) {
        const QString name = table.name.toString();
        sql::Query q(db);
        QSet<QString> present;
        QByteArray idType;
        int keyColumns = 0;
        bool idKey = false;
        // Names are the schema's own, never typed text; SQLite folds their case.
        if (!q.forEachRow({QStringLiteral("pragma table_info(\"%1\")").arg(name), {}}, [&] {
                const QString column = q.value(1).toString().toUpper();
                present.insert(column);
                const bool key = q.value(5).toInt() > 0;
                keyColumns += key ? 1 : 0;
                if (column == col::ID.toString()) {
                    idType = q.value(2).toString().toUtf8();
                    idKey = key;
                }
            })) {
            out.error = q.error();
            return out;
        }
        if (present.isEmpty()) {
            out.missing = QStringLiteral("puudub tabel ") + name;
            return out;
        }
        for (const ColumnDef &column : table.columns) {
            const QString c = column.name.toString();
            if (!present.contains(c.toUpper())) {
                out.missing = QStringLiteral("tabelis %1 puudub veerg %2").arg(name, c);
                return out;
            }
        }
        if (hasId(table) && (!rowNumberDeclaration(idType, idKey) || keyColumns != 1 || keyIndexed.contains(name.toUpper()))) {
            out.missing = notRowNumberText(name);
            return out;
        }
    }
    return out;
}
