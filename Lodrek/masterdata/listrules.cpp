#include "masterdata/listrules.h"

#include "core/textform.h"
#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

RowValues::RowValues(std::initializer_list<std::pair<SqlId, QVariant>> cells)
{
    for (const auto &[column, v] : cells)
        set(column, v);
}

QString RowValues::text(const SqlId &column) const
{
    const QVariant v = value(column);
    return IsNullValue(v) ? QString() : v.toString();
}

QVariant RowValues::id() const
{
    const QVariant v = value(col::ID);
    return IsNullValue(v) ? QVariant() : v;
}

namespace rules {

namespace {

// A stored row's id differs from the open row's; a row not yet written has no
// id, so every stored row differs from it.
bool otherRow(const QVariant &storedId, const QVariant &rowId)
{
    if (IsNullValue(rowId))
        return true;
    return storedId.toLongLong() != rowId.toLongLong();
}

// Two codes are one when they are in comparisonForm: a code typed
// composed is the code stored decomposed by another tool.
bool sameCode(const QString &a, const QString &b)
{
    return comparisonForm(a, LetterCase::Kept) == comparisonForm(b, LetterCase::Kept);
}

} // namespace

Verdict uniqueCode(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QVariant &rowId,
                   const QString &code)
{
    // Every row is read: the database compares the stored bytes, and a code
    // stored in another form of the same letters is the same code.
    sql::Query q(db);
    bool exists = false;
    const bool read = q.forEachRow(sql::Select({col::ID, codeColumn}).from(table), [&] {
        exists = sameCode(q.value(codeColumn).toString(), code) && otherRow(q.value(col::ID), rowId);
        return !exists;
    });
    if (exists)
        return refuse(kCodeExists + code);
    if (!read)
        return refuse(dbErrorMarkup(q.error()));
    return std::nullopt;
}

Verdict codeList(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const RowValues &row)
{
    if (row.trimmed(codeColumn).isEmpty())
        return refuse(kCodeRequired);
    return uniqueCode(db, table, codeColumn, row.id(), row.text(codeColumn));
}

std::optional<SubCodes> subCodes(const QSqlDatabase &db, const SqlId &table, const SqlId &codeColumn, const QVariant &rowId,
                                 const QString &code, const QString &scheme, QString *error)
{
    SubCodes result;
    // Every row (of the scheme) is read and compared in comparisonForm, as
    // uniqueCode compares.
    const QString prefix = comparisonForm(code.trimmed(), LetterCase::Kept);
    sql::Select select({col::ID, codeColumn});
    select.from(table);
    if (!scheme.isEmpty())
        select.where(sql::Expr(col::REPORT) == QVariant(scheme));
    sql::Query q(db);
    const bool read = q.forEachRow(select, [&] {
        const QString stored = q.value(codeColumn).toString();
        if (!otherRow(q.value(col::ID), rowId) || !comparisonForm(stored, LetterCase::Kept).startsWith(prefix))
            return;
        ++result.count;
        if (sameCode(stored, code))
            result.duplicate = true;
    });
    if (!read) {
        if (error)
            *error = q.error();
        return std::nullopt;
    }
    return result;
}

Verdict account(const QSqlDatabase &db, const RowValues &row)
{
    const QString code = row.trimmed(col::ACCOUNT);
    if (code.isEmpty())
        return refuse(kCodeRequired);
    if (!row.isEmpty(col::PROFITROW) && row.isEmpty(col::BALANCEROW))
        return refuse(QStringLiteral("Tulu/kulu kontodel peab olema näidatud bilansi kasumirida"));
    QString readError;
    const std::optional<SubCodes> read = subCodes(db, col::ACCOUNTS, col::ACCOUNT, row.id(), code, {}, &readError);
    if (!read)
        return refuse(dbErrorMarkup(readError));
    const SubCodes &sub = *read;
    if (sub.duplicate)
        return refuse(kCodeExists + row.text(col::ACCOUNT));
    const QString type = row.text(col::ROWTYPE);
    if (sub.count > 0 && type == QLatin1String("A"))
        return refuse(kHasSubCodes);
    if (row.isEmpty(col::DC))
        return refuse(QStringLiteral("Rea pool (D/K) peab olema näidatud"));
    if (type.isEmpty())
        return refuse(QStringLiteral("Rea tüüp peab olema näidatud"));
    if (type == QLatin1String("A") && row.isEmpty(col::BALANCEROW) && row.isEmpty(col::PROFITROW))
        return refuse(QStringLiteral("Detailireal kontol peab olema määratud bilansi või kasumirida"));
    if (type == QLatin1String("S")
        && (!row.isEmpty(col::BALANCEROW) || !row.isEmpty(col::PROFITROW) || !row.isEmpty(col::CASHFLOWD)
            || !row.isEmpty(col::CASHFLOWC)))
        return refuse(QStringLiteral("Summa kontol ei saa olla bilansi-, kasumi-, ega rahavoogude rida"));
    return std::nullopt;
}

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
    QString readError;
    const std::optional<SubCodes> read = subCodes(db, col::ACCTYPE, col::ROWNO, row.id(), code, scheme, &readError);
    if (!read)
        return refuse(dbErrorMarkup(readError));
    const SubCodes &sub = *read;
    if (sub.duplicate)
        return refuse(kCodeExists + row.text(col::ROWNO));
    if (sub.count > 0 && row.text(col::ROWTYPE) == QLatin1String("A"))
        return refuse(kHasSubCodes);
    return std::nullopt;
}

