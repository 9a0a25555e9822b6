#include "data/centsums.h"

#include "data/sqlfunctions.h"
#include "data/values.h"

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

} // namespace

namespace sql {

bool registerCentFunctions(const QSqlDatabase &db, QString *error)
{
    return registerFunctions(
        db,
        {{.name = "lodrek_cents", .probe = "select lodrek_cents(0)", .arguments = 1, .call = centsFunction},
         {.name = "lodrek_stored_cents", .probe = "select lodrek_stored_cents(0)", .arguments = 1, .call = storedCentsFunction}},
        error);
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
