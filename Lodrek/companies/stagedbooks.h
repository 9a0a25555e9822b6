#pragma once

#include "companies/taskio.h"

#include <QString>
#include <functional>

class ZipReader;

// A company file taken out of a backup archive, as the restore and the
// import take it: with whatever side files (journal, log, the log's shared
// memory) the archive holds for it, made by a crash in the middle of a
// write. They are played into the file in a staging folder of the task's
// own, where nothing else lies beside it, so that what leaves the folder is
// the committed books alone; put in place beside the file, a journal would
// be played into whatever file is there.

// The staging folders of the restore, the import and a copy of books that
// are mended (companies/companylistedit.h), in the current
// directory: this prefix and six letters or digits (QTemporaryDir's
// pattern). What a crash leaves of one is removed at the next start.
QLatin1String stagingPrefix();
QString stagingPattern();
// Why a staging folder could not be made, naming the folder it was to be
// made in: "Kaustas <folder> ei saanud luua ajutist kausta: <reason>".
QString stagingFailure();

// The company file entry is a side file of, by its name (SQLite's side files
// of it, data/sidefiles.h); "" when entry is none.
QString sideFileOwner(const QString &entry);

// Why a company file did not reach the staging folder with its committed
// books: the entry at fault and the reason below the task's own message
// (a write's failure, a change that does not settle); the reason is "" for
// a damaged entry or a cancel, which the progress told.
struct StagingRefusal {
    QString entry;
    QString reason;
    bool cancelled = false; // the user stopped it
    // Books staged and checked whole there, nothing written to them since
    // (markMadeBooks, companies/booksmark.h).
    bool whole = false;
    // Whole books whose codes were brought to the program's spelling there:
    // the way in says so once, naming the company (codesRewrittenText,
    // companies/programform.h).
    bool codesRewritten = false;
    bool refused() const { return !entry.isEmpty(); }
};

// Extracts the entries of zip named file, and those of its side files, in
// the archive's order (of two entries of one name the last one wins), into
// the folder staging under their names, and settles the file there
// (settleJournal): staging/file then holds the books the archive's company
// had committed. With books set (a file that takes a company's place) those
// must be whole books, books whose indexes alone were out of step mended
// there (mendedBooksStatus, companies/wholebooks.h), and brought to the
// program's form there (bringBooksToProgramForm, companies/programform.h),
// books it would give a code twice in one list refused; the company list is no
// database, nor is another file an archive may hold beside the books. An
// entry of file or of a side file that is a link or a folder is refused at
// once: with books not set, its reason is a read's failure of the entry
// (fileReadFailure). A refusal leaves nothing outside staging changed.
StagingRefusal stageCompanyFile(ZipReader &zip, const QString &file, const QString &staging, const TaskIo &io, bool books = true);

// Puts the staged file in target's place through the program's writer, in
// a progress window of io's with text; the copy written and synced, the
// task's last stop is asked (TaskIo::lastStop) before beforeReplace runs,
// just before the replacing (to clear what belongs to the old file), which
// keeps target as it is when it answers false. False, with *failure naming
// the file and the reason of a failed read or write ("" for a cancel), when
// target stays as it was.
bool putStagedFile(const QString &staged, const QString &target, const TaskIo &io, const QString &text,
                   const std::function<bool()> &beforeReplace, QString *failure);
