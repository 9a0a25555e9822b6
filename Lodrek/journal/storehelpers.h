#pragma once

#include "data/values.h"
#include "documents/tradedocument.h"

#include <QString>
#include <QVariant>

// Small shared pieces of the journal's readers and writers.
namespace journal {

// A field's value as written: one holding nothing usable is NULL.
inline QVariant written(const QVariant &v) { return hasNoValue(v) ? QVariant() : v; }

// A code as text; "" for an empty field.
inline QString codeText(const QVariant &v) { return hasNoValue(v) ? QString() : v.toString(); }

// Sets *error (never to an empty text) and returns false: the writers' way out.
inline bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text.isEmpty() ? QStringLiteral("SQL error") : text;
    return false;
}

} // namespace journal
