/*
 * Declares the names of the company schema and the types that describe its tables, for code that
 * builds SQL or checks names against the schema. The names are constants in col; a TableDef ties
 * one to a run of ColumnDefs, each of which refers to a name and adds its type and index. The
 * functions in namespace schema hand out these descriptions, or text made from them, and change
 * nothing.
 */
#pragma once

#include "data/sqlid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <span>

// Every table and column name of the company schema, one identifier each.
// Tables and columns share the namespace: a column name that several tables
// have (ID, NAME, ACCOUNT ...) is one identifier serving them all.
namespace col {
// The constants are inline, so every source file that includes this header shares one object for
// each name. They stand in order of first use: a table's name, then those of its columns that no
// earlier table has.
inline constexpr SqlId VERSION{"VERSION"};
// creationStatements() makes the column of this name the primary key; every table has one, as its
// first column.
inline constexpr SqlId ID{"ID"};
inline constexpr SqlId DB{"DB"};
inline constexpr SqlId ACCTYPE{"ACCTYPE"};
inline constexpr SqlId ROWNO{"ROWNO"};
inline constexpr SqlId NAME{"NAME"};
inline constexpr SqlId REPORT{"REPORT"};
inline constexpr SqlId ROWTYPE{"ROWTYPE"};
inline constexpr SqlId SIGN{"SIGN"};
inline constexpr SqlId ACCOUNTS{"ACCOUNTS"};
// Differs by one letter from ACCOUNTS, the table; this one is the column.
inline constexpr SqlId ACCOUNT{"ACCOUNT"};
inline constexpr SqlId DC{"DC"};
inline constexpr SqlId BALANCEROW{"BALANCEROW"};
inline constexpr SqlId PROFITROW{"PROFITROW"};
inline constexpr SqlId CASHFLOWD{"CASHFLOWD"};
inline constexpr SqlId CASHFLOWC{"CASHFLOWC"};
inline constexpr SqlId DEPARTMENTCHECK{"DEPARTMENTCHECK"};
inline constexpr SqlId PROJECTCHECK{"PROJECTCHECK"};
inline constexpr SqlId CLIENTCHECK{"CLIENTCHECK"};
inline constexpr SqlId CLIENT{"CLIENT"};
inline constexpr SqlId CLIENTID{"CLIENTID"};
inline constexpr SqlId REGNO{"REGNO"};
inline constexpr SqlId ACCOUNTNO{"ACCOUNTNO"};
inline constexpr SqlId BANK{"BANK"};
inline constexpr SqlId VATNO{"VATNO"};
inline constexpr SqlId REFNO{"REFNO"};
inline constexpr SqlId PAYTERM{"PAYTERM"};
inline constexpr SqlId COUNTRY{"COUNTRY"};
inline constexpr SqlId COUNTRYCODE{"COUNTRYCODE"};
inline constexpr SqlId ZIP{"ZIP"};
inline constexpr SqlId REGION{"REGION"};
inline constexpr SqlId CITY{"CITY"};
inline constexpr SqlId ADDRESS{"ADDRESS"};
inline constexpr SqlId EMAIL{"EMAIL"};
inline constexpr SqlId PHONE{"PHONE"};
inline constexpr SqlId FAX{"FAX"};
inline constexpr SqlId DEPARTMENT{"DEPARTMENT"};
inline constexpr SqlId DEPARTMENTID{"DEPARTMENTID"};
inline constexpr SqlId PROJECT{"PROJECT"};
inline constexpr SqlId PROJECTID{"PROJECTID"};
inline constexpr SqlId DOCHEADER{"DOCHEADER"};
inline constexpr SqlId DOCTYPE{"DOCTYPE"};
inline constexpr SqlId ENTRYNO{"ENTRYNO"};
inline constexpr SqlId DOCNO{"DOCNO"};
inline constexpr SqlId DOCDATE{"DOCDATE"};
inline constexpr SqlId TRDATE{"TRDATE"};
inline constexpr SqlId DUEDATE{"DUEDATE"};
inline constexpr SqlId TOTALSUM{"TOTALSUM"};
inline constexpr SqlId PAYSUM{"PAYSUM"};
inline constexpr SqlId PAYMENTSTATE{"PAYMENTSTATE"};
inline constexpr SqlId INFO{"INFO"};
inline constexpr SqlId APAYSUM{"APAYSUM"};
inline constexpr SqlId DOCROW{"DOCROW"};
inline constexpr SqlId DOCID{"DOCID"};
inline constexpr SqlId IDOCID{"IDOCID"};
inline constexpr SqlId IDOCNO{"IDOCNO"};
inline constexpr SqlId ITEMID{"ITEMID"};
inline constexpr SqlId TAXID{"TAXID"};
inline constexpr SqlId DESCRIPTION{"DESCRIPTION"};
inline constexpr SqlId AMOUNT{"AMOUNT"};
inline constexpr SqlId PRICE{"PRICE"};
inline constexpr SqlId DISCOUNT{"DISCOUNT"};
inline constexpr SqlId SUM{"SUM"};
inline constexpr SqlId COST{"COST"};
inline constexpr SqlId CACCOUNT{"CACCOUNT"};
inline constexpr SqlId SACCOUNT{"SACCOUNT"};
// The table; its key text is in the column TAXID, declared earlier because DOCROW uses it first.
inline constexpr SqlId TAX{"TAX"};
inline constexpr SqlId RATE{"RATE"};
inline constexpr SqlId ACCOUNTIN{"ACCOUNTIN"};
inline constexpr SqlId ACCOUNTOUT{"ACCOUNTOUT"};
inline constexpr SqlId ITEMS{"ITEMS"};
inline constexpr SqlId ITEMTYPE{"ITEMTYPE"};
inline constexpr SqlId ITEMINITLIST{"ITEMINITLIST"};
inline constexpr SqlId ITEMINITDATA{"ITEMINITDATA"};
inline constexpr SqlId ENTRIES{"ENTRIES"};
inline constexpr SqlId DSUM{"DSUM"};
inline constexpr SqlId CSUM{"CSUM"};
inline constexpr SqlId ACCOUNTINITLIST{"ACCOUNTINITLIST"};
inline constexpr SqlId ACCOUNTINITDATA{"ACCOUNTINITDATA"};
inline constexpr SqlId FIXASSETS{"FIXASSETS"};
inline constexpr SqlId PDATE{"PDATE"};
inline constexpr SqlId DACCOUNT{"DACCOUNT"};
inline constexpr SqlId WRITEOFFDATE{"WRITEOFFDATE"};
inline constexpr SqlId LASTCALCDATE{"LASTCALCDATE"};
inline constexpr SqlId DEPREC{"DEPREC"};
inline constexpr SqlId FIXASSETSTYPE{"FIXASSETSTYPE"};
inline constexpr SqlId ORGANISATION{"ORGANISATION"};
inline constexpr SqlId VAT{"VAT"};
inline constexpr SqlId MONEY{"MONEY"};
inline constexpr SqlId BANKACCOUNTS{"BANKACCOUNTS"};
inline constexpr SqlId SETTINGS{"SETTINGS"};
inline constexpr SqlId AUTOADDNO{"AUTOADDNO"};
inline constexpr SqlId AUTONOSTART{"AUTONOSTART"};
inline constexpr SqlId LASTDATE{"LASTDATE"};
inline constexpr SqlId PARAMSLOCAL{"PARAMSLOCAL"};
inline constexpr SqlId PARAMS{"PARAMS"};
} // namespace col

