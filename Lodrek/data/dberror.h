#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The one error path of the data layer. A failed statement yields a text
// that names the database's file and says why in Estonian; the callers show
// it in a warning box (ui/messages.h) as the bold rich text that
// dbErrorMarkup makes of it.

// The file's reason (fileErrorReason, data/filefacts.h) for SQLite's result
// code of a failure, extended or primary: kNotDatabase, kDamagedDatabase,
// kMovedDatabase (a file removed or replaced under its connection, which
// SQLite counts as read-only), EACCES (read-only), ENOSPC (full), EBUSY
// (busy, locked), ENOMEM, EFBIG, EOVERFLOW; EIO for an I/O error, a file
// that does not open and a code of no file reason.
int databaseFileReason(int code);

// The text of error, a failure on db: "Andmebaasi <file> ei saanud kasutada:
// <reason>", the reason by the class of SQLite's result code. A change the
// books refuse (a constraint) keeps SQLite's own words in brackets, as does
// a statement SQLite did not take; a write the file's folder or a side file
// refuses names that (companyFileWriteFailure, data/sidefiles.h) on the
// next line. A database of no file (in memory) is named as the temporary
// one.
QString dbErrorText(const QSqlDatabase &db, const QSqlError &error);

// "Andmebaasi viga": what a failure whose database gave no text of its own
// (a stored value that does not read) says.
QString unknownDbErrorText();

// "[* " + text + "]": the bold form in which a database error is shown.
QString dbErrorMarkup(const QString &text);

// The text of the last failed statement anywhere in the program (every
// sql::Query and Transaction records it); empty until one fails.
QString lastDbError();
void setLastDbError(const QString &text);
void clearLastDbError();
