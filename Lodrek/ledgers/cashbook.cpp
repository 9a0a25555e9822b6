#include "ledgers/cashbook.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "forms/formbuilder.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "reports/openingbalance.h"
#include "ui/lookups.h"

bool CashBook::fail(const QString &error)
{
    m_error = error.isEmpty() ? QStringLiteral("SQL error") : error;
    return false;
}

bool CashBook::Build(const QDate &from, const QDate &to, const QString &account, const QString &periodLine, QString &header,
                     QString &body, const std::function<bool()> &step)
{
    m_error.clear();
    const sql::Expr cash = sql::Expr(col::ACCOUNT) == QVariant(account)
        && sql::in(col::DOCTYPE, QVariantList{QStringLiteral("G"), QStringLiteral("H")});
    sql::Query q(m_company);
    double opening = 0;
    if (from.isValid()) {
        OpeningDocument doc;
        QString error;
        if (!FindOpeningDocument(m_company, from, doc, &error))
            return fail(error);
        sql::Expr before = cash && (sql::Expr(col::TRDATE) < QVariant(SqlDateText(from)));
        if (doc.found) {
            before = before && (sql::Expr(col::TRDATE) > QVariant(doc.date));
            const sql::FirstRow sums =
                q.firstRow(sql::Select({sql::sum(col::DSUM), sql::sum(col::CSUM)})
                               .from(col::ACCOUNTINITDATA)
                               .where(sql::Expr(col::ACCOUNT) == QVariant(account) && sql::Expr(col::DOCID) == QVariant(doc.id)));
            if (sums.failed())
                return fail(q.error());
            if (sums.hasRow())
                opening += ValueToDouble(q.value(0)) - ValueToDouble(q.value(1));
        }
        if (!q.exec(sql::Select({col::DOCTYPE, col::TOTALSUM}).from(col::DOCHEADER).where(before)))
            return fail(q.error());
        if (!step())
            return false;
        if (!q.forEachRow([&] {
                const double sum = ValueToDouble(q.value(1));
                opening += q.value(0).toString() == u"H" ? sum : -sum;
            }))
            return fail(q.error());
    }
    if (!step())
        return false;

    const xPopUpTable &accounts = accountLookup();
    const QString heading = QStringLiteral("[1* {{1:1:1:3:1:1~;t5b5 %1:: %2:: %3:: %4:: [> %5]:: [> %6]}}]")
                                .arg(form::text("Kanne"), form::text("Dok.nr"), form::text("Kuupäev"), form::text("Klient"),
                                     form::text("Laekumine"), form::text("Makse"));
    header = ledgerPageHeader("Kassaraamat", periodLine, {codeFilter("Konto", account, accounts, 2)}, heading);

    body = QStringLiteral("[1 {{1:1:1:3:1:1~ ");
    body += QStringLiteral("[* %1:: :: :: :: [> %2]:: :: ]").arg(form::text("Algsaldo"), AmountText(opening));
    if (!step())
        return false;
    sql::Expr period = cash;
    if (from.isValid())
        period = period && (sql::Expr(col::TRDATE) >= QVariant(SqlDateText(from)));
    if (to.isValid())
        period = period && (sql::Expr(col::TRDATE) <= QVariant(SqlDateText(to)));
    if (!q.exec(sql::Select({col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::TRDATE, col::CLIENTID, col::TOTALSUM})
                    .from(col::DOCHEADER)
                    .where(period)
                    .orderBy({col::TRDATE, col::ID})))
        return fail(q.error());
    if (!step())
        return false;
    double balance = opening, receipts = 0, payments = 0;
    const bool read = q.forEachRow([&] {
        const bool receipt = q.value(0).toString() == u"H";
        const double sum = ValueToDouble(q.value(5));
        const QString amount = AmountText(sum);
        body += QStringLiteral("%1:: %2:: %3:: %4:: [> %5]:: [> %6]:: ")
                    .arg(entryNoText(q.value(1)), qtfEscape(q.value(2).toString()), IsoToLocalDateText(q.value(3).toString()),
                         qtfEscape(clientNameText(q.value(4))), receipt ? amount : QString(), receipt ? QString() : amount);
        if (receipt) {
            balance += sum;
            receipts += sum;
        } else {
            balance -= sum;
            payments += sum;
        }
    });
    if (!read)
        return fail(q.error());
    if (!step())
        return false;
    body += QStringLiteral("[* %1 :: :: :: :: [> %2]:: [> %3]:: ")
                .arg(form::text("Kokku"), AmountText(receipts), AmountText(payments));
    body += QStringLiteral("%1 :: :: :: :: [> %2]:: ]}}]").arg(form::text("Lõppsaldo"), AmountText(balance));
    body += u'&';
    return true;
}
