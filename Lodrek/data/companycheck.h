#pragma once

#include <QSqlDatabase>
#include <QString>

// Whether an SQLite file is a company database of this program: every table
// of the schema with every column the program writes. A file of another
// program, a zero-byte file (an interrupted copy) or one whose tables were
// renamed or cut down is refused before anything reads or writes it as a
// company; the check itself only reads.
struct CompanyCheck {
    QString missing; // "puudub tabel CLIENT", "tabelis CLIENT puudub veerg NAME"; empty when complete
    QString error;   // the database's text when the check could not read
    bool ok() const { return missing.isEmpty() && error.isEmpty(); }
};
CompanyCheck checkCompanySchema(const QSqlDatabase &db);
// The same for books byte for byte as the program left them: their schema
// passed the whole check when they first opened after any change, so
// SQLite's record of it in memory is asked (tens of microseconds where the
// whole check costs about a millisecond). That record tells a table or a
// column there, not a generated column, which no write fills, from one the
// program writes: books changed since are checked whole. What is missing
// is told as the whole check tells it.
CompanyCheck checkSchemaOfBooksAsLeft(const QSqlDatabase &db);
