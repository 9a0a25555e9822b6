#pragma once

#include "data/sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

// A mark of one state of a company's books: it changes with every write to
// them, through this connection (the rows it changed, also in transactions
// rolled back, and its changes of their tables and indexes) or through
// another one to the same file (the file's data version). A report read in
// parts takes it before the first read and again after each part: the same
// mark means the parts are of one moment of the books. No read transaction
// is held between the parts, so a save goes through and the report fails
// instead. Held books (openCompanyDb, data/globals.h) take no other
// connection's write; a write past SQLite is outside the mark.
struct BooksVersion {
    qint64 changes = -1; // rows changed through this connection
    qint64 data = -1;    // the file's data version, as of this reading
    qint64 schema = -1;  // the schema's version: a table or index made, changed or dropped

    bool operator==(const BooksVersion &) const = default;
};

// The mark now; false on a database error (*error its text).
bool readBooksVersion(const QSqlDatabase &db, BooksVersion &version, QString *error = nullptr);
// The same through a query of the company's connection kept for it, which
// then needs preparing once.
bool readBooksVersion(sql::Query &query, BooksVersion &version, QString *error = nullptr);
