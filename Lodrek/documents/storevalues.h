#pragma once

#include "data/dberror.h"
#include "data/values.h"
#include "documents/tradedocument.h"
#include "core/convert.h"

#include <QDate>
#include <QString>
#include <QVariant>

// How the document stores write a field and end a failed write.
namespace store {

// A field's value as it is written: a field holding nothing usable is NULL.
inline QVariant written(const QVariant &v) { return hasNoValue(v) ? QVariant() : v; }

// A stored date text as a date; Null when empty or not a date.
inline QVariant storedDate(const QVariant &v)
{
    if (IsNullValue(v))
        return QVariant();
    const QDate d = ReadDateText(v.toString().trimmed()).date();
    return d.isValid() ? QVariant(d) : QVariant();
}

// Records text as the last database error and returns false: a writer's way
// out that its transaction then rolls back.
inline bool failWith(const QString &text)
{
    setLastDbError(text);
    return false;
}

} // namespace store
