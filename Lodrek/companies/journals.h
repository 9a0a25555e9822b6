#pragma once

#include <QString>

// SQLite's side files of a company database: the rollback journal
// ("-journal") or the write-ahead log ("-wal", "-shm") beside it.

// When file has a journal or log beside it (a crash in the middle of a
// write), opens file with SQLite and closes it, which rolls the pending
// change back or checkpoints it, so the file alone holds the committed data.
// A file without one is not opened, so it stays byte for byte.
void settleJournal(const QString &file);

// Removes file's journal, log and shared-memory file; for a file about to be
// replaced by another whole one, whose connection is closed. False when one
// of them stays.
bool removeJournals(const QString &file);
