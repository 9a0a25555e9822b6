#pragma once

#include "data/sql.h"

#include <QSqlDatabase>
#include <QString>

// Money summed by the database as the program rounds it. A sum of REAL
// amounts carries float noise that grows with the amounts and the rows; a
// sum of whole cents is exact.
namespace sql {

// Makes two functions known to db's SQLite connection (once; later calls find
// them there):
//   lodrek_cents(x)         the amount in whole cents by CentsOf's rule, an
//                           integer; NULL stays NULL.
//   lodrek_stored_cents(x)  the amount rounded to cents as an entry row
//                           stores it: NULL when that is 0.
// False, with *error, when db is no SQLite connection.
bool registerCentFunctions(const QSqlDatabase &db, QString *error = nullptr);

// lodrek_cents(amount): sum(cents(x)) is the exact sum of x in cents.
Expr cents(const Expr &amount);
// lodrek_stored_cents(amount).
Expr storedCents(const Expr &amount);

} // namespace sql
