/*
 * Decides whether an edited row may be stored. The rule functions return an empty Verdict to let a
 * row pass or a refusal with the message to show; tests run in order and the first that fails
 * gives the message. Searches for duplicates go through rowsWithCode or subCodes, which leave out
 * the open row by its id, and the row rules ask them only when a cell concerned has changed. Rows
 * that cannot be read lead to a refusal with the database error, not to a pass.
 */
#include "masterdata/listrules.h"

#include "masterdata/codeforms.h"
#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

RowValues::RowValues(std::initializer_list<std::pair<SqlId, QVariant>> cells)
{
    for (const auto &[column, v] : cells)
        set(column, v);
}

// Null reads as an empty text, so the rules need no null test of their own before comparing.
QString RowValues::text(const SqlId &column) const
{
    const QVariant v = value(column);
    return IsNullValue(v) ? QString() : v.toString();
}

// The empty result for a row without an id is what otherRow takes as a row not yet written.
QVariant RowValues::id() const
{
    const QVariant v = value(col::ID);
    return IsNullValue(v) ? QVariant() : v;
}

namespace rules {

namespace {

// A stored row's id differs from the open row's; a row not yet written has no
// id, so every stored row differs from it.
bool otherRow(qint64 storedId, const QVariant &rowId)
{
    if (IsNullValue(rowId))
        return true;
    return storedId != rowId.toLongLong();
}

// The other rows whose code in column is code. Looked up, not read from the
// table (codeforms); nullopt, with *error, when the rows could not be read.
std::optional<QList<qint64>> rowsWithCode(const QSqlDatabase &db, const SqlId &table, const SqlId &column, const QVariant &rowId,
                                          const QString &code, QString *error)
{
    const std::optional<QList<codeforms::Row>> rows = codeforms::rowsOfForm(db, table, column, code, true, nullptr, {}, error);
    // nullopt and an empty list must stay apart: empty means the code is free, nullopt that nobody
    // knows.
    if (!rows)
        return std::nullopt;
    QList<qint64> others;
    for (const codeforms::Row &r : *rows)
        if (otherRow(r.id, rowId))
            others << r.id;
    return others;
}

} // namespace

Verdict uniqueCode(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QVariant &rowId,
                   const QString &code)
{
    QString error;
    const std::optional<QList<qint64>> others = rowsWithCode(db, table, codeColumn, rowId, code, &error);
    // An unread row might hold the same code, so a failed look-up refuses.
    if (!others)
        return refuse(dbErrorMarkup(error));
    if (!others->isEmpty())
        return refuse(kCodeExists + code);
    return std::nullopt;
}

Verdict uniqueCell(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const RowValues &row)
{
    // An unchanged code is not looked up again, so a row whose code already has a double can still
    // be edited in its other cells.
    if (!row.isChanged(codeColumn))
        return std::nullopt;
    return uniqueCode(db, table, codeColumn, row.id(), row.text(codeColumn));
}

Verdict codeList(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const RowValues &row)
{
    // Trimmed first, so a code of blanks alone counts as missing.
    if (row.trimmed(codeColumn).isEmpty())
        return refuse(kCodeRequired);
    return uniqueCell(db, table, codeColumn, row);
}

// Sorts the other rows found for a code into a duplicate and a number of sub-codes. For "10" with
// other rows "10", "101" and "1012", duplicate is true and count is 2.
std::optional<SubCodes> subCodes(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QVariant &rowId,
                                 const QString &code, const QString &scheme, QString *error)
{
    const QString prefix = code.trimmed();
    const std::optional<QList<codeforms::Row>> rows =
        codeforms::rowsOfForm(db, table, codeColumn, prefix, false, scheme.isEmpty() ? nullptr : &col::REPORT, scheme, error);
    if (!rows)
        return std::nullopt;
    SubCodes result;
    for (const codeforms::Row &r : *rows) {
        // Without this a stored row would be found as its own duplicate.
        if (!otherRow(r.id, rowId))
            continue;
        if (r.form == code)
            result.duplicate = true;
        // A sub-code is longer.
        else if (r.form.size() > prefix.size())
            ++result.count;
    }
    return result;
}

namespace {

// The rules of a code among its sub-codes: no other row with the code, and
// no sub-code under a detail row ("A"). The first asked when the code
// changed, the second when the code or the row's type did.
Verdict subCodeRules(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const RowValues &row,
                     const QString &scheme)
{
    // A changed type alone also needs the look-up: turning "10" into an "A" row must be refused
    // while "101" exists.
    if (!row.isChanged(codeColumn) && !row.isChanged(col::ROWTYPE))
        return std::nullopt;
    QString readError;
    const std::optional<SubCodes> read = subCodes(db, table, codeColumn, row.id(), row.trimmed(codeColumn), scheme, &readError);
    if (!read)
        return refuse(dbErrorMarkup(readError));
    // The look-up may have been made for the type alone, so the duplicate counts only if the code
    // itself changed.
    if (read->duplicate && row.isChanged(codeColumn))
        return refuse(kCodeExists + row.text(codeColumn));
    if (read->count > 0 && row.text(col::ROWTYPE) == QLatin1String("A"))
        return refuse(kHasSubCodes);
    return std::nullopt;
}

} // namespace

// Code, profit row and sub-codes are tested before the side and the type, so a duplicate code is
// reported ahead of a missing type.
Verdict account(const QSqlDatabase &db, const RowValues &row)
{
    const QString code = row.trimmed(col::ACCOUNT);
    if (code.isEmpty())
        return refuse(kCodeRequired);
    if (!row.isEmpty(col::PROFITROW) && row.isEmpty(col::BALANCEROW))
        return refuse(QStringLiteral("Tulu/kulu kontodel peab olema näidatud bilansi kasumirida"));
    const QString type = row.text(col::ROWTYPE);
    if (Verdict v = subCodeRules(db, col::ACCOUNTS, col::ACCOUNT, row, {}))
        return v;
    if (row.isEmpty(col::DC))
        return refuse(QStringLiteral("Rea pool (D/K) peab olema näidatud"));
    if (type.isEmpty())
        return refuse(QStringLiteral("Rea tüüp peab olema näidatud"));
    // Together with the profit row rule above, this means an "A" row that passes has a balance
    // row: with only a profit row it was refused earlier, with neither it is refused here.
    if (type == QLatin1String("A") && row.isEmpty(col::BALANCEROW) && row.isEmpty(col::PROFITROW))
        return refuse(QStringLiteral("Detailireal kontol peab olema määratud bilansi või kasumirida"));
    // A row of type "S" must leave all four report cells empty; one filled cell is enough to
    // refuse it.
    if (type == QLatin1String("S")
        && (!row.isEmpty(col::BALANCEROW) || !row.isEmpty(col::PROFITROW) || !row.isEmpty(col::CASHFLOWD)
            || !row.isEmpty(col::CASHFLOWC)))
        return refuse(QStringLiteral("Summa kontol ei saa olla bilansi-, kasumi-, ega rahavoogude rida"));
    return std::nullopt;
}

// An empty message means the scheme needs no sign: schemeRow lets an empty SIGN pass for "C" but
// not for "B" or "P".
QString schemeSignMessage(const QString &scheme)
{
    if (scheme == QLatin1String("B"))
        return QStringLiteral("Aktiva/passiva peab olema täidetud");
    if (scheme == QLatin1String("P"))
        return QStringLiteral("Tulu/Kulu peab olema täidetud");
    return {};
}

Verdict schemeRow(const QSqlDatabase &db, const QString &scheme, const RowValues &row)
{
    const QString code = row.trimmed(col::ROWNO);
    if (code.isEmpty())
        return refuse(kCodeRequired);
    if (row.isEmpty(col::ROWTYPE))
        return refuse(QStringLiteral("Rea tüüp peab olema täidetud"));
    const QString signMessage = schemeSignMessage(scheme);
    if (row.isEmpty(col::SIGN) && !signMessage.isEmpty())
        return refuse(signMessage);
    return subCodeRules(db, col::ACCTYPE, col::ROWNO, row, scheme);
}

Verdict tax(const QSqlDatabase &db, const RowValues &row)
{
    if (row.trimmed(col::TAXID).isEmpty())
        return refuse(QString()); // refused without a message
    return uniqueCell(db, col::TAX, col::TAXID, row);
}

Verdict bankAccount(const QSqlDatabase &db, const RowValues &row)
{
    const QString number = row.trimmed(col::ACCOUNTNO);
    if (number.isEmpty())
        return refuse(kCodeRequired);
    const QString ledger = row.trimmed(col::ACCOUNT);
    if (ledger.isEmpty())
        return refuse(QStringLiteral("Konto peab olema täidetud"));
    // A row a check could not read might be the one it looks for.
    std::optional<QString> taken;
    QString error;
    // Returns false only when a read failed, with the reason in error. True means the question was
    // answered: taken then holds the message if another row has the value, and stays empty if the
    // value is free or unchanged.
    auto check = [&](const SqlId &column, const char *message) {
        if (!row.isChanged(column))
            return true;
        const std::optional<QList<qint64>> others =
            rowsWithCode(db, col::BANKACCOUNTS, column, row.id(), row.text(column), &error);
        if (!others)
            return false;
        if (others->isEmpty())
            return true;
        sql::Query q(db);
        // Both messages end with the other row's ACCOUNTNO, so a ledger account already in use is
        // reported by the bank account that holds it.
        const sql::FirstRow other = q.firstRow(
            sql::Select({col::ACCOUNTNO}).from(col::BANKACCOUNTS).where(sql::Expr(col::ID) == QVariant(others->first())));
        if (other.failed()) {
            error = q.error();
            return false;
        }
        // A row gone since it was found takes no code.
        if (other.hasRow())
            taken = QString::fromUtf8(message) + other.value().toString();
        return true;
    };
    // The ledger account is looked up only if the bank account number was free, so a row that
    // breaks both rules gets the first message. This branch is for failed reads; a found duplicate
    // is refused below.
    if (!check(col::ACCOUNTNO, "Selline pangakonto on juba olemas: ")
        || (!taken && !check(col::ACCOUNT, "Konto on juba seotud teise pangakontoga: ")))
        return refuse(dbErrorMarkup(error));
    if (taken)
        return refuse(*taken);
    return std::nullopt;
}

Verdict item(const QSqlDatabase &db, const RowValues &row)
{
    if (row.trimmed(col::ITEMID).isEmpty())
        return refuse(QString()); // refused without a message
    const QString type = row.text(col::ITEMTYPE);
    if (type.isEmpty())
        return refuse(QStringLiteral("Artikli tüüp ei tohi olla tühi"));
    // Type "H" alone may go without a sales account.
    if (row.isEmpty(col::ACCOUNT) && type != QLatin1String("H"))
        return refuse(QStringLiteral("Müügikonto peab olema täidetud"));
    // "G" needs SACCOUNT and CACCOUNT besides ACCOUNT. With ACCOUNT and SACCOUNT filled and
    // CACCOUNT empty, the cost account message is given.
    if (type == QLatin1String("G")) {
        if (row.isEmpty(col::SACCOUNT))
            return refuse(QStringLiteral("Konto peab olema täidetud"));
        if (row.isEmpty(col::CACCOUNT))
            return refuse(QStringLiteral("Kulukonto peab olema täidetud"));
    }
    // Asked last, so the database is searched only for a row whose own cells are complete.
    return uniqueCell(db, col::ITEMS, col::ITEMID, row);
}

// Clients, departments and projects share codeList, which gives a message for an empty code, where
// tax and item refuse it without one.
Verdict client(const QSqlDatabase &db, const RowValues &row) { return codeList(db, col::CLIENT, col::CLIENTID, row); }

Verdict department(const QSqlDatabase &db, const RowValues &row) { return codeList(db, col::DEPARTMENT, col::DEPARTMENTID, row); }

Verdict project(const QSqlDatabase &db, const RowValues &row) { return codeList(db, col::PROJECT, col::PROJECTID, row); }

} // namespace rules
