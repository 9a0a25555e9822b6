#pragma once

#include "data/filekind.h"

#include <QString>

class QFile;

// Reading a company file, a list or an archive only when it is a regular
// file (or a link to one): a pipe named like one would hold its reader until
// something writes into it, a device or a socket holds no books. Such a file
// is refused with kNotRegularFile (data/filekind.h), and nothing opens it in
// a way that can wait.

// "Faili <path> ei saanud lugeda: <reason>": fileErrorReason(), but
// "faili pole olemas" for a file that is not there.
QString fileReadFailure(const QString &path, int error);

// A descriptor of path open for reading, close-on-exec, when it is a regular
// file; -1 with *error set (as regularFileStatus) when not.
int openRegularFile(const QString &path, int *error);

// Opens file (its fileName()) read-only so, the descriptor its own; false,
// with *failure as fileReadFailure, when it did not open.
bool openRegularFile(QFile &file, QString *failure = nullptr);
