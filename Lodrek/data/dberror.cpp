#include "data/dberror.h"

namespace {
QString &lastError()
{
    static QString text;
    return text;
}
} // namespace

QString dbErrorText(const QSqlError &error)
{
    // SQLite's own message ("UNIQUE constraint failed: ...") when there is one.
    const QString text = error.databaseText();
    return text.isEmpty() ? error.driverText() : text;
}

QString dbErrorMarkup(const QString &text) { return QStringLiteral("[* ") + text + u']'; }

QString lastDbError() { return lastError(); }

void setLastDbError(const QString &text) { lastError() = text; }

void clearLastDbError() { lastError().clear(); }
