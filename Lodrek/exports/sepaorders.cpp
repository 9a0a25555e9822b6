/*
 * Reads the bank payment orders waiting for export, finds what would keep them out of the file,
 * and records their export. SepaDebtorProblem and SepaDebtorOf deal with the paying side;
 * ReadSepaOrders gathers the orders with their clients and texts and lists every problem it meets
 * instead of stopping at the first. CommitSepaExport takes the finished bytes and the order ids,
 * puts the file in place and then marks the orders. The two halves meet in the payment state: "1"
 * selects an order for reading, and "0" keeps it out of the next read.
 */
#include "exports/sepaorders.h"

#include "data/dberror.h"
#include "data/savefile.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "qtf/qtf.h"
#include "reports/entryslices.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using sql::Expr;

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Sepa", text); }

// A null value gives an empty text, which the form checks then refuse.
QString trimmed(const QVariant &v) { return v.toString().trimmed(); }

// Document numbers and references are identifiers of at most 35 characters.
constexpr int kMaxIdLength = 35;

// An order's amount is one the program takes (beyond it cents are no longer
// exact); the file's control sum has at most 18 digits, two of them decimals.
bool withinAmountLimit(double amount) { return std::isfinite(amount) && std::abs(amount) <= kAmountLimit; }
// Eighteen nines, that is 9999999999999999.99 in the file, which still fits a qint64.
constexpr qint64 kMaxTotalCents = 999'999'999'999'999'999;

// The file's execution date: a stored date text of a real day.
bool isDateText(const QString &text)
{
    // The pattern settles the fixed width, which lets dates be compared as texts later; QDate then
    // refuses days that do not exist, such as 2023-02-30.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return form.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

} // namespace

QString SepaDebtorProblem(const SepaAccount &account, const QVariant &name, const QVariant &countryCode, const QVariant &currency)
{
    // The values are normalized and trimmed just as SepaDebtorOf does it, so what passes here is
    // what gets written.
    const QString iban = NormalizeIban(account.accountNo);
    if (iban.isEmpty() || !IsValidIban(iban))
        return tr("Pangakonto number sisetamata");
    if (!IsValidBic(account.bank.trimmed()))
        return tr("Panga kood number on sisestamata");
    if (!IsValidCountryCode(trimmed(countryCode)))
        return tr("Ettevõtte riigikood on sisestamata");
    if (!IsValidCurrencyCode(trimmed(currency)))
        return tr("Ettevõtte rahaühik on sisestamata");
    // The debtor's name is required; the file carries it as SepaText does.
    if (SepaText(name.toString()).trimmed().isEmpty())
        return tr("Ettevõtte nimi on sisestamata");
    return {};
}

SepaDebtor SepaDebtorOf(const SepaAccount &account, const QVariant &name, const QVariant &countryCode, const QVariant &currency)
{
    // Checks nothing itself: SepaDebtorProblem has to have returned an empty text for the same
    // values. The name stays raw because the document writer cleans and cuts it.
    return {NormalizeIban(account.accountNo), account.bank.trimmed(), name.toString(), trimmed(countryCode), trimmed(currency)};
}

