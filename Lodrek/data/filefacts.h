#pragma once

#include "data/filekind.h"

#include <QString>

// The facts of a file every reader and writer of the program shares: the
// name a path resolves to, and the words of the system's reason when a file
// does not open, read or write.

// The system's reason for a failed file operation (an errno value, or
// kNotRegularFile, kHeldFile, kTemporaryGone, kNotDatabase,
// kDamagedDatabase, kNotCompanyDatabase, kIndexOutOfStep, kMovedDatabase) in
// Estonian words: "süsteemi viga <number>" for one without words of its own.
QString fileErrorReason(int error);

// The file a write of path lands in, as the system finds it: its absolute
// name with every link on the way followed (a chain, a linked folder, a
// relative target from the real folder of the link that holds it), also
// when the file at the end does not exist yet. What belongs to a file on
// disk beside it (a database's journal) is looked for there, as SQLite does.
// When path does not resolve (a loop of links: ELOOP, a folder that cannot
// be looked into), path itself with *error set to the system's error.
QString writeTarget(const QString &path, int *error = nullptr);
