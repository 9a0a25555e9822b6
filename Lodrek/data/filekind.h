#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// What kind of file a name holds, decided here once for every reader, writer
// and lock of the program: only a regular file is read, replaced or locked.
// A pipe would hold its opener until something comes to its other end, a
// socket or a device holds no books, and a folder is no file.

// The error of a file that is there but is not a regular file nor a link to
// one (a pipe, a socket, a device): the program's own number, no errno value
// (those are positive). Writers refuse such a file, and readers of company
// files and archives do, rather than wait on it or write into it.
constexpr int kNotRegularFile = -1;
// The error of a file the running program holds for itself, its lock
// (data/heldfiles.h), which no writer writes into, renames over or removes,
// and no task opens as a company's file.
constexpr int kHeldFile = -2;
// The error of a write whose own temporary file was taken from it before it
// was put in place (removed by someone else): the folder is there, the file
// written is not.
constexpr int kTemporaryGone = -3;
// The errors of a company file SQLite refuses to read as a database: one
// that is none (a text file, a header overwritten), and one whose pages are
// damaged.
constexpr int kNotDatabase = -4;
constexpr int kDamagedDatabase = -5;
// The error of an SQLite database that is not a company's books: a table or
// column of the company schema is missing (another program's database).
constexpr int kNotCompanyDatabase = -6;
// The error of books whose every page and table reads but an index of
// which does not hold the rows of its table: rebuilt from the tables
// (REINDEX), they are whole again.
constexpr int kIndexOutOfStep = -7;
// The error of a database whose file was removed or replaced by another
// while the program had it open: what it writes would go to no one's books.
constexpr int kMovedDatabase = -8;

// How a name that is a symbolic link is taken: as the file it points to, or
// as a link, which is no regular file (the side files of a database, which
// SQLite opens without following a link).
enum class Links { Follow, Refuse };

// The kind of a file with this mode (st_mode): 0 for a regular file, EISDIR
// for a folder, kNotRegularFile for anything else (a pipe, a socket, a
// device, a link not followed).
int fileKindError(mode_t mode);

// 0 when path is a regular file (or, with Links::Follow, a link to one); else
// ENOENT when nothing is there (with Links::Follow, also a link whose target
// is gone), fileKindError() of what is there, or the system's error (ELOOP
// for a loop of links).
int regularFileStatus(const QString &path, Links links = Links::Follow);

// Whether the name path itself holds anything: a file, a folder, a pipe, a
// link (also one whose target is gone). A name that cannot be looked at
// holds nothing known.
bool nameHoldsFile(const QString &path);

// 0 when the open descriptor fd is of a regular file; else fileKindError()
// of what it is, or the system's error when it cannot be looked at. For a
// file opened without waiting (O_NONBLOCK, O_NOFOLLOW), looked at before
// anything else is done with it.
int regularDescriptorStatus(int fd);

// A file by its device and inode: every name and descriptor of one file
// gives the same.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    friend bool operator==(const FileId &, const FileId &) = default;
};

// The file a name holds (with Links::Refuse, the name itself: a link as a
// link); nullopt when it cannot be looked at.
std::optional<FileId> fileIdOf(const QString &path, Links links = Links::Follow);
// The file open at fd; nullopt when it cannot be looked at.
std::optional<FileId> fileIdOf(int fd);
