#pragma once

#include "companies/taskio.h"

#include <QString>
#include <functional>

struct sqlite3;

// The one rule by which a file may become a company's books, by whatever way
// it comes: a restore or an import from an archive, a copy ("Koopia"), a new
// company from a template ("Lisa"). A file that is no database, an empty
// one, a database of another program or one whose pages a crash left half
// written would take the place of good books and then never open, or open to
// books that are wrong.

// 0 when file is whole books of this program: a regular file that SQLite
// reads as a database, that passes SQLite's own check of every page and
// index (integrity_check) and holds every table and column of the company
// schema (data/companycheck.h). Else why not, as a file's reason
// (data/filekind.h, fileErrorReason): kNotDatabase (a text file, a file of
// no bytes, a header overwritten), kDamagedDatabase (pages, or an index
// that a rebuild would not make whole), kIndexOutOfStep (every page and
// table reads, only an index does not hold its table's rows: a rebuild of
// the indexes makes the books whole, mendedBooksStatus),
// kNotCompanyDatabase, the kind of what is no regular file, or the system's
// error. The file is read by itself (databaseAloneName, data/sidefiles.h):
// nothing is written to it or beside it, whatever journal mode the books
// keep; it is for a file whose change is settled
// (companies/journals.h). progress, when given, is called as the check goes
// on, so that a window stays painted, with the steps done of those the
// check is thought to take (short of them until it ends); its answer true
// stops the check: then *cancelled is set and the result is not 0. What it
// finds of the file holds for its note of whole books (booksFoundNotWhole,
// companies/booksmark.h).
int booksStatus(const QString &file, const TaskIo::Step &progress = {}, bool *cancelled = nullptr);

// booksStatus of a file that is the program's own copy, to take a company's
// place: staged out of an archive by a restore or an import, or copied. Books
// whose indexes alone are out of step (kIndexOutOfStep) are mended there,
// their indexes rebuilt from their tables (REINDEX), and checked again; the
// books they came from, and the archive, stay as they are. Never for books
// in use, but for the company's books as they open, before anything reads
// them (shell/companyopen.h), with no other connection of the program's.
// A rebuild that finds no room on the disk is ENOSPC (EDQUOT for a full
// quota), the books as they were found: then the folder's disk, not
// the books, is at fault (rebuildRoomFailure).
int mendedBooksStatus(const QString &file, const TaskIo::Step &progress = {}, bool *cancelled = nullptr);
// The rebuild of mendedBooksStatus alone, and its check, for a copy whose
// books were just found to have their indexes alone out of step: a copy of
// books checked a moment before is not read through again before its
// rebuild. Its result as mendedBooksStatus's.
int rebuiltBooksStatus(const QString &file, const TaskIo::Step &progress = {}, bool *cancelled = nullptr);

// What a task says of its own copy of books, kept in folder, that
// mendedBooksStatus did not take for status: for a rebuild that found no
// room, "Kausta <folder> ei saanud faile kirjutada: kettal pole ruumi"
// (folderWriteFailure); "" when the books themselves are at fault.
QString rebuildRoomFailure(const QString &folder, int status);

// For tests: the steps of a rebuild (mendedBooksStatus), each called with
// the books and the connection that rebuilds them: Begun with the
// connection open and nothing written, Written with the indexes rebuilt
// and not yet committed (the journal beside the books).
enum class RebuildStep { Begun, Written };
using RebuildHook = std::function<void(RebuildStep step, const QString &file, sqlite3 *db)>;

// The books of the company name kept in file, as every message names them:
// "Ettevõtte <name> andmebaas <file>", or "Andmebaas <file>" when name is "".
QString whoseBooks(const QString &name, const QString &file);

// What the user reads of the books of the company name, kept in file, that
// booksStatus does not take (status): "Ettevõtte <name> andmebaas <file> ei
// ole terve: <reason>" (withSchemaLack); for books whose indexes alone are
// out of step, also that a restore of their backup rebuilds them.
QString notWholeBooksText(const QString &name, const QString &file, int status);
// text, a message that ends in the reason status gives (fileErrorReason),
// with what of the company schema file lacks after it when status is
// kNotCompanyDatabase ("...: see ei ole ettevõtte andmebaas: tabeli ITEMS
// veerg ID ei ole rea number (integer primary key)"), read again of file.
QString withSchemaLack(const QString &text, const QString &file, int status);
// What the user reads of the books of the company name, kept in file, whose
// indexes alone were out of step and were rebuilt in their place as they
// opened: "Ettevõtte <name> andmebaas <file> ei olnud terve: <reason>", and
// that the indexes were rebuilt.
QString mendedBooksText(const QString &name, const QString &file);
// Whether status is booksStatus's word on what the file holds (it is no
// database, no company's, or not whole), rather than a failure to read it.
bool booksContentStatus(int status);