Verdict tax(const QSqlDatabase &db, const RowValues &row)
{
    if (row.trimmed(col::TAXID).isEmpty())
        return refuse(QString()); // refused without a message
    return uniqueCode(db, col::TAX, col::TAXID, row.id(), row.text(col::TAXID));
}

Verdict bankAccount(const QSqlDatabase &db, const RowValues &row)
{
    const QString number = row.trimmed(col::ACCOUNTNO);
    if (number.isEmpty())
        return refuse(kCodeRequired);
    const QString ledger = row.trimmed(col::ACCOUNT);
    if (ledger.isEmpty())
        return refuse(QStringLiteral("Konto peab olema täidetud"));
    // Each check reads every row it looks at: a row it could not read might be the one it looks for.
    sql::Query q(db);
    std::optional<QString> taken;
    auto check = [&](const SqlId &column, const char *message) {
        return q.forEachRow(sql::Select({col::ID, col::ACCOUNT, col::ACCOUNTNO}).from(col::BANKACCOUNTS), [&] {
            if (sameCode(q.value(column).toString(), row.text(column)) && otherRow(q.value(col::ID), row.id()))
                taken = QString::fromUtf8(message) + q.value(col::ACCOUNTNO).toString();
            return !taken;
        });
    };
    const bool read = check(col::ACCOUNTNO, "Selline pangakonto on juba olemas: ")
        && check(col::ACCOUNT, "Konto on juba seotud teise pangakontoga: ");
    if (taken)
        return refuse(*taken);
    if (!read)
        return refuse(dbErrorMarkup(q.error()));
    return std::nullopt;
}

Verdict item(const QSqlDatabase &db, const RowValues &row)
{
    if (row.trimmed(col::ITEMID).isEmpty())
        return refuse(QString()); // refused without a message
    const QString type = row.text(col::ITEMTYPE);
    if (type.isEmpty())
        return refuse(QStringLiteral("Artikli tüüp ei tohi olla tühi"));
    if (row.isEmpty(col::ACCOUNT) && type != QLatin1String("H"))
        return refuse(QStringLiteral("Müügikonto peab olema täidetud"));
    if (type == QLatin1String("G")) {
        if (row.isEmpty(col::SACCOUNT))
            return refuse(QStringLiteral("Konto peab olema täidetud"));
        if (row.isEmpty(col::CACCOUNT))
            return refuse(QStringLiteral("Kulukonto peab olema täidetud"));
    }
    return uniqueCode(db, col::ITEMS, col::ITEMID, row.id(), row.text(col::ITEMID));
}

Verdict client(const QSqlDatabase &db, const RowValues &row) { return codeList(db, col::CLIENT, col::CLIENTID, row); }

Verdict department(const QSqlDatabase &db, const RowValues &row) { return codeList(db, col::DEPARTMENT, col::DEPARTMENTID, row); }

Verdict project(const QSqlDatabase &db, const RowValues &row) { return codeList(db, col::PROJECT, col::PROJECTID, row); }

} // namespace rules
