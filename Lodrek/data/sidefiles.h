#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// SQLite's side files of a company database: the rollback journal
// ("-journal") or the write-ahead log ("-wal", "-shm"). SQLite keeps them
// beside the file the database's name resolves to, as the system resolves
// it (writeTarget, data/filefacts.h): for a company file that is a link,
// beside the link's target, also when the target is gone. They are looked
// for there and beside the name itself.
//
// SQLite opens a side file it finds without asking what it is: a pipe holds
// its first statement for ever, and one it takes for its own it may remove.
// So every connection to a company file (the company opened, a journal
// settled) first asks irregularCompanyFile, and is not made while it names
// a file.

// The side files that may hold a change: the journals and the logs.
QStringList changeFilesOf(const QString &file);
// Those and the logs' shared-memory files, which hold none.
QStringList sideFilesOf(const QString &file);

// The first of file and its side files that is there and that nothing may
// open, replace or remove: file when it is no regular file nor a link to one,
// a side file when it is no regular file itself (a pipe, a socket, a folder,
// a link: SQLite opens none through a link), either when it is the running
// program's own lock (data/heldfiles.h); "" when there is none. *error:
// why it is named, as regularFileStatus (data/filekind.h) gives it; 0 with "".
QString irregularCompanyFile(const QString &file, int *error = nullptr);

// The first of file and its side files that SQLite is not to be given:
// irregularCompanyFile's, else the first that is there and does not open
// for reading (another user's file this user may not read, a disk that
// fails), which SQLite would fail on without a word of why; "" when there
// is none. *error: why it is named, a kind (data/filekind.h) or the
// system's error; 0 with "".
QString refusedCompanyFile(const QString &file, int *error = nullptr);

// Why a company file opened for work would take no change: 0 when this user
// may write the file, each of its side files that is there and the folder
// SQLite makes them in; else the system's reason (EACCES: another user's
// file or folder; EROFS: a disk mounted read-only), on which SQLite would
// open the books and fail every save in words of its own. *failed (when
// given): what refused, the file, its folder or a side file.
int companyFileWriteStatus(const QString &file, QString *failed = nullptr);
// companyFileWriteStatus in words, naming what refused: "Faili <file or side
// file> ei saanud kirjutada: <reason>" (fileWriteFailure, data/savefile.h),
// or "Kausta <folder> ei saanud faile kirjutada: <reason>"; "" when this user
// may write them all.
QString companyFileWriteFailure(const QString &file);

// 0 when SQLite reads file as a database, opened for reading alone; else
// why not, as a file's reason: kNotDatabase (a text file, a header
// overwritten), kDamagedDatabase (its pages), or the system's. SQLite reads
// a file only at the first statement: one that is none opens, and fails
// every statement after. For a file irregularCompanyFile and
// refusedCompanyFile leave, whose change is settled (companies/journals.h).
// alone: the file is read by itself (databaseAloneName), so that nothing is
// made beside it, also where the books keep a log (WAL mode).
int databaseReadStatus(const QString &file, bool alone = false);

// The name by which SQLite reads file by itself (a URI: opened with
// SQLITE_OPEN_URI, Qt's QSQLITE_OPEN_URI): as a file nothing changes while it
// is read ("immutable"), so that SQLite takes no lock and makes no log nor
// its index beside it, which a connection only reading books kept in WAL
// mode would leave there. For a file whose change is settled: a journal or
// log beside it is not read.
QByteArray databaseAloneName(const QString &file);

// How long a connection to books waits for another program's hold on them
// to end (SQLite's busy time) before it says that program uses them: the
// company's opening, a settle, the hold of a copy. A write under way in
// another program commits within it as a rule; one that holds the books
// open (its own open read or write, a log it keeps) does not, and the
// books are refused (booksInUseFailure).
std::chrono::milliseconds settleBusyTime();

// What the user reads of books another program holds (SQLite's lock, its
// open log): "Andmebaasi <file> kasutab teine programm: sulge see programm
// ja proovi uuesti". Neither damage nor a backup is at fault.
QString booksInUseFailure(const QString &file);
