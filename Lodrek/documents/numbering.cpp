#include "documents/numbering.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/tradedocument.h"

std::optional<qint64> proposedEntryNo(const QSqlDatabase &db)
{
    if (!autoEntryNumbering())
        return std::nullopt;
    sql::Query q(db);
    const std::optional<QVariant> next = q.scalar(sql::Select({col::ENTRYNO}).from(col::SETTINGS).where(col::ID == 1));
    if (!next || IsNullValue(*next))
        return std::nullopt;
    return next->toLongLong();
}

bool advanceEntryNo(sql::Query &q, bool proposed, const QVariant &entryNo)
{
    if (!autoEntryNumbering() || !proposed || hasNoValue(entryNo))
        return true;
    return q.exec(sql::Update(col::SETTINGS).set(col::ENTRYNO, entryNo.toLongLong() + 1).where(col::ID == 1));
}
