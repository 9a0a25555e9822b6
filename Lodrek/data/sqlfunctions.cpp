/*
 * Teaches a SQLite connection the program's own functions and builds the condition that uses one
 * of them. Registration takes the raw handle out of the Qt driver, probes for each function and
 * creates those still unknown. The functions belong to the connection, so registerReadFunctions
 * must succeed on it before a statement with holdsAsRead is prepared there.
 */
#include "data/sqlfunctions.h"

#include "data/dberror.h"
#include "data/values.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

bool fail(QString *error, const QString &text)
{
    setLastDbError(text);
    if (error)
        *error = text;
    return false;
}

bool known(sqlite3 *connection, const char *probe)
{
    // Preparing resolves function names without running anything; on an error statement stays
    // null, which finalize accepts.
    sqlite3_stmt *statement = nullptr;
    const bool ok = sqlite3_prepare_v2(connection, probe, -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return ok;
}

// lodrek_as_read(x): the text through SQLite's own conversion to UTF-16,
// which the driver reads every text with.
void asReadFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const void *text = sqlite3_value_text16(argv[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // The byte count is asked after the conversion, so it measures the UTF-16 form. SQLite copies
    // the text, as the argument's buffer may not outlive the call.
    sqlite3_result_text16(context, text, sqlite3_value_bytes16(argv[0]), SQLITE_TRANSIENT);
}

} // namespace

namespace sql {

sqlite3 *sqliteConnection(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() is a pointer to it; the type name
    // check above makes this cast valid.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool registerFunctions(const QSqlDatabase &db, std::initializer_list<Function> functions, QString *error)
{
    sqlite3 *connection = sqliteConnection(db);
    if (!connection)
        return fail(error, QStringLiteral("SQLite ühendus puudub"));
    for (const Function &f : functions) {
        if (known(connection, f.probe))
            continue;
        // A failure here leaves the functions registered earlier in the list in place.
        if (sqlite3_create_function(connection, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.call, f.step,
                                    f.final)
            != SQLITE_OK)
            return fail(error, QString::fromUtf8(sqlite3_errmsg(connection)));
    }
    return true;
}

double argumentNumber(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return ValueToDouble(QVariant(qlonglong(sqlite3_value_int64(value))));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        // Text goes through Qt's conversion, not SQLite's: "12abc" gives 0, where a SQL cast gives
        // 12.
        return ValueToDouble(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)));
    default:
        return ValueToDouble(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    }
}

bool registerReadFunctions(const QSqlDatabase &db, QString *error)
{
    return registerFunctions(
        db, {{.name = "lodrek_as_read", .probe = "select lodrek_as_read(0)", .arguments = 1, .call = asReadFunction}}, error);
}

Expr holdsAsRead(const Expr &column, const QVariant &v)
{
    // The column's text appears twice, so its values are bound twice, each time before v. With v
    // Null the first comparison is NULL and the second decides: a NULL column becomes '' = '',
    // which is true.
    const QString c = column.text();
    return Expr::fromParts(QStringLiteral("(") + c + QStringLiteral(" = ? or lodrek_as_read(ifnull(") + c
                               + QStringLiteral(", '')) = ifnull(?, ''))"),
                           QVariantList(column.values()) << v << column.values() << v);
}

} // namespace sql
