#pragma once

#include "data/sql.h"

#include <QSqlDatabase>
#include <QString>
#include <initializer_list>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

// Functions of the program that statements on a company connection call, so
// that the database computes a value by the very rule the program does.
namespace sql {

// A function made known to a connection: a scalar one (call), or an
// aggregate (step for each row of a group, then final once for the group).
struct Function {
    const char *name;
    const char *probe; // a statement that names it: it compiles once the function is known
    int arguments;
    void (*call)(sqlite3_context *, int, sqlite3_value **) = nullptr;
    void (*step)(sqlite3_context *, int, sqlite3_value **) = nullptr;
    void (*final)(sqlite3_context *) = nullptr;
};

// The SQLite connection under db; null when db is no open SQLite connection.
sqlite3 *sqliteConnection(const QSqlDatabase &db);

// Makes the functions known to db's SQLite connection, each once: a function
// the connection knows already is left as it is (defining it anew would
// expire every prepared statement of the connection, and is refused while one
// is running). False, with *error, when db is no SQLite connection or a
// function could not be made known.
bool registerFunctions(const QSqlDatabase &db, std::initializer_list<Function> functions, QString *error = nullptr);

// A function's argument as a number, as ValueToDouble reads the value the
// driver gives for it: NULL, an empty text and a text that is no number are 0.
double argumentNumber(sqlite3_value *value);

// Makes lodrek_as_read(x) known to db's SQLite connection: x as the program
// reads it back, a text in the very form the driver hands it over (SQLite
// gives a noncharacter U+FFFE or U+FFFF as U+FFFD), any other value as it
// is. False, with *error, as registerFunctions.
bool registerReadFunctions(const QSqlDatabase &db, QString *error = nullptr);

// Whether column holds v as the program reads it: an empty text and NULL
// alike (the program counts an empty text as Null), a text exactly as it
// reads back, whatever characters it is stored with (decomposed letters,
// noncharacters), any other value as SQL's = compares it. It calls
// lodrek_as_read (registerReadFunctions).
Expr holdsAsRead(const Expr &column, const QVariant &v);

} // namespace sql
