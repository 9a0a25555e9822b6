/*
 * Checks a row of the fixed-asset register or of the asset types against the database and returns
 * the refusal to show, or an empty verdict when it passes. An asset goes through the code-list
 * check, then its required fields, then its amounts, and last its accounts, each looked up in the
 * accounts table. Nothing is written here.
 */
#include "fixedassets/assetrules.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

namespace {

Verdict accountChecks(const QSqlDatabase &db, const QString &account, const RowValues &row)
{
    const auto fail = [&](const char *message) {
        return refuse(QStringLiteral("%1 %2").arg(QString::fromUtf8(message), account));
    };
    sql::Query q(db);
    const sql::FirstRow flags = q.firstRow(sql::Select({col::DEPARTMENTCHECK, col::PROJECTCHECK, col::CLIENTCHECK})
                                               .from(col::ACCOUNTS)
                                               .where(col::ACCOUNT == account));
    // Tested before hasRow(): a failed read has no row either and would be reported as an account
    // that does not exist.
    if (flags.failed())
        return refuse(QStringLiteral("[* ") + q.error() + QStringLiteral("]"));
    if (!flags.hasRow())
        return fail("Kontot ei ole konto tabelis");
    // The index follows the column order of the Select; anything but the text "1", Null included,
    // leaves a requirement off.
    const auto flag = [&](int i) { return q.value(i).toString() == QLatin1String("1"); };
    if (flag(0) && row.isEmpty(col::DEPARTMENTID))
        return fail("Kontol peab olema osakond");
    if (flag(1) && row.isEmpty(col::PROJECTID))
        return fail("Kontol peab olema projekt");
    if (flag(2)) // an asset has no client
        return fail("Kontol peab olema klient");
    return std::nullopt;
}

} // namespace

namespace rules {

Verdict fixedAssetType(const QSqlDatabase &db, const RowValues &row)
{
    return codeList(db, col::FIXASSETSTYPE, col::ITEMTYPE, row);
}

Verdict fixedAsset(const QSqlDatabase &db, const RowValues &row)
{
    if (Verdict v = codeList(db, col::FIXASSETS, col::ITEMID, row))
        return v;
    if (row.isEmpty(col::ITEMTYPE))
        return refuse(QStringLiteral("Põhivara liik peab olema täidetud"));
    if (row.isEmpty(col::PDATE))
        return refuse(QStringLiteral("Soetuskuupäev peab olema täidetud"));
    if (row.trimmed(col::ACCOUNT).isEmpty())
        return refuse(QStringLiteral("Põhivara konto peab olema täidetud"));
    // With a zero rate both depreciation accounts may stay blank; with any other rate, one missing
    // is enough to refuse.
    if (ValueToDouble(row.value(col::RATE)) != 0.0
        && (row.trimmed(col::DACCOUNT).isEmpty() || row.trimmed(col::CACCOUNT).isEmpty()))
        return refuse(QStringLiteral("Põhivara kulumi kontod peavad olema täidetud"));
    // What was written off before can be neither below nothing nor above the
    // price: the run books the price less it.
    const qint64 deprec = CentsOf(ValueToDouble(row.value(col::DEPREC)));
    if (deprec < 0)
        return refuse(QStringLiteral("Kulum ei tohi olla negatiivne"));
    // Compared in whole cents, and equality passes: 500.00 written off a price of 500.00 is a
    // fully depreciated asset.
    if (deprec > CentsOf(ValueToDouble(row.value(col::PRICE))))
        return refuse(QStringLiteral("Kulum ei tohi olla suurem kui hind"));
    for (const SqlId &c : {col::ACCOUNT, col::DACCOUNT, col::CACCOUNT}) {
        const QString account = row.trimmed(c);
        // Only DACCOUNT and CACCOUNT can be blank here, and only at a zero rate; one filled in is
        // still checked.
        if (account.isEmpty())
            continue;
        if (Verdict v = accountChecks(db, account, row))
            return v;
    }
    return std::nullopt;
}

} // namespace rules
