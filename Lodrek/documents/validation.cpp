#include "documents/validation.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/storecheck.h"
#include "core/convert.h"

namespace {

std::optional<store::Refusal> fail(const QString &message, int row = -1) { return store::Refusal{message, row, QString()}; }

// A header rule's refusal: the editor puts the focus on the field to correct.
std::optional<store::Refusal> failAt(const QString &message, const SqlId &column)
{
    return store::Refusal{message, -1, column.toString()};
}

} // namespace

AccountFlags accountFlags(const QSqlDatabase &db, const QVariant &code)
{
    AccountFlags f;
    if (hasNoValue(code))
        return f;
    sql::Query q(db);
    const sql::FirstRow row = q.firstRow(sql::Select({col::ACCOUNT, col::DEPARTMENTCHECK, col::PROJECTCHECK})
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
    f.department = q.value(1).toString() == QLatin1String("1");
    f.project = q.value(2).toString() == QLatin1String("1");
    return f;
}

std::optional<store::Refusal> chartReadFailure(const AccountFlags &flags, int row)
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

// A header field whose code is not in the field's list, or an entry number
// that does not read: the field would hold its error, named with its label
// as unreadableHeaderField names it. A header account that is not in the
// chart at all is rule 3's.
std::optional<store::Refusal> unlistedHeaderField(const DocHeader &h, const DocHeader &stored, const AccountFlags &account,
                                                  store::EditorCodes &codes)
{
    const auto named = [](const char *label, const SqlId &column, const QString &error) {
        return failAt(QString::fromUtf8(label) + QStringLiteral(": ") + error, column);
    };
    const QVariant entryNo = store::asTyped(store::entryNoField(), h.ENTRYNO);
    if (IsError(entryNo))
        return named("Kande nr", col::ENTRYNO, ErrorText(entryNo));
    const struct {
        const SqlId &column;
        LookupKind kind;
        const QVariant &value;
        const QVariant &stored;
        const char *label;
    } fields[] = {
        {col::ACCOUNT, LookupKind::Accounts, h.ACCOUNT, stored.ACCOUNT, "Konto"},
        {col::CLIENTID, LookupKind::Clients, h.CLIENTID, stored.CLIENTID, "Klient"},
        {col::DEPARTMENTID, LookupKind::Departments, h.DEPARTMENTID, stored.DEPARTMENTID, "Osakond"},
        {col::PROJECTID, LookupKind::Projects, h.PROJECTID, stored.PROJECTID, "Projekt"},
    };
    for (const auto &f : fields) {
        const std::optional<bool> taken = codes.takes(f.kind, f.value, f.stored);
        if (!taken)
            return fail(codes.error());
        if (!*taken && (f.kind != LookupKind::Accounts || account.found))
            return named(f.label, f.column, kComboError);
    }
    return std::nullopt;
}

// A row's cells as the row's editors take them: codes of their lists (or as
// the stored row held them), numbers that read and stay within the amount
// limit; a sum past the limit is the row's own refusal.
std::optional<store::Refusal> rowCellRefusal(const DocRow &row, const DocRow &stored, int index, store::EditorCodes &codes)
{
    const QString refused = store::codeCellRefusal(codes, row, stored,
                                                   {{LookupKind::Items, &DocRow::ITEMID},
                                                    {LookupKind::Taxes, &DocRow::TAXID},
                                                    {LookupKind::Accounts, &DocRow::ACCOUNT},
                                                    {LookupKind::Departments, &DocRow::DEPARTMENTID},
                                                    {LookupKind::Projects, &DocRow::PROJECTID}});
    if (!refused.isEmpty())
        return fail(refused, index);
    if (const QString number = store::amountRefusal({&row.AMOUNT, &row.PRICE, &row.DISCOUNT}); !number.isEmpty())
        return fail(number, index);
    // The sum is no field: a number past the limit is what the quantity and
    // the price make of it.
    if (IsError(store::asTyped(store::amountField(), row.SUM)))
        return fail(IsNumber(row.SUM) ? QStringLiteral("Rea summa on liiga suur") : store::amountRefusal({&row.SUM}), index);
    return std::nullopt;
}

} // namespace

std::optional<store::Refusal> validateDocument(const TradeDocument &doc, const TradeDocument &stored, const QSqlDatabase &db)
{
    // A field that does not read is named first: every later rule would
    // see it as empty and blame another field.
    if (auto f = unreadableHeaderField(doc))
        return f;
    // What the stored document held: a code the editor loaded stays in its
    // field as it was.
    const store::StoredRows<DocRow> storedRows(stored.rows, [](const DocRow &r) { return r.id; });
    store::EditorCodes codes(db);
    const DocHeader &h = doc.header;
    // An account that is not in the chart would post to nowhere: it counts
    // as no account at all.
    const AccountFlags header = accountFlags(db, h.ACCOUNT);
    if (auto f = chartReadFailure(header))
        return f;
    if (auto f = unlistedHeaderField(h, stored.header, header, codes))
        return f;
    if (hasNoValue(h.TRDATE))
        return failAt(QStringLiteral("Kande kuupäev peab olema täidetud"), col::TRDATE);
    if (hasNoValue(h.CLIENTID))
        return failAt(QStringLiteral("Klient peab olema täidetud"), col::CLIENTID);
    if (!header.found)
        return failAt(QStringLiteral("Päise konto peab olema täidetud"), col::ACCOUNT);
    if (header.department && hasNoValue(h.DEPARTMENTID))
        return failAt(QStringLiteral("Päise kontol peab olema Osakond: ") + header.code, col::DEPARTMENTID);
    if (header.project && hasNoValue(h.PROJECTID))
        return failAt(QStringLiteral("Päise kontol peab olema Projekt: ") + header.code, col::PROJECTID);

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
        if (auto f = rowCellRefusal(row, storedRows.of(row.id), i, codes))
            return f;
        if (auto f = dimensionRefusal(account, row, i))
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
            if (auto f = dimensionRefusal(cost, row, i))
                return f;
            if (auto f = dimensionRefusal(stock, row, i))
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

std::optional<store::Refusal> unreadableHeaderField(const TradeDocument &doc)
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
            return failAt(QString::fromUtf8(f.label) + QStringLiteral(": ") + ErrorText(f.value), f.column);
    return std::nullopt;
}
