#pragma once

#include "data/sqlid.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The codes of a list's table as stored (in one spelling, data/codecolumns.h),
// held for each connection, so that a save's uniqueness check looks
// its code up instead of reading the table: the check costs the same at
// 100,000 rows as at 1,000, and the books keep their schema.
//
// The forms are read once from the table's own rows, past every index (an
// index out of step misses rows), and kept up to date as rows are written:
// SQLite tells of every row this connection inserts, changes or deletes,
// and those rows are read again, by their ID, before the next look-up (a
// write rolled back reads back as it was). A look-up inside a transaction
// sees its writes; as SQLite tells of no row its rollback takes back
// (whole or to a savepoint), what was read inside is read again at the
// first look-up after it. A write by another connection (another program)
// has them all read again. A row SQLite removes without a word (a table
// emptied at once) is found gone when a look-up meets it. The forms of a
// connection go when it closes.
//
// Reading them all at once grows with the table: an editor of the table
// reads them ahead in bounded steps (readAhead) while the user looks at
// its rows, and a look-up then reads only the rows no step has read yet.
namespace codeforms {

// A table's code column, within the groups of groupColumn when given.
struct Codes {
    SqlId table;
    SqlId column;
    std::optional<SqlId> group = std::nullopt;
};

struct Row {
    qint64 id = 0;
    QString form;
};

// The rows of table, within the rows whose groupColumn holds group when
// groupColumn is given, whose code in codeColumn has a form that begins
// with prefix (equals it with whole); nullopt, with *error, when the rows
// could not be read.
std::optional<QList<Row>> rowsOfForm(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QString &form,
                                     bool whole, const SqlId *groupColumn = nullptr, const QString &group = {},
                                     QString *error = nullptr);

enum class Reading {
    Done,    // every row read, kept up to date since
    More,    // rows left to read
    Waiting, // a transaction is open on the connection: read once it ends
    Failed,
};

// Reads at most rows more of codes' rows, past every index and in the order
// of their IDs from where the last read stopped, into the forms kept for db's
// connection. Failed, with *error, when the rows could not be read.
Reading readAhead(const QSqlDatabase &db, const Codes &codes, int rows, QString *error = nullptr);

} // namespace codeforms
