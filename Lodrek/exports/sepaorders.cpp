#include "exports/sepaorders.h"

#include "data/savefile.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "qtf/qtf.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

using sql::Expr;

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Sepa", text); }

QString trimmed(const QVariant &v) { return v.toString().trimmed(); }

// Document numbers and references are identifiers of at most 35 characters.
constexpr int kMaxIdLength = 35;

} // namespace

QString SepaDebtorProblem(const SepaAccount &account, const QVariant &countryCode, const QVariant &currency)
{
    const QString iban = NormalizeIban(account.accountNo);
    if (iban.isEmpty() || !IsValidIban(iban))
        return tr("Pangakonto number sisetamata");
    if (!IsValidBic(account.bank.trimmed()))
        return tr("Panga kood number on sisestamata");
    if (!IsValidCountryCode(trimmed(countryCode)))
        return tr("Ettevõtte riigikood on sisestamata");
    if (!IsValidCurrencyCode(trimmed(currency)))
        return tr("Ettevõtte rahaühik on sisestamata");
    return {};
}

SepaDebtor SepaDebtorOf(const SepaAccount &account, const QVariant &name, const QVariant &countryCode, const QVariant &currency)
{
    return {NormalizeIban(account.accountNo), account.bank.trimmed(), name.toString(), trimmed(countryCode), trimmed(currency)};
}

SepaOrders ReadSepaOrders(const QSqlDatabase &db, const QString &account, const QString &paymentDate)
{
    SepaOrders out;
    const auto fail = [&out](const sql::Query &q) {
        out.readFailed = true;
        out.error = q.error();
        return out;
    };
    sql::Query q(db);
    const Expr selection = col::PAYMENTSTATE == QVariant(QStringLiteral("1")) && col::DOCTYPE == QVariant(QStringLiteral("E"))
        && col::ACCOUNT == QVariant(account);
    const bool ordersRead =
        q.forEachRow(sql::Select({col::ID, col::DOCNO, col::DOCDATE, col::CLIENTID, col::REFNO, col::TOTALSUM, col::INFO})
                         .from(col::DOCHEADER)
                         .where(selection)
                         .orderBy({col::ID}),
                     [&] {
                         SepaPayment p;
                         p.id = q.value(col::ID).toLongLong();
                         p.docNo = q.value(col::DOCNO).toString();
                         p.docDate = q.value(col::DOCDATE).toString();
                         p.clientId = q.value(col::CLIENTID).toString();
                         p.refNo = q.value(col::REFNO).toString();
                         p.cents = CentsOf(ValueToDouble(q.value(col::TOTALSUM)));
                         p.info = q.value(col::INFO).toString();
                         out.payments.append(p);
                     });
    if (!ordersRead)
        return fail(q);

    // The orders' row descriptions, and each client once.
    QHash<qint64, QStringList> descriptions;
    if (!q.forEachRow(
            sql::Select({Expr(col::DOCROW, col::DOCID), Expr(col::DOCROW, col::DESCRIPTION)})
                .from(col::DOCROW)
                .where(sql::in(Expr(col::DOCROW, col::DOCID), sql::Select({col::ID}).from(col::DOCHEADER).where(selection)))
                .orderBy({Expr(col::DOCROW, col::DOCID), Expr(col::DOCROW, col::ID)}),
            [&] { descriptions[q.value(col::DOCID).toLongLong()].append(q.value(col::DESCRIPTION).toString()); }))
        return fail(q);
    struct Client {
        bool found = false;
        QString name, bank, accountNo, countryCode, city, address, refNo;
    };
    QHash<QString, Client> clients;

    qint64 totalCents = 0;
    for (SepaPayment &p : out.payments) {
        totalCents += p.cents;
        // The client: a missing record or name leaves the creditor empty.
        auto known = clients.constFind(p.clientId);
        if (known == clients.constEnd() && p.clientId.isEmpty()) {
            known = clients.insert(p.clientId, Client{}); // no code matches no client
        } else if (known == clients.constEnd()) {
            const sql::FirstRow record = q.firstRow(
                sql::Select({col::NAME, col::BANK, col::ACCOUNTNO, col::COUNTRYCODE, col::CITY, col::ADDRESS, col::REFNO})
                    .from(col::CLIENT)
                    .where(col::CLIENTID == QVariant(p.clientId))
                    .limit(1));
            if (record.failed())
                return fail(q);
            Client c;
            c.found = record.hasRow();
            if (c.found) {
                c.name = q.value(col::NAME).toString();
                c.bank = trimmed(q.value(col::BANK));
                c.accountNo = NormalizeIban(q.value(col::ACCOUNTNO).toString());
                c.countryCode = trimmed(q.value(col::COUNTRYCODE));
                c.city = q.value(col::CITY).toString();
                c.address = q.value(col::ADDRESS).toString();
                c.refNo = q.value(col::REFNO).toString();
            }
            known = clients.insert(p.clientId, c);
        }
        const Client &c = *known;
        if (c.found) {
            p.name = c.name;
            p.bank = c.bank;
            p.accountNo = c.accountNo;
            p.countryCode = c.countryCode;
            p.city = c.city;
            p.address = c.address;
            if (p.refNo.isEmpty())
                p.refNo = c.refNo;
        }
        if (!c.found || SepaText(p.name).trimmed().isEmpty()) {
            out.problems << tr("Kliendi pangaandmed on puudulikud: ") + p.clientId;
        } else {
            if (p.accountNo.isEmpty() || p.bank.isEmpty() || !IsValidIban(p.accountNo) || !IsValidBic(p.bank))
                out.problems << tr("Kliendi pangaandmed on puudulikud: ") + p.name;
            if (!IsValidCountryCode(p.countryCode))
                out.problems << tr("Kliendi maakood on sisestamata: ") + p.name;
        }

        // Remittance text: the order's text, then its rows' descriptions.
        p.info = p.info.trimmed();
        for (const QString &row : descriptions.value(p.id)) {
            const QString d = row.trimmed();
            if (d.isEmpty())
                continue;
            if (!p.info.isEmpty())
                p.info += u';';
            p.info += d;
        }

        // Checked as the file will carry them.
        p.docNo = SepaText(p.docNo);
        p.refNo = SepaText(p.refNo).trimmed();
        p.info = SepaText(p.info).trimmed();
        const QString who = p.docNo + u' ' + p.name;
        if (p.info.isEmpty() && p.refNo.isEmpty())
            out.problems << tr("Dokumendi selgitus puudu: ") + who;
        if (p.docDate < paymentDate)
            out.problems << tr("Dokumendi kuupäev on väiksem maksepäevast: ") + who;
        if (p.cents < 0)
            out.problems << tr("Dokumendi summa negatiivne: ") + who;
        if (p.cents == 0)
            out.problems << tr("Dokumendi summa on null: ") + who;
        if (p.docNo.isEmpty())
            out.problems << tr("Dokumendi number puudu: ") + who;
        if (p.docNo.size() > kMaxIdLength)
            out.problems << tr("Dokumendi number liiga pikk: ") + who;
        if (p.refNo.size() > kMaxIdLength)
            out.problems << tr("Viitenumber liiga pikk: ") + who;
    }
    if (out.payments.isEmpty())
        out.problems << tr("Sobivaid maksedokumente polnud");
    if (totalCents == 0)
        out.problems << tr("Ülekandesumma null");
    return out;
}

