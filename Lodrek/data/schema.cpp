/*
 * Holds the company database schema as constant tables and turns it into lookups, name lists and
 * SQL text. Each table has an array of column definitions, kTables joins those arrays to their
 * table names, and the functions in namespace schema walk kTables, so the order of the arrays
 * decides the order of what they return. The list of declared names is a second array kept by hand
 * beside it. Nothing here changes after start-up or opens a database, so the functions can be
 * called in any order.
 */
#include "data/schema.h"

namespace {

using enum ColumnType;
using enum IndexKind;

const ColumnDef kVersion[] = {
    {col::ID, Integer, None},
    {col::DB, Text, None},
};
// ROWNO is text, so its index sorts "10" before "9".
const ColumnDef kAcctype[] = {
    {col::ID, Integer, None},  {col::ROWNO, Text, Plain},  {col::NAME, Text, None},
    {col::REPORT, Text, None}, {col::ROWTYPE, Text, None}, {col::SIGN, Text, None},
};
// ACCOUNT is unique in this table alone; DOCHEADER, ENTRIES and ACCOUNTINITDATA index the same
// name with repeats allowed, since many of their rows can carry one account.
const ColumnDef kAccounts[] = {
    {col::ID, Integer, None},        {col::ACCOUNT, Text, Unique},
    {col::NAME, Text, None},         {col::DC, Text, None},
    {col::ROWTYPE, Text, None},      {col::BALANCEROW, Text, None},
    {col::PROFITROW, Text, None},    {col::CASHFLOWD, Text, None},
    {col::CASHFLOWC, Text, None},    {col::DEPARTMENTCHECK, Text, None},
    {col::PROJECTCHECK, Text, None}, {col::CLIENTCHECK, Text, None},
};
const ColumnDef kClient[] = {
    {col::ID, Integer, None},     {col::CLIENTID, Text, Unique}, {col::NAME, Text, None},        {col::REGNO, Text, None},
    {col::ACCOUNTNO, Text, None}, {col::BANK, Text, None},       {col::VATNO, Text, None},       {col::REFNO, Text, None},
    {col::PAYTERM, Text, None},   {col::COUNTRY, Text, None},    {col::COUNTRYCODE, Text, None}, {col::ZIP, Text, None},
    {col::REGION, Text, None},    {col::CITY, Text, None},       {col::ADDRESS, Text, None},     {col::EMAIL, Text, None},
    {col::PHONE, Text, None},     {col::FAX, Text, None},
};
const ColumnDef kDepartment[] = {
    {col::ID, Integer, None},
    {col::DEPARTMENTID, Text, Unique},
    {col::NAME, Text, None},
};
const ColumnDef kProject[] = {
    {col::ID, Integer, None},
    {col::PROJECTID, Text, Unique},
    {col::NAME, Text, None},
};
// The date columns are text, so comparing or sorting them in SQL goes by characters and follows
// the calendar only if the stored form does.
const ColumnDef kDocheader[] = {
    {col::ID, Integer, None},    {col::DOCTYPE, Text, Plain}, {col::ENTRYNO, Integer, None},   {col::DOCNO, Text, None},
    {col::DOCDATE, Text, Plain}, {col::TRDATE, Text, Plain},  {col::DUEDATE, Text, None},      {col::CLIENTID, Text, Plain},
    {col::REFNO, Text, None},    {col::ACCOUNT, Text, Plain}, {col::DEPARTMENTID, Text, None}, {col::PROJECTID, Text, None},
    {col::TOTALSUM, Real, None}, {col::PAYSUM, Real, None},   {col::PAYMENTSTATE, Text, None}, {col::INFO, Text, None},
    {col::APAYSUM, Real, None},
};
// DOCID and IDOCID are both integers with a plain index, so rows can be looked up quickly by
// either; neither is declared as a foreign key.
const ColumnDef kDocrow[] = {
    {col::ID, Integer, None},        {col::DOCID, Integer, Plain}, {col::ROWTYPE, Text, None},  {col::IDOCID, Integer, Plain},
    {col::IDOCNO, Text, None},       {col::ITEMID, Text, Plain},   {col::TAXID, Text, None},    {col::DESCRIPTION, Text, None},
    {col::AMOUNT, Real, None},       {col::PRICE, Real, None},     {col::DISCOUNT, Real, None}, {col::SUM, Real, None},
    {col::COST, Real, None},         {col::ACCOUNT, Text, None},   {col::CACCOUNT, Text, None}, {col::SACCOUNT, Text, None},
    {col::DEPARTMENTID, Text, None}, {col::PROJECTID, Text, None},
};
// The index on TAXID is plain, so the database takes two rows with the same TAXID; the unique
// index of ACCOUNTS, CLIENT, DEPARTMENT and PROJECT would refuse the second.
const ColumnDef kTax[] = {
    {col::ID, Integer, None}, {col::TAXID, Text, Plain},    {col::NAME, Text, None},
    {col::RATE, Real, None},  {col::ACCOUNTIN, Text, None}, {col::ACCOUNTOUT, Text, None},
};
const ColumnDef kItems[] = {
    {col::ID, Integer, None},   {col::ITEMID, Text, Plain},  {col::NAME, Text, None},     {col::ITEMTYPE, Text, None},
    {col::TAXID, Text, None},   {col::PRICE, Real, None},    {col::AMOUNT, Real, None},   {col::SUM, Real, None},
    {col::ACCOUNT, Text, None}, {col::CACCOUNT, Text, None}, {col::SACCOUNT, Text, None},
};
const ColumnDef kIteminitlist[] = {
    {col::ID, Integer, None},
    {col::DOCDATE, Text, Plain},
};
const ColumnDef kIteminitdata[] = {
    {col::ID, Integer, None},        {col::DOCID, Integer, Plain}, {col::ITEMID, Text, Plain},
    {col::DEPARTMENTID, Text, None}, {col::AMOUNT, Real, None},    {col::SUM, Real, None},
};
// Six columns are indexed here, more than in any other table, and each adds one statement to
// creationStatements().
const ColumnDef kEntries[] = {
    {col::ID, Integer, None},      {col::DOCID, Integer, Plain}, {col::ENTRYNO, Integer, None}, {col::DOCTYPE, Text, None},
    {col::DOCNO, Text, None},      {col::IDOCNO, Text, None},    {col::TRDATE, Text, Plain},    {col::ACCOUNT, Text, Plain},
    {col::DSUM, Real, None},       {col::CSUM, Real, None},      {col::CLIENTID, Text, Plain},  {col::DEPARTMENTID, Text, Plain},
    {col::PROJECTID, Text, Plain},
};
const ColumnDef kAccountinitlist[] = {
    {col::ID, Integer, None},
    {col::DOCDATE, Text, Plain},
};
const ColumnDef kAccountinitdata[] = {
    {col::ID, Integer, None}, {col::DOCID, Integer, Plain}, {col::ACCOUNT, Text, Plain},     {col::DSUM, Real, None},
    {col::CSUM, Real, None},  {col::CLIENTID, Text, None},  {col::DEPARTMENTID, Text, None}, {col::PROJECTID, Text, None},
};
const ColumnDef kFixassets[] = {
    {col::ID, Integer, None},        {col::ITEMID, Text, Plain},      {col::ITEMTYPE, Text, None},
    {col::NAME, Text, None},         {col::PDATE, Text, None},        {col::PRICE, Real, None},
    {col::RATE, Real, None},         {col::DEPARTMENTID, Text, None}, {col::PROJECTID, Text, None},
    {col::ACCOUNT, Text, None},      {col::DACCOUNT, Text, None},     {col::CACCOUNT, Text, None},
    {col::WRITEOFFDATE, Text, None}, {col::LASTCALCDATE, Text, None}, {col::DEPREC, Real, None},
};
const ColumnDef kFixassetstype[] = {
    {col::ID, Integer, None},   {col::ITEMTYPE, Text, Plain}, {col::NAME, Text, None},     {col::RATE, Real, None},
    {col::ACCOUNT, Text, None}, {col::DACCOUNT, Text, None},  {col::CACCOUNT, Text, None},
};
const ColumnDef kOrganisation[] = {
    {col::ID, Integer, None}, {col::NAME, Text, None},    {col::REGNO, Text, None},   {col::VAT, Text, None},
    {col::VATNO, Text, None}, {col::PAYTERM, Text, None}, {col::COUNTRY, Text, None}, {col::COUNTRYCODE, Text, None},
    {col::ZIP, Text, None},   {col::REGION, Text, None},  {col::CITY, Text, None},    {col::ADDRESS, Text, None},
    {col::EMAIL, Text, None}, {col::PHONE, Text, None},   {col::FAX, Text, None},     {col::MONEY, Text, None},
};
const ColumnDef kBankaccounts[] = {
    {col::ID, Integer, None}, {col::NAME, Text, None},    {col::ACCOUNTNO, Text, None},
    {col::BANK, Text, None},  {col::ACCOUNT, Text, None},
};
const ColumnDef kSettings[] = {
    {col::ID, Integer, None},          {col::ENTRYNO, Integer, None}, {col::AUTOADDNO, Text, None},
    {col::AUTONOSTART, Integer, None}, {col::LASTDATE, Text, None},
};
// PARAMS is the only Blob column of the schema.
const ColumnDef kParamslocal[] = {
    {col::ID, Integer, None},
    {col::PARAMS, Blob, None},
};

// Each entry views one of the arrays above without copying it, so a column added there reaches
// every function below. An array that is not listed here is unknown to all of them. The order also
// fixes the order of the creation statements and of identifiersInFirstOccurrence().
const TableDef kTables[] = {
    {col::VERSION, kVersion},
    {col::ACCTYPE, kAcctype},
    {col::ACCOUNTS, kAccounts},
    {col::CLIENT, kClient},
    {col::DEPARTMENT, kDepartment},
    {col::PROJECT, kProject},
    {col::DOCHEADER, kDocheader},
    {col::DOCROW, kDocrow},
    {col::TAX, kTax},
    {col::ITEMS, kItems},
    {col::ITEMINITLIST, kIteminitlist},
    {col::ITEMINITDATA, kIteminitdata},
    {col::ENTRIES, kEntries},
    {col::ACCOUNTINITLIST, kAccountinitlist},
    {col::ACCOUNTINITDATA, kAccountinitdata},
    {col::FIXASSETS, kFixassets},
    {col::FIXASSETSTYPE, kFixassetstype},
    {col::ORGANISATION, kOrganisation},
    {col::BANKACCOUNTS, kBankaccounts},
    {col::SETTINGS, kSettings},
    {col::PARAMSLOCAL, kParamslocal},
};

// Same names in the same order as in namespace col, which is also the order in which kTables first
// meets them. It is filled by hand, so a new name needs its line in col, its place in a table and
// its line here, all at the matching position.
const SqlId kDeclared[] = {
    col::VERSION,
    col::ID,
    col::DB,
    col::ACCTYPE,
    col::ROWNO,
    col::NAME,
    col::REPORT,
    col::ROWTYPE,
    col::SIGN,
    col::ACCOUNTS,
    col::ACCOUNT,
    col::DC,
    col::BALANCEROW,
    col::PROFITROW,
    col::CASHFLOWD,
    col::CASHFLOWC,
    col::DEPARTMENTCHECK,
    col::PROJECTCHECK,
    col::CLIENTCHECK,
    col::CLIENT,
    col::CLIENTID,
    col::REGNO,
    col::ACCOUNTNO,
    col::BANK,
    col::VATNO,
    col::REFNO,
    col::PAYTERM,
    col::COUNTRY,
    col::COUNTRYCODE,
    col::ZIP,
    col::REGION,
    col::CITY,
    col::ADDRESS,
    col::EMAIL,
    col::PHONE,
    col::FAX,
    col::DEPARTMENT,
    col::DEPARTMENTID,
    col::PROJECT,
    col::PROJECTID,
    col::DOCHEADER,
    col::DOCTYPE,
    col::ENTRYNO,
    col::DOCNO,
    col::DOCDATE,
    col::TRDATE,
    col::DUEDATE,
    col::TOTALSUM,
    col::PAYSUM,
    col::PAYMENTSTATE,
    col::INFO,
    col::APAYSUM,
    col::DOCROW,
    col::DOCID,
    col::IDOCID,
    col::IDOCNO,
    col::ITEMID,
    col::TAXID,
    col::DESCRIPTION,
    col::AMOUNT,
    col::PRICE,
    col::DISCOUNT,
    col::SUM,
    col::COST,
    col::CACCOUNT,
    col::SACCOUNT,
    col::TAX,
    col::RATE,
    col::ACCOUNTIN,
    col::ACCOUNTOUT,
    col::ITEMS,
    col::ITEMTYPE,
    col::ITEMINITLIST,
    col::ITEMINITDATA,
    col::ENTRIES,
    col::DSUM,
    col::CSUM,
    col::ACCOUNTINITLIST,
    col::ACCOUNTINITDATA,
    col::FIXASSETS,
    col::PDATE,
    col::DACCOUNT,
    col::WRITEOFFDATE,
    col::LASTCALCDATE,
    col::DEPREC,
    col::FIXASSETSTYPE,
    col::ORGANISATION,
    col::VAT,
    col::MONEY,
    col::BANKACCOUNTS,
    col::SETTINGS,
    col::AUTOADDNO,
    col::AUTONOSTART,
    col::LASTDATE,
    col::PARAMSLOCAL,
    col::PARAMS,
};

} // namespace

