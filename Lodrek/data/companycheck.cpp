#include "data/companycheck.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"

#include <QSet>
#include <sqlite3.h>

namespace {

// Whether SQLite finds every table of the schema with every column on db,
// asked of the schema it holds in memory (sqlite3_table_column_metadata):
// one statement is run, where a pragma a table costs about a millisecond in
// all, most of what opening books the program left whole takes. Only a yes
// is taken from it. It finds a column pragma table_info leaves out when one
// of the schema's names is a generated column (which no write fills) or the
// row's number (no column of the schema is named so).
bool everyColumnFound(const QSqlDatabase &db)
{
    sqlite3 *connection = sql::sqliteConnection(db);
    // A statement on the file first: SQLite reads the schema again when it
    // changed since the connection last looked.
    if (!connection || sqlite3_exec(connection, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const auto found = [connection](const QByteArray &table, const QByteArray &column) {
        return sqlite3_table_column_metadata(connection, nullptr, table.constData(),
                                             column.isNull() ? nullptr : column.constData(), nullptr, nullptr, nullptr, nullptr,
                                             nullptr)
            == SQLITE_OK;
    };
    for (const TableDef &table : schema::tables()) {
        const QByteArray name = table.name.toString().toUtf8();
        if (!found(name, {}))
            return false;
        for (const ColumnDef &column : table.columns)
            if (!found(name, column.name.toString().toUtf8()))
                return false;
    }
    return true;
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
    // SQLite's pragma, table by table: it leaves out a generated column.
    for (const TableDef &table : schema::tables()) {
        const QString name = table.name.toString();
        sql::Query q(db);
        QSet<QString> present;
        // Names are the schema's own, never typed text; SQLite folds their case.
        if (!q.forEachRow({QStringLiteral("pragma table_info(\"%1\")").arg(name), {}},
                          [&] { present.insert(q.value(1).toString().toUpper()); })) {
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
    }
    return out;
}