SepaOrders ReadSepaOrders(const QSqlDatabase &db, const QString &account, const QString &paymentDate,
                          const std::function<bool()> &poll, int sliceOrders)
{
    SepaOrders out;
    // Returns a copy of the result with whatever was read so far still in it, so readFailed has to
    // be looked at before the orders or the problems.
    const auto failWith = [&out](const QString &error) {
        out.readFailed = true;
        out.error = error.isEmpty() ? unknownDbErrorText() : error;
        return out;
    };
    const auto fail = [&failWith](const sql::Query &q) { return failWith(q.error()); };
    // Without a poll function the read cannot be cancelled.
    const auto polled = [&out, &poll] {
        out.cancelled = poll && !poll();
        return !out.cancelled;
    };
    // A size of zero would make the remainder in the checking loop divide by zero.
    sliceOrders = std::max(1, sliceOrders);
    // The orders come in slices, their clients one by one: of one moment of
    // the books, or the export fails.
    sql::Query versions(db);
    // The mark is taken before the first read and compared after the last one, so a change
    // anywhere between them is noticed.
    BooksVersion mark;
    QString error;
    if (!readBooksVersion(versions, mark, &error))
        return failWith(error);
    sql::Query q(db);
    const Expr selection = col::PAYMENTSTATE == QVariant(QStringLiteral("1")) && col::DOCTYPE == QVariant(QStringLiteral("E"))
        && Expr(col::ACCOUNT) == QVariant(account);
    // Runs parallel to out.payments: both get one entry per row read, and the checking loop uses
    // the same index for both.
    QList<bool> tooLarge; // per order: an amount beyond what the file carries, taken as 0
    // The orders' row descriptions, and each client once.
    QHash<qint64, QStringList> descriptions;
    // Each slice continues after the last id of the one before. 2500 orders in slices of 1000 take
    // three reads, the short third ending the loop; 2000 orders take a third read that comes back
    // empty.
    for (QVariant lastId;;) {
        QVariantList ids;
        const bool ordersRead =
            q.forEachRow(sql::Select({col::ID, col::DOCNO, col::DOCDATE, col::CLIENTID, col::REFNO, col::TOTALSUM, col::INFO})
                             .from(col::DOCHEADER)
                             .where(lastId.isValid() ? selection && Expr(col::ID) > lastId : selection)
                             .orderBy({col::ID})
                             .limit(sliceOrders),
                         [&] {
                             SepaPayment p;
                             // Moving lastId while the rows arrive is harmless, as the statement
                             // already carries the earlier value. The ascending order makes the
                             // last row's id the highest.
                             lastId = q.value(col::ID);
                             ids.append(lastId);
                             p.id = lastId.toLongLong();
                             p.docNo = q.value(col::DOCNO).toString();
                             p.docDate = q.value(col::DOCDATE).toString();
                             p.clientId = q.value(col::CLIENTID).toString();
                             p.refNo = q.value(col::REFNO).toString();
                             const double amount = ValueToDouble(q.value(col::TOTALSUM));
                             // An amount over the limit is neither converted nor added to the
                             // total; the flag keeps it from being reported as a zero amount.
                             tooLarge.append(!withinAmountLimit(amount));
                             p.cents = tooLarge.last() ? 0 : CentsOf(amount);
                             p.info = q.value(col::INFO).toString();
                             out.payments.append(p);
                         });
        if (!ordersRead)
            return fail(q);
        if (ids.isEmpty())
            break;
        if (!polled())
            return out;
        // The descriptions are fetched before the test for a short slice, or the last orders would
        // lose theirs. Ordering by row id keeps them in the document's row order.
        if (!q.forEachRow(sql::Select({Expr(col::DOCROW, col::DOCID), Expr(col::DOCROW, col::DESCRIPTION)})
                              .from(col::DOCROW)
                              .where(sql::in(Expr(col::DOCROW, col::DOCID), ids))
                              .orderBy({Expr(col::DOCROW, col::DOCID), Expr(col::DOCROW, col::ID)}),
                          [&] { descriptions[q.value(col::DOCID).toLongLong()].append(q.value(col::DESCRIPTION).toString()); }))
            return fail(q);
        if (ids.size() < sliceOrders)
            break;
        if (!polled())
            return out;
    }
    struct Client {
        bool found = false;
        QString name, bank, accountNo, countryCode, city, address, refNo;
    };
    QHash<QString, Client> clients;

    qint64 totalCents = 0;
    for (qsizetype i = 0; i < out.payments.size(); ++i) {
        // The first order is skipped: with slices of 1000 the window answers before the orders at
        // index 1000, 2000 and so on.
        if (i > 0 && i % sliceOrders == 0 && !polled())
            return out;
        // The list no longer grows in this loop, so the reference holds for the whole pass.
        SepaPayment &p = out.payments[i];
        totalCents += p.cents;
        // The client: a missing record or name leaves the creditor empty.
        auto known = clients.constFind(p.clientId);
        // A client found missing is remembered as well, so each code costs at most one query
        // however many orders name it.
        if (known == clients.constEnd() && p.clientId.isEmpty()) {
            known = clients.insert(p.clientId, Client{}); // no code matches no client
        } else if (known == clients.constEnd()) {
            // Read to its end, so that no read of the file stays open
            // while the window answers.
            Client c;
            if (!q.forEachRow(
                    sql::Select({col::NAME, col::BANK, col::ACCOUNTNO, col::COUNTRYCODE, col::CITY, col::ADDRESS, col::REFNO})
                        .from(col::CLIENT)
                        .where(col::CLIENTID == QVariant(p.clientId))
                        .limit(1),
                    [&] {
                        c.found = true;
                        c.name = q.value(col::NAME).toString();
                        c.bank = trimmed(q.value(col::BANK));
                        c.accountNo = NormalizeIban(q.value(col::ACCOUNTNO).toString());
                        c.countryCode = trimmed(q.value(col::COUNTRYCODE));
                        c.city = q.value(col::CITY).toString();
                        c.address = q.value(col::ADDRESS).toString();
                        c.refNo = q.value(col::REFNO).toString();
                    }))
                return fail(q);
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
            // The order's own reference takes precedence over the client's.
            if (p.refNo.isEmpty())
                p.refNo = c.refNo;
        }
        // A client without a record or a usable name gives one line with its code; the bank and
        // country checks are left out, since they name the client by its name.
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
        // Blank descriptions add no separator: the text "Order 7" with rows "", "Paper" and " Ink
        // " becomes "Order 7;Paper;Ink".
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
        // Trimming follows the cleaning because a line break at either end has become a blank by
        // then. The document writer cleans these texts again, which changes nothing more, and cuts
        // the remittance text to 140 characters.
        p.refNo = SepaText(p.refNo).trimmed();
        p.info = SepaText(p.info).trimmed();
        const QString who = p.docNo + u' ' + p.name;
        if (p.info.isEmpty() && p.refNo.isEmpty())
            out.problems << tr("Dokumendi selgitus puudu: ") + who;
        // The order's own date is the file's execution date.
        if (!isDateText(p.docDate))
            out.problems << tr("Dokumendi kuupäev puudu või vigane: ") + who;
        else if (p.docDate < paymentDate)
            out.problems << tr("Dokumendi kuupäev on väiksem maksepäevast: ") + who;
        // The size test has to come first, since an amount over the limit was stored as 0 and
        // would otherwise be called zero. At most one of the three lines appears per order.
        if (tooLarge[i])
            out.problems << tr("Dokumendi summa liiga suur: ") + who;
        else if (p.cents < 0)
            out.problems << tr("Dokumendi summa negatiivne: ") + who;
        else if (p.cents == 0)
            out.problems << tr("Dokumendi summa on null: ") + who;
        if (p.docNo.isEmpty())
            out.problems << tr("Dokumendi number puudu: ") + who;
        // Lengths are measured on the cleaned text and reported, not cut: a shortened number or
        // reference would identify something else.
        if (p.docNo.size() > kMaxIdLength)
            out.problems << tr("Dokumendi number liiga pikk: ") + who;
        if (p.refNo.size() > kMaxIdLength)
            out.problems << tr("Viitenumber liiga pikk: ") + who;
    }
    // Comes after the last database read; from here on only values already in memory are used.
    if (!booksAsMarked(versions, mark, &error))
        return failWith(error);
    if (out.payments.isEmpty())
        out.problems << tr("Sobivaid maksedokumente polnud");
    // A read without orders gives two lines, the one above and this one, because its total is zero
    // too.
    if (totalCents == 0)
        out.problems << tr("Ülekandesumma null");
    else if (totalCents > kMaxTotalCents)
        out.problems << tr("Ülekandesumma liiga suur");
    return out;
}

