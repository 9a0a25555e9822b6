#pragma once

#include "data/sidefiles.h"

#include <QString>

struct sqlite3;

// Settling and clearing SQLite's side files of a company database, on the
// rule of which they are and what kind they may be (data/sidefiles.h).

// When file has a journal or log (a crash in the middle of a write), opens
// file with SQLite and closes it, which rolls the pending change back or
// checkpoints it, so the file alone holds the committed data. A file without
// one is not opened, so it stays byte for byte. The program's own open
// company (companyDb) on file is no write under way: what it committed is
// first written into file (checkpointCompanyDb). False, with *failure naming
// file, when a change SQLite would still play into the file stays (the file
// did not open), or when another connection's write under way holds the
// read off past the busy time (settleBusyTime): then the file as it lies is
// not, or may any moment stop being, its committed books, and *failure says
// another program uses them (booksInUseFailure). The company's books, held
// by companyDb (data/globals.h), settle in its own checkpoint. While irregularCompanyFile names a
// file (a pipe) nothing is opened: false, naming it, also when file is not
// there.
bool settleJournal(const QString &file, QString *failure = nullptr);

// Whether a journal or log beside file holds a change SQLite would play into
// it: its first byte is not zero (an emptied or zeroed one holds nothing),
// or it cannot be read.
bool changePending(const QString &file);

// SQLite's lock on books while the program copies them (a backup, "Koopia",
// "Lisa"), so that the copy holds a state the books committed: no other
// program writes them from their check to the copy's end. While it lives
// and held() is true, file alone holds the committed books (a crash's
// journal played back, a log written into the file) and nothing but the
// program writes it: a connection of its own holds SQLite's lock (for
// books kept with a rollback journal, or that this user may only read, an
// open read, which keeps every writer of a rollback journal off and lets
// other readers in; for books kept with a log, the write lock, kept in
// exclusive locking mode, the log written into the file), or the open
// company's connection holds them
// (checkpointCompanyDb, data/globals.h). Else failure() says why, as
// settleJournal does: another program holds them (booksInUseFailure), a
// change that does not settle, a file that does not read. A file SQLite
// does not read as a database, or reads as damaged, takes no other
// program's write through SQLite either: it is held as it lies, for the
// check that follows to name. Released as it goes.
class HeldBooks {
public:
    explicit HeldBooks(const QString &file);
    ~HeldBooks();
    HeldBooks(const HeldBooks &) = delete;
    HeldBooks &operator=(const HeldBooks &) = delete;

    bool held() const { return m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }

private:
    sqlite3 *m_db = nullptr;
    QString m_failure;
};

// Makes way for another whole file to take file's place (a restore, an
// import): a journal or log a crash left is first played back into file
// (settleJournal), and only then is what is left of its side files
// removed, so that at every moment file, with its side files,
// opens to the same books, and nothing of it is played into the file that
// comes. With no file there, its side files are removed. False, with
// *failure saying so, when something SQLite would still play into the file
// in its place stays: then nothing more is removed and file must keep its
// place.
bool clearJournals(const QString &file, QString *failure = nullptr);

// The first of file and its side files' names that anything holds: a file, a
// folder, a pipe, a link (also one whose target is gone); "" when none. A
// new company file takes a name only where this is "", so that nothing of
// another's is written through, replaced or played into it. A name that
// cannot be looked at counts as free: the write then says why it failed.
QString takenCompanyName(const QString &file);
