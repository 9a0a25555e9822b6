#pragma once

#include <QString>

// SQLite's side files of a company database: the rollback journal
// ("-journal") or the write-ahead log ("-wal", "-shm") beside it.

// When file has a journal or log beside it (a crash in the middle of a
// write), opens file with SQLite and closes it, which rolls the pending
// change back or checkpoints it, so the file alone holds the committed data.
// A file without one is not opened, so it stays byte for byte.
void settleJournal(const QString &file);

// Makes way for another whole file to take file's place (a restore, an
// import, a new company's copy): a journal or log a crash left beside file
// is first played back into it (settleJournal), and only then is what is
// left beside it removed, so that at every moment file, with what lies
// beside it, opens to the same books, and nothing of it is played into the
// file that comes. With no file there, its side files are removed. False,
// with *failure saying so, when something SQLite would still play into the
// file in its place stays: then nothing more is removed and file must keep
// its place.
bool clearJournals(const QString &file, QString *failure = nullptr);