// A new enumerator also needs its SQL word in typeName(), which otherwise returns an empty text
// for it.
enum class ColumnType { Integer, Text, Real, Blob };
// None writes no index statement, Plain allows repeated values and Unique makes the database
// refuse them.
enum class IndexKind { None, Plain, Unique };

// The reference member means a ColumnDef cannot be assigned to or made without a name.
struct ColumnDef {
    // Refers to the constant and holds no copy, so it must be bound to an object that outlives the
    // definition, as those in col do.
    const SqlId &name;
    ColumnType type;
    // Covers this column alone; an index over several columns cannot be expressed here.
    IndexKind index;
};

struct TableDef {
    const SqlId &name;
    // A view that owns nothing: the array behind it has to live as long as the TableDef.
    std::span<const ColumnDef> columns;
};

namespace schema {

// The 21 tables in schema order, each with its columns in file order.
std::span<const TableDef> tables();
// The table of that name in any letter case, or nullptr when the schema has none; the pointer
// stays valid for the whole run.
const TableDef *findTable(QStringView name);

// The identifiers in the order their names first occur in the schema.
QList<SqlId> identifiersInFirstOccurrence();
// The identifiers as declared above, in declaration order.
std::span<const SqlId> declaredIdentifiers();

// The lower-case SQL word for a column type, such as "integer" or "blob", as written into the
// "create table" statements.
QString typeName(ColumnType type);
// "create table" for every table, then the index statements; never run on a
// company file by the program itself, only by the template builder and tests.
QStringList creationStatements();

} // namespace schema
