#include "ledgers/cashbook.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "reports/openingbalance.h"

#include <QStringBuilder>

bool CashBook::Load(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
                    CashBookFigures &figures)
{
    m_error.clear();
    figures = CashBookFigures();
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
    CashBookFigures read;
    read.opening = opening;
    read.closing = opening;
    const bool lines = q.forEachRow([&] {
        CashBookLine line{q.value(0).toString() == u"H", entryNoOf(q.value(1)), q.value(2).toString(),
                          q.value(3).toString(),         q.value(4).toString(), ValueToDouble(q.value(5))};
        if (line.receipt) {
            read.closing += line.amount;
            read.receipts += line.amount;
        } else {
            read.closing -= line.amount;
            read.payments += line.amount;
        }
        read.lines.append(std::move(line));
    });
    if (!lines)
        return fail(q.error());
    if (!step())
        return false;
    figures = std::move(read);
    return true;
}

QString CashBook::Header(const QString &periodLine, const QString &account, const LedgerNames &names)
{
    const QString heading = QStringLiteral("[1* {{1:1:1:3:1:1~;t5b5 %1:: %2:: %3:: %4:: [> %5]:: [> %6]}}]")
                                .arg(form::text("Kanne"), form::text("Dok.nr"), form::text("Kuupäev"), form::text("Klient"),
                                     form::text("Laekumine"), form::text("Makse"));
    return ledgerPageHeader("Kassaraamat", periodLine, {codeFilter("Konto", account, names.account)}, heading);
}

QString CashBook::Body(const CashBookFigures &figures, const LedgerNames &names)
{
    QString body = QStringLiteral("[1 {{1:1:1:3:1:1~ ");
    body += u"[* " % form::text("Algsaldo") % u":: :: :: :: [> " % AmountText(figures.opening) % u"]:: :: ]";
    for (const CashBookLine &l : figures.lines) {
        const QString amount = AmountText(l.amount);
        body += entryNoText(l.entryNo) % u":: " % qtfEscape(l.docNo) % u":: " % IsoToLocalDateText(l.date) % u":: "
            % qtfEscape(nameOrCode(names.client, l.client)) % u":: [> " % (l.receipt ? amount : QString()) % u"]:: [> "
            % (l.receipt ? QString() : amount) % u"]:: ";
    }
    body += u"[* " % form::text("Kokku") % u" :: :: :: :: [> " % AmountText(figures.receipts) % u"]:: [> "
        % AmountText(figures.payments) % u"]:: ";
    body += form::text("Lõppsaldo") % u" :: :: :: :: [> " % AmountText(figures.closing) % u"]:: ]}}]";
    body += u'&';
    return body;
}