namespace schema {

// The span views static storage, so callers may keep it, and pointers into it, for the whole run.
std::span<const TableDef> tables() { return kTables; }

// Compares without regard to case, so "docheader" finds DOCHEADER. The result points into kTables
// and must not be deleted; an unknown or empty name gives nullptr, which the caller has to test.
const TableDef *findTable(QStringView name)
{
    for (const TableDef &t : kTables)
        if (name.compare(t.name.view(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Walks the tables and keeps a name only the first time it is met. The result begins VERSION, ID,
// DB, ACCTYPE, ROWNO: the ID of ACCTYPE is skipped because VERSION already brought it.
QList<SqlId> identifiersInFirstOccurrence()
{
    QList<SqlId> out;
    // Searching the list for each name keeps the order of arrival, which a sorted or hashed set
    // would lose.
    auto add = [&out](const SqlId &id) {
        if (!out.contains(id))
            out.append(id);
    };
    for (const TableDef &t : kTables) {
        // The table's own name goes in ahead of its columns; the order of the result depends on
        // it.
        add(t.name);
        for (const ColumnDef &c : t.columns)
            add(c.name);
    }
    return out;
}

std::span<const SqlId> declaredIdentifiers() { return kDeclared; }

QString typeName(ColumnType type)
{
    // No default case, so a compiler can warn when a new ColumnType has no name here.
    switch (type) {
    case ColumnType::Integer:
        return QStringLiteral("integer");
    case ColumnType::Text:
        return QStringLiteral("text");
    case ColumnType::Real:
        return QStringLiteral("real");
    case ColumnType::Blob:
        return QStringLiteral("blob");
    }
    // Reached only by a value outside the enumerators; the empty text would leave a column without
    // a type in creationStatements().
    return {};
}

// Gives one statement per list entry: 21 tables, then 29 indexes, 50 in all. Columns get a name, a
// type and, for ID, the primary key; no "not null", default or foreign key is written, so the
// schema itself does not enforce these.
QStringList creationStatements()
{
    QStringList out;
    for (const TableDef &t : kTables) {
        QStringList cols;
        for (const ColumnDef &c : t.columns) {
            QString def = c.name.toString() + u' ' + typeName(c.type);
            // The key is chosen by name, not by a flag in ColumnDef, so a column called ID becomes
            // the primary key in whichever table it stands. DEPARTMENT gives "ID integer primary
            // key, DEPARTMENTID text, NAME text".
            if (c.name == col::ID)
                def += QStringLiteral(" primary key");
            cols << def;
        }
        // Both texts go in by one arg() call, so a percent sign in the first could not be taken
        // for a place marker of the second.
        out << QStringLiteral("create table %1 (%2);").arg(t.name.toString(), cols.join(QStringLiteral(", ")));
    }
    // A second pass, so that every table exists before an index names it when the statements are
    // run in order.
    for (const TableDef &t : kTables) {
        for (const ColumnDef &c : t.columns) {
            // ID columns are marked None as well: their primary key already gives them an index.
            if (c.index == IndexKind::None)
                continue;
            QString tmpl = c.index == IndexKind::Unique ? QStringLiteral("create unique index IDX_@x on @t(@c);")
                                                        : QStringLiteral("create index IDX_@x on @t(@c);");
            // The index name joins table and column because one column name is indexed in several
            // tables: DOCDATE gives IDX_DOCHEADER$DOCDATE, IDX_ITEMINITLIST$DOCDATE and
            // IDX_ACCOUNTINITLIST$DOCDATE. With the column alone these would clash.
            tmpl.replace(QStringLiteral("@x"), t.name.toString() + u'$' + c.name.toString());
            tmpl.replace(QStringLiteral("@t"), t.name.toString());
            tmpl.replace(QStringLiteral("@c"), c.name.toString());
            // For CLIENTID of CLIENT this is "create unique index IDX_CLIENT$CLIENTID on
            // CLIENT(CLIENTID);".
            out << tmpl;
        }
    }
    return out;
}

} // namespace schema
