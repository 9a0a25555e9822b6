#pragma once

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

} // namespace sql
