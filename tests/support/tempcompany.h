#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>

// Writes the row insert adds to table of the database file as though the
// table's indexes had been hidden meanwhile: the table holds the row, the
// indexes do not. Every page still reads and SQLite's quick check says
// "ok"; its full check names the row missing from an index. False, with a
// test failure, when it could not.
bool insertPastIndexes(const QString &file, const QString &table, const QString &insert);

// Makes table of the database file again as another tool would declare it,
// its rows and indexes kept: ID declared as id ("ID integer", "ID int
// primary key", "ID integer primary key desc") in the place of "ID integer
// primary key", with options after its columns ("without rowid"). False,
// with a test failure, when it could not.
bool redeclareId(const QString &file, const QString &table, const QString &id, const QString &options = {});
// The same on the connection db (the open company's own, as the program's
// own work would).
bool redeclareId(const QSqlDatabase &db, const QString &table, const QString &id, const QString &options = {});

// A company database file made from the schema's creation statements in a
// private temporary folder, removed with the object.
class TempCompany {
public:
    TempCompany();
    explicit TempCompany(const QString &templateFile); // byte copy of a built template

    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    bool ok() const { return m_ok; }

    // Runs statements on a private connection, or on companyDb while it holds
    // the file (the program's lock keeps every other connection out); for
    // fixtures.
    bool exec(const QString &sql) const;
    bool execAll(const QStringList &sql) const;
    // Value of the first column of the first row of a query, or an invalid variant.
    QVariant scalar(const QString &sql) const;
    // Every row of a query, its values in column order (none when it fails):
    // many figures read at once, on one connection.
    QList<QVariantList> rows(const QString &sql) const;
    // A text dump of every table's rows, to compare a file before and after;
    // a table whose rows do not all read ends in a line saying so.
    QString dump() const;
    // The file's bytes, to tell that a failed write left it as it was ("" when
    // it does not read).
    QByteArray bytes() const;

    // Overwrites one page of table's rows with zeros, as a damaged disk would:
    // the leaf page at `share` of the way through the table in row order (0
    // the first page, 1 the last; never the first, so that a read of the
    // table delivers rows before it fails). SQLite then reports the file as
    // malformed when a read reaches that page; every other table reads as
    // before. An index is damaged the same way, by its name (a read that
    // finds its rows through the index alone never reaches the table's
    // pages). Open connections see the change. False, with a test failure,
    // when the table has fewer than two pages of rows or the file is not
    // written.
    bool damageTablePage(const QString &table, double share = 0.9) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};
