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
    // Only a proposal: a save takes the number from SETTINGS itself.
    const sql::FirstRow next = q.scalar(sql::Select({col::ENTRYNO}).from(col::SETTINGS).where(col::ID == 1));
    if (!next.hasRow() || IsNullValue(next.value()))
        return std::nullopt;
    return next.value().toLongLong();
}

bool advanceEntryNo(sql::Query &q, bool proposed, const QVariant &entryNo)
{
    if (!autoEntryNumbering() || !proposed || hasNoValue(entryNo))
        return true;
    return q.exec(sql::Update(col::SETTINGS).set(col::ENTRYNO, entryNo.toLongLong() + 1).where(col::ID == 1));
}
