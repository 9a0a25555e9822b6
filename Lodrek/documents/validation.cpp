#include "documents/validation.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "ui/convert.h"

namespace {

std::optional<ValidationFailure> fail(const QString &message, int row = -1) { return ValidationFailure{message, row, QString()}; }

// The department and project rules of one account on a row.
std::optional<ValidationFailure> checkDimensions(const AccountFlags &f, const DocRow &row, int index)
{
    if (f.department && hasNoValue(row.DEPARTMENTID))
        return fail(QStringLiteral("Kontol peab olema Osakond: ") + f.code, index);
    if (f.project && hasNoValue(row.PROJECTID))
        return fail(QStringLiteral("Kontol peab olema Projekt: ") + f.code, index);
    return std::nullopt;
}

} // namespace

AccountFlags accountFlags(const QSqlDatabase &db, const QVariant &code)
{
    AccountFlags f;
    if (hasNoValue(code))
        return f;
    sql::Query q(db);
    const sql::FirstRow row = q.firstRow(sql::Select({col::ACCOUNT, col::ROWTYPE, col::DEPARTMENTCHECK, col::PROJECTCHECK})
                                             .from(col::ACCOUNTS)
                                             .where(col::ACCOUNT == code.toString()));
    if (row.failed()) {
        f.error = q.error();
        return f;
    }
    if (!row.hasRow())
        return f; // no such account
    f.found = true;
    f.code = q.value(0).toString();
    f.detail = q.value(1).toString() == QLatin1String("A");
    f.department = q.value(2).toString() == QLatin1String("1");
    f.project = q.value(3).toString() == QLatin1String("1");
    return f;
}

std::optional<ValidationFailure> chartReadFailure(const AccountFlags &flags, int row)
{
    if (flags.error.isEmpty())
        return std::nullopt;
    return fail(dbErrorMarkup(flags.error), row);
}

bool withinAmountLimit(qint64 cents)
{
    const qint64 limit = qint64(kAmountLimit) * 100;
    return cents >= -limit && cents <= limit;
}

namespace {

// The ITEMS type of an item code ("G" goods); empty for no code, a code not
// in ITEMS or a failed read.
QString itemType(const QSqlDatabase &db, const QVariant &code)
{
    if (hasNoValue(code))
        return QString();
    sql::Query q(db);
    return q.scalar(sql::Select({col::ITEMTYPE}).from(col::ITEMS).where(col::ITEMID == code.toString())).value().toString();
}

} // namespace

std::optional<ValidationFailure> validateDocument(const TradeDocument &doc, const QSqlDatabase &db)
{
    // A field that does not read is named first: every later rule would
    // see it as empty and blame another field.
    if (auto f = unreadableHeaderField(doc))
        return f;
    const DocHeader &h = doc.header;
    if (hasNoValue(h.TRDATE))
        return fail(QStringLiteral("Kande kuupäev peab olema täidetud"));
    if (hasNoValue(h.CLIENTID))
        return fail(QStringLiteral("Klient peab olema täidetud"));
    // An account that is not in the chart would post to nowhere: it counts
    // as no account at all.
    const AccountFlags header = accountFlags(db, h.ACCOUNT);
    if (auto f = chartReadFailure(header))
        return f;
    if (!header.found)
        return fail(QStringLiteral("Päise konto peab olema täidetud"));
    if (header.department && hasNoValue(h.DEPARTMENTID))
        return fail(QStringLiteral("Päise kontol peab olema Osakond: ") + header.code);
    if (header.project && hasNoValue(h.PROJECTID))
        return fail(QStringLiteral("Päise kontol peab olema Projekt: ") + header.code);

    const bool goesOut = stockGoesOut(doc.docType);
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const DocRow &row = doc.rows[size_t(i)];
        if (!row.isLive())
            continue; // a deleted row posts nothing
        const AccountFlags account = accountFlags(db, row.ACCOUNT);
        if (auto f = chartReadFailure(account, i))
            return f;
        if (!account.found)
            return fail(QStringLiteral("Rea konto peab olema täidetud"), i);
        if (auto f = checkDimensions(account, row, i))
            return f;
        // A goods row leaving stock moves the item's value in ITEMS and posts
        // the same value from its stock account to its cost account: without
        // either account the entries would post nothing while ITEMS moved.
        const bool goods = goesOut && itemType(db, row.ITEMID) == QLatin1String("G");
        const bool costed = goesOut && !hasNoValue(row.ITEMID) && !hasNoValue(row.COST) && row.COST.toDouble() != 0;
        if (!goods && !costed)
            continue;
        const AccountFlags cost = accountFlags(db, row.CACCOUNT);
        if (auto f = chartReadFailure(cost, i))
            return f;
        const AccountFlags stock = accountFlags(db, row.SACCOUNT);
        if (auto f = chartReadFailure(stock, i))
            return f;
        if (goods) {
            if (!cost.found)
                return fail(QStringLiteral("Artiklil puudub kulukonto: ") + row.ITEMID.toString(), i);
            if (!stock.found)
                return fail(QStringLiteral("Artiklil puudub laokonto: ") + row.ITEMID.toString(), i);
        }
        if (costed) {
            if (auto f = checkDimensions(cost, row, i))
                return f;
            if (auto f = checkDimensions(stock, row, i))
                return f;
        }
    }

    for (const TaxRow &t : doc.taxRows) {
        if (!t.isLive())
            continue;
        const AccountFlags account = accountFlags(db, t.ACCOUNT);
        if (auto f = chartReadFailure(account))
            return f;
        if (!account.found)
            return fail(QStringLiteral("Maksurea konto peab olema täidetud"));
        if (account.department)
            return fail(QStringLiteral("Maksurea kontol ei saa olla osakonda ") + account.code);
        if (account.project)
            return fail(QStringLiteral("Maksurea kontol ei saa olla projekti: ") + account.code);
    }
    // The total is one entry line and the stored TOTALSUM.
    if (!withinAmountLimit(docCalc::totalCents(doc)))
        return fail(kTotalTooLarge);
    return std::nullopt;
}

std::optional<ValidationFailure> unreadableHeaderField(const TradeDocument &doc)
{
    // In the order of the form, each with its label; the texts (number,
    // reference, info) always read.
    const DocHeader &h = doc.header;
    const struct {
        const SqlId &column;
        const QVariant &value;
        const char *label;
    } fields[] = {
        {col::ENTRYNO, h.ENTRYNO, "Kande nr"},
        {col::DOCDATE, h.DOCDATE, "Dok kp"},
        {col::TRDATE, h.TRDATE, "Kande kp"},
        {col::ACCOUNT, h.ACCOUNT, "Konto"},
        {col::CLIENTID, h.CLIENTID, "Klient"},
        {col::DUEDATE, h.DUEDATE, "Tähtaeg"},
        {col::DEPARTMENTID, h.DEPARTMENTID, "Osakond"},
        {col::PROJECTID, h.PROJECTID, "Projekt"},
    };
    for (const auto &f : fields)
        if (IsError(f.value))
            return ValidationFailure{QString::fromUtf8(f.label) + QStringLiteral(": ") + ErrorText(f.value), -1,
                                     f.column.toString()};
    return std::nullopt;
}
