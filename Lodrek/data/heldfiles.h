#pragma once

#include <QString>

// The files the running program holds for itself while it runs: the locks
// that keep a second copy from starting (shell/instancelock.h). A lock
// works only while its file keeps its name, so no writer of the program
// writes into one, renames over it or removes it, whether it is named
// itself, through a link to it or by another hard link to it. The lock
// registers the file it holds here; the writers below it ask.

// Registers the file open at fd (its device and inode) as held, until
// releaseHeldFile() of a descriptor of the same file; a file held twice
// stays held until both are released.
void holdFile(int fd);
void releaseHeldFile(int fd);

// True when path, or the file a link at path leads to, is a held file,
// under this name or another.
bool isHeldFile(const QString &path);