QString SepaProblemsQtf(const QStringList &problems)
{
    QString qtf;
    for (const QString &p : problems)
        qtf += qtfEscape(p) + QStringLiteral(" &");
    return qtf;
}

bool CommitSepaExport(const QSqlDatabase &db, const QString &path, const QByteArray &bytes, const QList<qint64> &ids,
                      QString *error)
{
    Transaction t(db);
    if (!t.isOpen()) {
        if (error)
            *error = t.error();
        return false;
    }
    // A few statements of many ids each instead of one per order.
    constexpr qsizetype kChunk = 500;
    sql::Query q(db);
    for (qsizetype i = 0; i < ids.size(); i += kChunk) {
        QVariantList chunk;
        for (qsizetype j = i; j < qMin(ids.size(), i + kChunk); ++j)
            chunk.append(ids[j]);
        if (!q.exec(sql::Update(col::DOCHEADER)
                        .set(col::PAYMENTSTATE, QVariant(QStringLiteral("0")))
                        .where(sql::in(Expr(col::ID), chunk)))) {
            if (error)
                *error = q.error();
            return false; // rolled back
        }
    }
    if (!saveFileAtomic(path, bytes, error))
        return false; // rolled back; the target is as it was
    if (!t.commit()) {
        QFile::remove(path);
        if (error)
            *error = t.error();
        return false;
    }
    return true;
}
