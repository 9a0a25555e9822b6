#pragma once

#include <QSqlDatabase>
#include <QString>

// Whether an SQLite file is a company database of this program: every table
// of the schema with every column the program writes, each table's ID its
// row number (SQLite's rowid, an "integer primary key"), by which the
// program finds, changes and tells apart the rows it writes. A file of
// another program, a zero-byte file (an interrupted copy), one whose tables
// were renamed or cut down, or one another tool made with an ID that is a
// column of its own ("ID integer", "ID int primary key", "ID integer primary
// key desc", a table without rowid: a new row's ID there is left empty or
// taken twice) is refused before anything reads or writes it as a company;
// the check itself only reads.
struct CompanyCheck {
    // "puudub tabel CLIENT", "tabelis CLIENT puudub veerg NAME", "tabeli
    // ITEMS veerg ID ei ole rea number (integer primary key)"; empty when
    // complete
    QString missing;
    QString error; // the database's text when the check could not read
    bool ok() const { return missing.isEmpty() && error.isEmpty(); }
};
CompanyCheck checkCompanySchema(const QSqlDatabase &db);
// The same for books byte for byte as the program left them: their schema
// passed the whole check when they first opened after any change, so
// SQLite's record of it in memory is asked (tens of microseconds where the
// whole check costs about a millisecond). That record tells a table or a
// column there, not a generated column, which no write fills, from one the
// program writes, nor every ID that is no row number: books changed since
// are checked whole, and so are books whose record leaves a doubt. What is
// missing is told as the whole check tells it.
CompanyCheck checkSchemaOfBooksAsLeft(const QSqlDatabase &db);
