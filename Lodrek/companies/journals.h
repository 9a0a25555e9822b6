#pragma once

#include "data/sidefiles.h"

#include <QString>
#include <chrono>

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
// read off past the busy time: then the file as it lies is not, or may any
// moment stop being, its committed books. While irregularCompanyFile names a
// file (a pipe) nothing is opened: false, naming it, also when file is not
// there.
bool settleJournal(const QString &file, QString *failure = nullptr);

// Whether a journal or log beside file holds a change SQLite would play into
// it: its first byte is not zero (an emptied or zeroed one holds nothing),
// or it cannot be read.
bool changePending(const QString &file);

// How long a settle waits for another connection's write under way to end
// (SQLite's busy time) before it says the file does not settle. One value
// for every settle; a test that holds such a write shortens it
// (companies/journals_fortests.h).
std::chrono::milliseconds settleBusyTime();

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
