#pragma once

#include "companies/companylist.h"
#include "companies/taskio.h"

#include <QList>
#include <QString>
#include <QStringList>

// The company list as the selection dialog edits it: the rows with their
// pending operations, applied to the disk by save(). A new row's database is
// copied at the save, a deleted row's database removed at the save.
class CompanyListEdit {
public:
    enum Status { Stored = 0, New = 1, Deleted = 3 };
    struct Row {
        Status status = Stored;
        QString name;
        QString file;
        QString id;
        QString templateFile; // a new row's source database; empty otherwise
    };

    // Reads the company list of the current directory. Returns the parse
    // error (empty when none); the rows read before an error stay. A list
    // that exists but did not read to its end is kept aside by the next save.
    QString load();
    // The list on disk did not read to its end and has not been kept aside yet.
    bool damaged() const { return m_damaged; }

    const QList<Row> &rows() const { return m_rows; }
    // The rows as a view edited them; the highest number seen stays.
    void setRows(const QList<Row> &rows) { m_rows = rows; }
    int count() const { return int(m_rows.size()); }
    int lastNo() const { return m_lastNo; }
    // The row whose file is file, or -1.
    int findFile(const QString &file) const;

    // Appends a new row numbered one above the highest number seen, skipping
    // numbers whose file a row names or whose file name, or a name of its side
    // files, anything on disk holds (takenCompanyName, companies/journals.h).
    int addRow(const QString &templateFile);
    // A new row copied from the database of row source (an empty template
    // when there is no such row). -1 when that row's file is not a plain
    // file name: a list brought in from elsewhere never makes us read outside.
    int addCopy(int source);
    void setName(int row, const QString &name);
    void removeRow(int row);
    void markDeleted(int row);

    // Applies the pending operations and writes the list. When the list on
    // disk did not read to its end, it is first copied beside itself as
    // "Lodrek_dblist.xml.vigane-YYYYMMDD-HHMMSS" and the user told so once,
    // naming that file; when it cannot be kept, nothing is written over it.
    // Copies are made only to names nothing holds; a copy or delete that
    // fails is reported (a copy with its reason on the next line), and the
    // written list names exactly the rows whose state is on disk: a new row
    // whose copy failed stays new (not written), a deleted row whose file
    // could not be removed comes back as stored. A new row's books are in
    // place before the list names them, a deleted row's go only after a list
    // that does not name it is written (and it is written again naming the
    // rows whose files stayed). The warnings are in order.
    // Each copy (the check of its source as whole books, then the bytes)
    // shows its progress through io with a cancel: a copy cancelled leaves
    // no file and its row goes (in removed), without a word. A copy whose
    // codes were brought to the program's spelling on the way is said once
    // among the warnings, naming the new company (codesRewrittenText).
    struct SaveResult {
        QStringList warnings;
        bool listWritten = false;
        QList<int> removed; // indices (before the save) of the rows that went
    };
    SaveResult save(const TaskIo &io = {});

    QList<CompanyEntry> storedEntries() const;

private:
    bool keepDamagedList(QStringList &warnings, QString *failure);
    // A deleted row whose file goes once the written list no longer names
    // it: its index before the save, and its place among the rows kept.
    struct Going {
        int index;
        qsizetype at;
        Row row;
    };
    // Puts rows back as stored, each at its place.
    void restoreRows(const QList<Going> &rows);

    QList<Row> m_rows;
    int m_lastNo = 0;
    bool m_damaged = false;
};

// Removes a company's file and, after it, its side files of SQLite's kind,
// which are no one's books once the file is gone. 0, or why the file
// stays: the system's error, or the kind of what holds its name or a side
// file's (data/filekind.h), with *culprit naming that one.
int removeCompanyFile(const QString &file, QString *culprit);

// Texts of the company list operations, shared with the other company file tasks.
namespace companytext {
QString unsafeName(const QString &name);                            // a refused file name
QString copyFailed(const QString &file);                            // a new database not made
QString deleteFailed(const QString &file);                          // a database not removed
QString listWriteFailed();                                          // the company list not written
QString copying(const QString &file);                               // the progress of a new database
QString damagedListKept(const QString &kept);                       // the unreadable list kept under that name
QString fileStillUsed(const QString &file, const QString &company); // a deleted row's file another row names
} // namespace companytext
