// The payment documents on a large company: the generated trading company
// (50,000 sales and 50,000 purchase invoices), 10,000 of the purchase
// invoices unpaid to one supplier, and 50,000 bank payment orders that paid
// the other purchase invoices, saved as the program saves them (so every
// invoice's PAYSUM is its total less the payment rows naming it); then
//   1. saving a payment order that settles 20 of the supplier's invoices
//      (validation and the save with the settlement), 100 times;
//   2. opening the picker on the supplier's 10,000 unpaid invoices, painted;
//   3. opening the list of the 50,000 payment orders, painted.
// Prints the times; run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_payments [--keep FILE]

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "documents/settlement.h"
#include "payments/dialogs/paydoclistdlg.h"
#include "payments/paymentdocument.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "payments/paymentstore.h"
#include "shell/companydata.h"
#include "tradecompany.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kInvoices = 50000;
constexpr int kUnpaid = 10000;
constexpr int kPayments = 50000;
const QString kSupplier = QStringLiteral("TARNIJA");

// The supplier with its unpaid invoices, and the payment orders that paid
// the other purchase invoices: saved one by one through the program's own
// payment store (rows, entries, and every invoice's remainder set by the
// settlement rule), all in one transaction. The first 10,000 of those
// invoices are paid by two orders each, the rest by one.
bool addPayments(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    Transaction t(db);
    if (!t.isOpen()
        || !bench::run(q, QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, ROWTYPE) values ('1010', 'Pank', 'A')"))
        || !bench::run(q, QStringLiteral("insert into CLIENT (CLIENTID, NAME, PAYTERM) values ('TARNIJA', 'Tarnija OÜ', '7')"))
        || !bench::run(q,
                       QStringLiteral("update DOCHEADER set CLIENTID = 'TARNIJA', REFNO = NULL where ID in "
                                      "(select ID from DOCHEADER where DOCTYPE = 'B' order by ID limit %1)")
                           .arg(kUnpaid))
        || !bench::run(q,
                       QStringLiteral("update ENTRIES set CLIENTID = 'TARNIJA' where DOCID in "
                                      "(select ID from DOCHEADER where CLIENTID = 'TARNIJA')")))
        return false;
    // Every invoice's remainder from the rows that pay it (none yet): the
    // generated company marks some paid without a payment.
    QList<qint64> invoices;
    if (!bench::run(q, QStringLiteral("select ID from DOCHEADER where DOCTYPE in ('A', 'B') order by ID")))
        return false;
    while (q.next())
        invoices.append(q.value(0).toLongLong());
    if (!settleInvoices(db, invoices))
        return false;

    struct Invoice {
        qint64 id;
        QVariant docNo, client, account, total;
    };
    std::vector<Invoice> toPay;
    if (!bench::run(q,
                    QStringLiteral("select ID, DOCNO, CLIENTID, ACCOUNT, TOTALSUM from DOCHEADER "
                                   "where DOCTYPE = 'B' and CLIENTID <> 'TARNIJA' order by ID")))
        return false;
    while (q.next())
        toPay.push_back({q.value(0).toLongLong(), q.value(1), q.value(2), q.value(3), q.value(4)});
    const int twice = kPayments - int(toPay.size()); // invoices paid in two halves
    if (twice < 0 || twice > int(toPay.size()))
        return false;
    PaymentStore store(db);
    int n = 0;
    const auto pay = [&](const Invoice &inv, qint64 cents) {
        const QString date = QStringLiteral("%1-%2-%3")
                                 .arg(2010 + n % 6)
                                 .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        PaymentDocument d = store.create(QStringLiteral("E"), QDate::fromString(date, Qt::ISODate));
        d.header.ENTRYNO = 200000 + n;
        d.entryNoPreset = false;
        d.header.DOCNO = QStringLiteral("MK-%1").arg(n);
        d.header.CLIENTID = inv.client;
        d.header.ACCOUNT = QStringLiteral("1010");
        d.header.paymentState = n % 4 == 0;
        PayRow r;
        r.DESCRIPTION = payCalc::invoiceRowText(inv.docNo);
        r.SUM = CentsMoney(cents);
        r.ACCOUNT = inv.account;
        r.IDOCNO = inv.docNo;
        r.IDOCID = inv.id;
        d.rows.push_back(r);
        payCalc::recalcTotal(d);
        ++n;
        QString error;
        if (store.check(d) || !store.save(d, &error)) {
            std::fprintf(stderr, "payment order %d not saved: %s\n", n, qPrintable(error));
            return false;
        }
        return true;
    };
    for (size_t k = 0; k < toPay.size(); ++k) {
        const qint64 total = CentsOf(ValueToDouble(toPay[k].total));
        if (int(k) < twice) {
            if (!pay(toPay[k], total / 2) || !pay(toPay[k], total - total / 2))
                return false;
        } else if (!pay(toPay[k], total)) {
            return false;
        }
    }
    // The next entry number follows the highest one taken, as the savers
    // would have left it.
    return n == kPayments
        && bench::run(q, QStringLiteral("update SETTINGS set ENTRYNO = (select max(ENTRYNO) + 1 from DOCHEADER) where ID = 1"))
        && t.commit();
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString keep;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = QString::fromLocal8Bit(argv[i + 1]);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("company.db"));
    {
        QFile file(path); // a company file exists before it is opened
        file.open(QIODevice::WriteOnly);
    }
    QElapsedTimer t;
    t.start();
    if (!openCompanyDb(path) || !bench::generate(companyDb(), kInvoices) || !addPayments(companyDb())) {
        std::fprintf(stderr, "company not generated: %s\n", qPrintable(lastDbError()));
        return 1;
    }
    std::printf("generated %d sales and %d purchase invoices (%d unpaid to one supplier) and %d payment orders: %.0f ms\n",
                kInvoices, kInvoices, kUnpaid, kPayments, ms(t));
    LoadCompanyData();
    PaymentStore store(companyDb());

    // 1. A payment order settling 20 invoices, saved again and again.
    std::vector<OpenInvoice> open;
    if (!store.openInvoices(kSupplier, QStringLiteral("E"), -1, {}, open) || int(open.size()) < kUnpaid) {
        std::fprintf(stderr, "unpaid invoices not found (%d)\n", int(open.size()));
        return 1;
    }
    std::vector<double> times;
    for (int n = 0; n < 100; ++n) {
        PaymentDocument d = store.create(QStringLiteral("E"), QDate(2016, 1, 15));
        d.header.DOCNO = QStringLiteral("B-%1").arg(n);
        d.header.CLIENTID = kSupplier;
        d.header.ACCOUNT = QStringLiteral("1010");
        d.header.paymentState = true;
        for (int k = 0; k < 20; ++k) {
            const OpenInvoice &inv = open[size_t(n * 20 + k)];
            PayRow r;
            r.DESCRIPTION = payCalc::invoiceRowText(inv.DOCNO);
            r.SUM = inv.unpaid;
            r.ACCOUNT = inv.ACCOUNT;
            r.IDOCNO = inv.DOCNO;
            r.IDOCID = inv.id;
            d.rows.push_back(r);
        }
        payCalc::recalcTotal(d);
        t.restart();
        if (store.check(d)) {
            std::fprintf(stderr, "payment %d not valid\n", n);
            return 1;
        }
        QString error;
        if (!store.save(d, &error)) {
            std::fprintf(stderr, "payment %d not saved: %s\n", n, qPrintable(error));
            return 1;
        }
        times.push_back(ms(t));
    }
    double sum = 0;
    for (double x : times)
        sum += x;
    std::sort(times.begin(), times.end());
    std::printf("saving a payment order settling 20 invoices (validation and save, 100 saves): mean %.2f ms, median %.2f ms, "
                "max %.2f ms\n",
                sum / double(times.size()), times[times.size() / 2], times.back());

    // 2. The picker on the supplier's unpaid invoices (2,000 of them now paid).
    for (int round = 0; round < 3; ++round) {
        t.restart();
        PaymentListDlg picker(kSupplier, QStringLiteral("E"), QString(), false);
        picker.resize(900, 600);
        picker.show();
        picker.gridCtrl.viewport()->grab();
        std::printf("picker of %d unpaid invoices: opened and painted in %.1f ms\n", picker.gridCtrl.GetCount(), ms(t));
        picker.hide();
    }

    // 3. The list of the payment orders: its query alone, then the panel.
    for (int round = 0; round < 3; ++round) {
        t.restart();
        QList<QVariantList> rows;
        payList::load(companyDb(), QStringLiteral("E"), FilterSettings(), rows);
        std::printf("list query of %d payment orders: %.1f ms\n", int(rows.size()), ms(t));
    }
    for (int round = 0; round < 3; ++round) {
        t.restart();
        PayDocListDlg list(QStringLiteral("E"));
        list.resize(900, 600);
        list.show();
        list.gridCtrl.viewport()->grab();
        std::printf("list of %d payment orders: opened and painted in %.1f ms\n", list.gridCtrl.GetCount(), ms(t));
        list.hide();
    }

    store = PaymentStore(QSqlDatabase());
    closeCompanyDb();
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        if (!QFile::copy(path, keep)) {
            std::fprintf(stderr, "company not kept in %s\n", qPrintable(keep));
            return 1;
        }
        std::printf("company kept in %s\n", qPrintable(keep));
    }
    return 0;
}
