#include "data/centsums.h"

#include "data/dberror.h"
#include "data/values.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {

void centsFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, CentsOf(sqlite3_value_double(argv[0])));
}

void storedCentsFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double r = RoundCents(sqlite3_value_double(argv[0]));
    if (r == 0.0)
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, r);
}

bool fail(QString *error, const QString &text)
{
    setLastDbError(text);
    if (error)
        *error = text;
    return false;
}

// Whether the connection knows the function: compiling a statement that
// names it runs nothing. (Defining it anew would expire every prepared
// statement of the connection, and is refused while one is running.)
bool known(sqlite3 *connection, const char *probe)
{
    sqlite3_stmt *statement = nullptr;
    const bool ok = sqlite3_prepare_v2(connection, probe, -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

namespace sql {

bool registerCentFunctions(const QSqlDatabase &db, QString *error)
{
    const QSqlDriver *driver = db.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return fail(error, QStringLiteral("SQLite ühendus puudub"));
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return fail(error, QStringLiteral("SQLite ühendus puudub"));
    const struct {
        const char *name;
        const char *probe;
        void (*function)(sqlite3_context *, int, sqlite3_value **);
    } functions[] = {
        {"lodrek_cents", "select lodrek_cents(0)", centsFunction},
        {"lodrek_stored_cents", "select lodrek_stored_cents(0)", storedCentsFunction},
    };
    for (const auto &f : functions) {
        if (known(connection, f.probe))
            continue;
        if (sqlite3_create_function(connection, f.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.function, nullptr,
                                    nullptr)
            != SQLITE_OK)
            return fail(error, QString::fromUtf8(sqlite3_errmsg(connection)));
    }
    return true;
}

Expr cents(const Expr &amount)
{
    return Expr::fromParts(QStringLiteral("lodrek_cents(") + amount.text() + QStringLiteral(")"), amount.values());
}

Expr storedCents(const Expr &amount)
{
    return Expr::fromParts(QStringLiteral("lodrek_stored_cents(") + amount.text() + QStringLiteral(")"), amount.values());
}

} // namespace sql
