#pragma once

#include "data/sqlid.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The validation rules of the master-data lists, apart from any widget: each
// takes the connection and the open row's values and says whether the row may
// be written. The rules of one list run in a fixed order and stop at the
// first that fails.

// The values of one grid row by column name; the row's ID is Null for a row
// not yet written.
class RowValues {
public:
    RowValues() = default;
    RowValues(std::initializer_list<std::pair<SqlId, QVariant>> cells);

    void set(const SqlId &column, const QVariant &v) { m_cells.insert(column.toString(), v); }
    void set(const QString &column, const QVariant &v) { m_cells.insert(column, v); }
    QVariant value(const SqlId &column) const { return m_cells.value(column.toString()); }
    // The value as text ("" for Null).
    QString text(const SqlId &column) const;
    // The text with blanks removed at both ends.
    QString trimmed(const SqlId &column) const { return text(column).trimmed(); }
    bool isEmpty(const SqlId &column) const { return text(column).isEmpty(); }
    QVariant id() const;

    // Whether the save changes the cell: every cell of a row not yet
    // written, every cell not marked unchanged of a stored one. A rule about
    // a cell is asked only when the cell changed: a stored code is not
    // refused for what the books held before the rule.
    bool isChanged(const SqlId &column) const { return !m_unchanged.contains(column.toString()); }
    void markUnchanged(const QString &column) { m_unchanged.insert(column); }

private:
    QHash<QString, QVariant> m_cells;
    QSet<QString> m_unchanged;
};

// The verdict on a row: nullopt when it may be written, else the message to
// show (an empty message refuses the row without a box).
using Verdict = std::optional<QString>;
inline Verdict refuse(const QString &message) { return Verdict(message); }

namespace rules {

inline const QString kCodeRequired = QStringLiteral("Kood peab olema täidetud");
inline const QString kCodeExists = QStringLiteral("Selline kood on juba olemas: ");
inline const QString kHasSubCodes = QStringLiteral("Sellel koodil on alamkoodid - tüüp peaks olema Summa");

// "Selline kood on juba olemas: " + code when another row of table (not the
// row with id rowId) has this code, as stored: the books hold every code in
// one spelling (data/codecolumns.h), the one the user's typing is read in
// (every code rule here compares so, the bank accounts' numbers and accounts
// too). Every rule that reads refuses the
// row with the database's error ("[* " + text + "]") when a read fails: a row
// it could not read might be the one that forbids the new row.
Verdict uniqueCode(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QVariant &rowId,
                   const QString &code);

// uniqueCode for the row's code in codeColumn, asked when the cell changed.
Verdict uniqueCell(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const RowValues &row);

// The common pair: an empty trimmed code, then a duplicate code (uniqueCell).
Verdict codeList(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const RowValues &row);

// How many other rows (optionally within one scheme) have a code that begins
// with code and is longer (its sub-codes), and whether one has code itself,
// as uniqueCode compares; "_" and "%" are ordinary characters. nullopt,
// with *error, when the rows could not all be read.
struct SubCodes {
    int count = 0;
    bool duplicate = false;
};
std::optional<SubCodes> subCodes(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QVariant &rowId,
                                 const QString &code, const QString &scheme = {}, QString *error = nullptr);

// Chart of accounts: eight rules.
Verdict account(const QSqlDatabase &db, const RowValues &row);
// Report-row scheme "B", "P" or "C".
Verdict schemeRow(const QSqlDatabase &db, const QString &scheme, const RowValues &row);
// Message when a scheme's sign is empty; empty for "C", whose sign may stay empty.
QString schemeSignMessage(const QString &scheme);
Verdict tax(const QSqlDatabase &db, const RowValues &row);
Verdict bankAccount(const QSqlDatabase &db, const RowValues &row);
Verdict item(const QSqlDatabase &db, const RowValues &row);
Verdict client(const QSqlDatabase &db, const RowValues &row);
Verdict department(const QSqlDatabase &db, const RowValues &row);
Verdict project(const QSqlDatabase &db, const RowValues &row);

} // namespace rules
