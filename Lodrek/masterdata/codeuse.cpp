/*
 * Tells whether an account, item or client code is still named elsewhere in the books, and words
 * the refusal for a deletion or a renaming. Each kind of code has a list of the tables and columns
 * that may name it, and codeInUse queries them one by one until a row turns up or a read fails.
 * storedCode fetches the code a row holds in the database, so that the question can be put for the
 * stored code instead of for text under edit. Nothing is written or kept between calls.
 */
#include "masterdata/codeuse.h"

#include "data/schema.h"
#include "data/sql.h"

#include <initializer_list>
#include <utility>

namespace {

struct Use {
    const SqlId &table;
    // The list does not own its elements. Their backing array lives as long as the Use because the
    // tables below are aggregate-initialised at namespace scope; a constructor taking the list
    // would end that.
    std::initializer_list<std::reference_wrapper<const SqlId>> columns;
};

// Where each kind of code is named.
const Use kAccountUses[] = {
    {col::ENTRIES, {col::ACCOUNT}},
    {col::DOCHEADER, {col::ACCOUNT}},
    {col::DOCROW, {col::ACCOUNT, col::CACCOUNT, col::SACCOUNT}},
    {col::ACCOUNTINITDATA, {col::ACCOUNT}},
    {col::ITEMS, {col::ACCOUNT, col::CACCOUNT, col::SACCOUNT}},
    {col::TAX, {col::ACCOUNTIN, col::ACCOUNTOUT}},
    {col::FIXASSETS, {col::ACCOUNT, col::DACCOUNT, col::CACCOUNT}},
    {col::FIXASSETSTYPE, {col::ACCOUNT, col::DACCOUNT, col::CACCOUNT}},
    {col::BANKACCOUNTS, {col::ACCOUNT}},
};
const Use kItemUses[] = {
    {col::DOCROW, {col::ITEMID}},
    {col::ITEMINITDATA, {col::ITEMID}},
};
const Use kClientUses[] = {
    {col::DOCHEADER, {col::CLIENTID}},
    {col::ENTRIES, {col::CLIENTID}},
    {col::ACCOUNTINITDATA, {col::CLIENTID}},
};

// A use names the code as stored, found through each column's index.
template <std::size_t N>
CodeUse findUse(const QSqlDatabase &db, const Use (&uses)[N], const QString &code)
{
    CodeUse out;
    for (const Use &u : uses) {
        sql::Expr cond;
        // The columns of one table are joined by OR: for an account in DOCROW the condition is
        // ACCOUNT = code or CACCOUNT = code or SACCOUNT = code.
        for (const SqlId &c : u.columns)
            cond = cond || sql::Expr(c) == QVariant(code);
        sql::Query q(db);
        const sql::FirstRow use = q.firstRow(sql::Select({col::ID}).from(u.table).where(cond).limit(1));
        // A failed read ends the search with used still false, so a caller has to look at error
        // before it takes false to mean unused.
        if (use.failed()) {
            out.error = q.error();
            return out;
        }
        if (use.hasRow()) {
            out.used = true;
            return out;
        }
    }
    return out;
}

std::pair<const SqlId &, const SqlId &> tableOf(UsedCode kind)
{
    switch (kind) {
    case UsedCode::Item:
        return {col::ITEMS, col::ITEMID};
    case UsedCode::Client:
        return {col::CLIENT, col::CLIENTID};
    case UsedCode::Account:
        break;
    }
    return {col::ACCOUNTS, col::ACCOUNT};
}

} // namespace

CodeUse codeInUse(const QSqlDatabase &db, UsedCode kind, const QString &code)
{
    // An empty code counts as unused without a query; otherwise rows whose column is blank could
    // pass for uses of it.
    if (code.isEmpty())
        return {};
    switch (kind) {
    case UsedCode::Item:
        return findUse(db, kItemUses, code);
    case UsedCode::Client:
        return findUse(db, kClientUses, code);
    case UsedCode::Account:
        break;
    }
    return findUse(db, kAccountUses, code);
}

// The pair is a temporary, but it holds references to the schema's own objects, so the reference
// returned outlives it.
const SqlId &codeColumn(UsedCode kind) { return tableOf(kind).second; }

std::optional<QString> storedCode(const QSqlDatabase &db, UsedCode kind, const QVariant &id, QString *error)
{
    const auto [table, column] = tableOf(kind);
    sql::Query q(db);
    const sql::FirstRow stored = q.scalar(sql::Select({column}).from(table).where(sql::Expr(col::ID) == id));
    if (stored.failed()) {
        if (error)
            *error = q.error();
        return std::nullopt;
    }
    // An empty string is an answer, unlike nullopt: handed to codeInUse, it comes back as unused.
    if (!stored.hasRow())
        return QString(); // gone already: nothing uses it through this row
    return stored.value().toString();
}

namespace {

// "Kontot on kasutatud, " and the item's and client's like it.
QString usedText(UsedCode kind)
{
    switch (kind) {
    case UsedCode::Item:
        return QStringLiteral("Artiklit on kasutatud, ");
    case UsedCode::Client:
        return QStringLiteral("Klienti on kasutatud, ");
    case UsedCode::Account:
        break;
    }
    return QStringLiteral("Kontot on kasutatud, ");
}

} // namespace

QString codeInUseMessage(UsedCode kind, const QString &code)
{
    return usedText(kind) + QStringLiteral("ei saa kustutada: ") + code;
}

QString codeChangeMessage(UsedCode kind, const QString &code)
{
    return usedText(kind) + QStringLiteral("koodi ei saa muuta: ") + code;
}
