#pragma once

#include <QSqlError>
#include <QString>

// The one error path of the data layer. A failed statement yields the
// database's error text; the callers show it in a warning box (ui/messages.h)
// as the bold rich text that dbErrorMarkup makes of it.

// The database's text for an error: the driver's text, else the database's.
QString dbErrorText(const QSqlError &error);

// "[* " + text + "]": the bold form in which a database error is shown.
QString dbErrorMarkup(const QString &text);

// The text of the last failed statement anywhere in the program (every
// sql::Query and Transaction records it); empty until one fails.
QString lastDbError();
void setLastDbError(const QString &text);
void clearLastDbError();
