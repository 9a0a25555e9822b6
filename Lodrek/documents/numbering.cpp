/*
 * Keeps the entry counter and the other numbering settings in the one settings row with ID 1. The
 * counter holds the next number to give, not the last one given. A document made in an editor
 * takes two steps: proposedEntryNo shows the number and changes nothing, then advanceEntryNo moves
 * the counter during the save. takeEntryNo does both at once for a document that has no editor.
 */
#include "documents/numbering.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/tradedocument.h"

namespace {

// The numbering row.
sql::Expr settingsRow() { return col::ID == 1; }

bool setCounter(sql::Query &q, qint64 next)
{
    return q.exec(sql::Update(col::SETTINGS).set(col::ENTRYNO, next).where(settingsRow()));
}

} // namespace

// The test has to come first: toLongLong gives 0 for text that does not read, and 0 would be
// stored as a real number.
QVariant entryNoValue(const QVariant &field) { return hasNoValue(field) ? QVariant() : QVariant(field.toLongLong()); }

std::optional<qint64> proposedEntryNo(const QSqlDatabase &db, QString *error)
{
    if (!autoEntryNumbering())
        return std::nullopt;
    sql::Query q(db);
    // Only a proposal: the save moves the counter past what is saved.
    const sql::FirstRow next = q.scalar(sql::Select({col::ENTRYNO}).from(col::SETTINGS).where(settingsRow()));
    if (next.failed() && error)
        *error = q.error();
    if (!next.hasRow() || IsNullValue(next.value()))
        return std::nullopt;
    return next.value().toLongLong();
}

bool advanceEntryNo(sql::Query &q, bool preset, const QVariant &entryNo)
{
    const QVariant saved = entryNoValue(entryNo);
    if (!autoEntryNumbering() || !preset || saved.isNull())
        return true;
    // Goes by the number saved, not the one proposed: with 41 shown and 57 typed over it, the
    // counter becomes 58.
    return setCounter(q, saved.toLongLong() + 1);
}

std::optional<qint64> takeEntryNo(sql::Query &q)
{
    if (!autoEntryNumbering())
        return qint64(-1);
    const sql::FirstRow next = q.scalar(sql::Select({col::ENTRYNO}).from(col::SETTINGS).where(settingsRow()));
    if (next.failed())
        return std::nullopt;
    // No row, or a row without a number: the counter is not invented.
    if (IsNullValue(next.value()))
        return qint64(-1);
    const qint64 taken = next.value().toLongLong();
    // With a counter of 41, 42 is stored and 41 returned. Both statements run on the caller's q,
    // so they belong to the transaction open on its connection.
    if (!setCounter(q, taken + 1))
        return std::nullopt;
    return taken;
}

std::optional<NumberingSettings> readNumberingSettings(const QSqlDatabase &db, QString *error)
{
    sql::Query q(db);
    const sql::FirstRow row = q.firstRow(
        sql::Select({col::ENTRYNO, col::AUTOADDNO, col::AUTONOSTART, col::LASTDATE}).from(col::SETTINGS).where(settingsRow()));
    if (row.failed()) {
        if (error)
            *error = q.error();
        return std::nullopt;
    }
    NumberingSettings s;
    // A missing row is no failure: the caller gets settings with stored false.
    if (row.hasRow()) {
        s.stored = true;
        s.ENTRYNO = q.value(0);
        s.AUTOADDNO = q.value(1);
        s.AUTONOSTART = q.value(2);
        s.LASTDATE = q.value(3);
    }
    return s;
}

QString autoAddNoFlag(const QVariant &autoAddNo)
{
    return autoAddNo.toString() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

bool writeNumberingSettings(sql::Query &q, const NumberingSettings &settings)
{
    // Whatever was loaded, row 1 is the row the savers read: update it when
    // it is there, else make it.
    const sql::FirstRow present = q.scalar(sql::Select({sql::countAll()}).from(col::SETTINGS).where(settingsRow()));
    if (present.failed())
        return false;
    // Generic, so that the update and the insert below set the same four columns.
    const auto columns = [&](auto &builder) {
        builder.set(col::ENTRYNO, entryNoValue(settings.ENTRYNO))
            .set(col::AUTOADDNO, autoAddNoFlag(settings.AUTOADDNO))
            .set(col::AUTONOSTART, entryNoValue(settings.AUTONOSTART))
            .set(col::LASTDATE, settings.LASTDATE);
    };
    if (present.value().toLongLong() > 0) {
        sql::Update update(col::SETTINGS);
        columns(update);
        return q.exec(update.where(settingsRow()));
    }
    sql::Insert insert(col::SETTINGS);
    insert.set(col::ID, 1);
    columns(insert);
    return q.exec(insert);
}

bool settleRenumbering(sql::Query &q, const QVariant &entryNo, qint64 next, const QString &lastDate)
{
    // With next at 101, an empty counter or one at 57 becomes 101, while one at 250 stays, so that
    // the counter never goes back.
    const QVariant counter =
        (IsNullValue(entryNo) || entryNo.toLongLong() < next) ? QVariant(next) : QVariant(entryNo.toLongLong());
    return q.exec(sql::Update(col::SETTINGS)
                      .set(col::ENTRYNO, counter)
                      .set(col::AUTONOSTART, next)
                      .set(col::LASTDATE, lastDate)
                      .where(settingsRow()));
}
