#pragma once

#include <QString>

// What the program notes of books it leaves whole, so that opening them
// again needs no check of every page (companies/wholebooks.h, booksStatus):
// books as the program closed them have been checked before or written only
// by the program since, and a whole check costs about a minute a gigabyte.
// Anything else changed them (a crash's journal or log, another program, a
// copy put in their place, the disk) and they are checked whole.
//
// The notes are kept in a file of the program's own in the data folder
// (kBooksMarkFile), never in the books, which other programs read and write
// too: a line a company file, its name, the device and inode, size, times
// of change (contents and metadata, which no program sets back) and
// SQLite's header (its change counter and page count among it).

inline const QString kBooksMarkFile = QStringLiteral("Lodrek_kontroll.txt");

// Whether file is byte for byte as the program left it when it last closed
// it whole (markBooksLeft): the same file with the same size, times and
// header, and no journal or log beside it holding a change.
bool booksAsLeft(const QString &file);

// Notes file as the program leaves it now, closed and whole; with a journal
// or log beside it that holds a change (another program has it open), a
// file that cannot be looked at, or books a check found not whole since
// (booksFoundNotWhole), its note is dropped instead. A note that
// does not write is left out: the books are then checked whole when they
// open next.
void markBooksLeft(const QString &file);

// Drops file's note: it is checked whole when it opens next.
void forgetBooksLeft(const QString &file);

// Told by every whole check of books (booksStatus, companies/wholebooks.h):
// books found not whole lose their note, and are noted as left whole
// (markBooksLeft) by no one who knew them whole before, until a check finds
// them whole again; known by their file (device and inode), whatever name
// the check was given.
void booksFoundNotWhole(const QString &file, int status);
void booksFoundWhole(const QString &file);
// Whether the last check of file found its indexes alone out of step
// (kIndexOutOfStep, data/filekind.h).
bool booksFoundOutOfStep(const QString &file);

// What file is now, as its note would hold it: the same twice when nothing
// wrote it between; "" when it cannot be looked at or a journal or log
// beside it holds a change.
QByteArray booksSeen(const QString &file);

// The one rule for books a way in makes (a copy, a new company from a
// template, a restore, an import), now in their final place file:
// checkedWhole when the way's last whole check of them (booksStatus,
// companies/wholebooks.h) found them whole and nothing has written them
// since, then they are noted as the program leaves them (markBooksLeft), so
// that their first opening does not read them through again; else any note
// of file is dropped and they are checked whole when they open.
void markMadeBooks(const QString &file, bool checkedWhole);