QString SepaProblemsQtf(const QStringList &problems)
{
    QString qtf;
    // The paragraph mark is added after the escaping, so a "&" within a name stays text.
    for (const QString &p : problems)
        qtf += qtfEscape(p) + QStringLiteral(" &");
    return qtf;
}

namespace {

// The orders' payment state set to "0" in one transaction.
bool markExported(const QSqlDatabase &db, const QList<qint64> &ids, QString *error)
{
    // All the updates below belong to this one transaction, so an early return leaves none of them
    // in force.
    Transaction t(db);
    if (!t.isOpen()) {
        *error = t.error();
        return false;
    }
    // A few statements of many ids each instead of one per order.
    constexpr qsizetype kChunk = 500;
    sql::Query q(db);
    // 1200 ids make statements of 500, 500 and 200. An empty list runs no update and only commits.
    for (qsizetype i = 0; i < ids.size(); i += kChunk) {
        QVariantList chunk;
        for (qsizetype j = i; j < qMin(ids.size(), i + kChunk); ++j)
            chunk.append(ids[j]);
        if (!q.exec(sql::Update(col::DOCHEADER)
                        .set(col::PAYMENTSTATE, QVariant(QStringLiteral("0")))
                        .where(sql::in(Expr(col::ID), chunk)))) {
            *error = q.error();
            return false; // rolled back
        }
    }
    if (!t.commit()) {
        *error = t.error();
        return false;
    }
    return true;
}

} // namespace

bool CommitSepaExport(const QSqlDatabase &db, const QString &path, const QByteArray &bytes, const QList<qint64> &ids,
                      QString *error, const std::function<bool()> &poll)
{
    // Write the file, mark the orders, or put the earlier file back.
    FileReplacement file(path);
    // The earlier file has to be kept before the new one takes its place, or restoreEarlier()
    // would have nothing to put back.
    file.keepEarlier();
    bool written = file.open(QIODevice::WriteOnly);
    // Written some at a time, the window answering between two parts; a
    // cancel leaves the target and the orders as they were.
    if (written) {
        const PartsWritten parts = writeInParts(file, bytes, poll);
        if (parts == PartsWritten::Cancelled) {
            // The empty text is how a caller tells a cancel from a failure, as both return false.
            if (error)
                error->clear();
            return false;
        }
        written = parts == PartsWritten::Done;
    }
    // A file not fully written never gets to commit(). The orders are marked only after commit()
    // succeeds; the other way round, a failed write could leave orders marked as exported with no
    // file to show for it.
    if (!written || !file.commit()) {
        if (error)
            *error = file.failure();
        return false; // the target and the orders as they were
    }
    // markExported writes through its error pointer unconditionally, while the caller's may be
    // null, hence the local text.
    QString marking;
    if (markExported(db, ids, &marking))
        return true;
    // If putting the file back fails too, the caller gets both reasons, one per line.
    if (!file.restoreEarlier())
        marking += u'\n' + file.failure();
    if (error)
        *error = marking;
    return false;
}
