#pragma once

#include "companies/taskio.h"

#include <QString>
#include <QStringList>

// Replacing the whole set of companies with a backup archive: afterwards the
// companies are exactly those of the archive's company list.
//
// The archive is checked before anything is destroyed: it must open, hold a
// company list that reads, name nothing but plain file names, and every
// company file its list names must extract whole with a good CRC into a
// temporary folder beside the company files, where a journal or log the
// archive holds beside one of its files settles into that file (whichever
// entry comes first; one beside no file of the archive refuses it), and
// must then be whole books (mendedBooksStatus, companies/wholebooks.h: books
// whose indexes alone were out of step are rebuilt there), no entry a link;
// every company file its list names must be among its files (the list would
// name a company whose books the import removed); every company file it
// replaces or removes, and each of their side files, must be a regular file,
// and what their journals hold must settle. Any other file of the archive
// (a note beside the books) is put in place as it is, or left out with a
// word when it does not extract whole or its place is not free: it never
// refuses the companies. A file the archive keeps in a folder
// ("märkmed/2025.txt") is such a file, written into a folder of that name,
// each part of its name checked as every name is (isPlainFileName); one
// whose name leads out of the folder, or whose folders are not folders
// there, is left out with a word. The archive's side files stay in the temporary
// folder: only its settled files and its list are put in place.
// Only then is the open company closed, the archive's books moved into
// places no present list names and nothing holds (their own names where
// free), the company list replaced in one rename by one naming them there,
// and only after it the present books deleted; books renamed so then take
// their own names back under the archive's own list. At no moment does a
// list on disk name a company whose own books are not in place, and a file
// of the archive its list does not name comes only after the present
// books went. What a stop leaves unlisted the next start removes
// (removeCutOffLeftovers).
enum class ImportResult {
    Imported,  // the archive's companies are in place
    Unchanged, // nothing was touched (a bad archive, a cancel); already told
    Partial,   // failed once the open company was closed; already told
    Stopped,   // the present company list did not read; nothing touched
};

ImportResult ImportFromArchive(const QString &archive, const TaskIo &io);

// Removes what tasks cut off by a crash left in the current directory, the
// folder of books: the staging folders, with what they hold, in which a
// restore or an import extracted its archive or a copy of books was
// mended (stagingPrefix, companies/stagedbooks.h), and the files of writes
// cut off before they took their place (removeWriteLeftovers,
// data/savefile.h), and the books a way in left half made or half removed
// that no company list names (removeUnfinishedBooks,
// companies/unfinishedbooks.h); nothing else. For the start, while no task
// can be under way. What it says of the books it removed, to be told.
QStringList removeCutOffLeftovers();

// The check of the confirmation word: "JAH" after the field's upper-casing.
bool importConfirmed(const QString &typed);
