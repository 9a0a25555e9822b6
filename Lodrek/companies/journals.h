#pragma once

#include <QString>

// SQLite's side files of a company database: the rollback journal
// ("-journal") or the write-ahead log ("-wal", "-shm"). SQLite keeps them
// beside the file the database's name resolves to: for a company file that
// is a symbolic link, beside the link's target. They are looked for there,
// where a write of the file lands (writeTarget, data/savefile.h), also when
// the target is gone, and beside the name itself.

// When file has a journal or log (a crash in the middle of a write), opens
// file with SQLite and closes it, which rolls the pending change back or
// checkpoints it, so the file alone holds the committed data. A file without
// one is not opened, so it stays byte for byte. False, with *failure naming
// file, when a change SQLite would still play into the file stays (another
// connection is writing, the file did not open): then the file as it lies
// is not its committed books. A file or side file that is no regular file
// (a pipe), or is the program's own lock, is never opened: false, naming it.
bool settleJournal(const QString &file, QString *failure = nullptr);

// Makes way for another whole file to take file's place (a restore, an
// import, a new company's copy): a journal or log a crash left is first
// played back into file (settleJournal), and only then is what is left of
// its side files removed, so that at every moment file, with its side files,
// opens to the same books, and nothing of it is played into the file that
// comes. With no file there, its side files are removed. False, with
// *failure saying so, when something SQLite would still play into the file
// in its place stays: then nothing more is removed and file must keep its
// place.
bool clearJournals(const QString &file, QString *failure = nullptr);

// Why no task may open, replace or remove file: regularFileStatus()
// (data/readfile.h), or kHeldFile for the program's own lock (a file linked
// to it, or another name of it, data/heldfiles.h); 0 when a task may.
int companyFileStatus(const QString &file);

// The first of file and its side files that is there and is no regular file
// (a pipe, a socket, a folder) or is the program's own lock, which no task
// may open, replace or remove; "" when there is none.
QString irregularCompanyFile(const QString &file);
