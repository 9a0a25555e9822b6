// The two files handed out: the "KMD INF" annex of a month of 50,000
// invoices at two rates (half sales, half purchases, 500 clients), and the
// SEPA file of 10,000 payment orders (read, checked, written, states set).
// Prints the median and the spread of five runs of each.
//
//   build/rel/bench/bench_vat_sepa [--keep FILE] [--out DIR]
//
// --keep FILE leaves the generated company there; --out DIR leaves the
// annex (kmdinf.csv) and makse.xml of the runs there.

#include "data/savefile.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "exports/sepafile.h"
#include "exports/sepaorders.h"
#include "exports/taxfigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

constexpr int kInvoices = 50000;
constexpr int kClients = 500;
constexpr int kOrders = 10000;
constexpr int kRuns = 5;

bool run(QSqlQuery &q, const QString &text, const QVariantList &values = {})
{
    if (!q.prepare(text))
        return false;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Clients, invoices with one tax row per rate, and payment orders marked for payment.
bool generate(const QSqlDatabase &db)
{
    return runInTransaction(db, [&] {
        QSqlQuery q(db);
        for (const QString &s : schema::creationStatements())
            if (!q.exec(s))
                return false;
        if (!run(q,
                 QStringLiteral("insert into ORGANISATION (ID, NAME, REGNO, COUNTRYCODE, MONEY) values "
                                "(1, 'Näidis OÜ', '12345678', 'EE', 'EUR')")))
            return false;
        QSqlQuery client(db), header(db), row(db);
        client.prepare(QStringLiteral("insert into CLIENT (CLIENTID, NAME, REGNO, ACCOUNTNO, BANK, COUNTRYCODE, CITY, "
                                      "ADDRESS) values (?, ?, ?, 'EE382200221020145685', 'HABAEE2X', 'EE', 'Tallinn', "
                                      "'Sadama 2')"));
        for (int c = 0; c < kClients; ++c) {
            client.bindValue(0, QStringLiteral("K%1").arg(c, 4, 10, QLatin1Char('0')));
            client.bindValue(1, QStringLiteral("Klient & Co %1 õäöü").arg(c));
            client.bindValue(2, QString::number(10000000 + c));
            if (!client.exec())
                return false;
        }
        header.prepare(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                      "TOTALSUM, PAYMENTSTATE, INFO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, TAXID, DESCRIPTION, AMOUNT, PRICE, SUM) "
                                   "values (?, ?, ?, ?, ?, ?, ?)"));
        qint64 id = 0;
        for (int i = 0; i < kInvoices; ++i) {
            ++id;
            const QString date = QStringLiteral("2025-05-%1").arg(1 + i % 31, 2, 10, QLatin1Char('0'));
            const double base20 = 100 + (i % 997) * 1.37, base9 = 20 + (i % 89) * 0.51;
            const double tax20 = std::floor(base20 * 20 + 0.5) / 100, tax9 = std::floor(base9 * 9 + 0.5) / 100;
            const QVariantList h{id,
                                 i % 2 ? QStringLiteral("B") : QStringLiteral("A"),
                                 QStringLiteral("N%1").arg(i),
                                 date,
                                 date,
                                 QStringLiteral("K%1").arg(i % kClients, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("1200"),
                                 base20 + tax20 + base9 + tax9,
                                 QVariant(),
                                 QVariant()};
            for (int k = 0; k < h.size(); ++k)
                header.bindValue(k, h[k]);
            if (!header.exec())
                return false;
            for (const auto &[taxId, base, rate, tax] :
                 {std::tuple{QStringLiteral("20"), base20, 20.0, tax20}, std::tuple{QStringLiteral("9"), base9, 9.0, tax9}}) {
                const QVariantList r{id, QStringLiteral("S"), taxId, QStringLiteral("KM"), base, rate, tax};
                for (int k = 0; k < r.size(); ++k)
                    row.bindValue(k, r[k]);
                if (!row.exec())
                    return false;
            }
        }
        for (int i = 0; i < kOrders; ++i) {
            ++id;
            const QVariantList h{id,
                                 QStringLiteral("E"),
                                 QStringLiteral("M%1").arg(i),
                                 QStringLiteral("2025-06-01"),
                                 QStringLiteral("2025-06-01"),
                                 QStringLiteral("K%1").arg(i % kClients, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("1010"),
                                 10 + (i % 1000) * 0.37,
                                 QStringLiteral("1"),
                                 QStringLiteral("Arve <%1>").arg(i)};
            for (int k = 0; k < h.size(); ++k)
                header.bindValue(k, h[k]);
            if (!header.exec())
                return false;
            const QVariantList r{id, QStringLiteral("R"), QVariant(), QStringLiteral("Kaup"), QVariant(), QVariant(), QVariant()};
            for (int k = 0; k < r.size(); ++k)
                row.bindValue(k, r[k]);
            if (!row.exec())
                return false;
        }
        return true;
    });
}

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", what, ms[ms.size() / 2], ms.front(), ms.back(),
                ms.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString keep, out;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--keep"))
            keep = args[i + 1];
        else if (args[i] == QStringLiteral("--out"))
            out = args[i + 1];
    }
    QTemporaryDir tmp;
    const QString file = keep.isEmpty() ? tmp.filePath(QStringLiteral("vat_sepa.db")) : keep;
    QFile::remove(file);
    const QString outDir = out.isEmpty() ? tmp.path() : out;
    QDir().mkpath(outDir);

    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        QElapsedTimer t;
        t.start();
        if (!db.open() || !generate(db)) {
            std::fprintf(stderr, "the company could not be generated\n");
            return 1;
        }
        std::printf("generated %d invoices, %d payment orders in %.1f s\n", kInvoices, kOrders, t.elapsed() / 1000.0);

        std::vector<double> annex, sepa;
        for (int r = 0; r < kRuns; ++r) {
            t.start();
            const KmdInfResult k =
                buildKmdInf(db, {QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31")}, QStringLiteral("12345678"));
            ok = k.status == KmdInfResult::Ok && saveFileAtomic(QDir(outDir).filePath(QStringLiteral("kmdinf.csv")), k.bytes);
            annex.push_back(t.nsecsElapsed() / 1e6);
            if (!ok)
                break;

            QSqlQuery reset(db);
            ok = reset.exec(QStringLiteral("update DOCHEADER set PAYMENTSTATE = '1' where DOCTYPE = 'E'"));
            t.start();
            const SepaAccount account{QStringLiteral("1010"), QStringLiteral("EE382200221020145685"), QStringLiteral("HABAEE2X")};
            const SepaOrders orders = ReadSepaOrders(db, account.account, QStringLiteral("2025-05-31"));
            ok = ok && !orders.readFailed && orders.problems.isEmpty() && orders.payments.size() == kOrders;
            QList<qint64> ids;
            for (const SepaPayment &p : orders.payments)
                ids.append(p.id);
            const QByteArray bytes = SepaDocument(
                orders.payments, SepaDebtorOf(account, QStringLiteral("Näidis OÜ"), QStringLiteral("EE"), QStringLiteral("EUR")),
                SepaDateTimeText());
            QString error;
            ok = ok && CommitSepaExport(db, QDir(outDir).filePath(QStringLiteral("makse.xml")), bytes, ids, &error);
            sepa.push_back(t.nsecsElapsed() / 1e6);
            if (!ok) {
                std::fprintf(stderr, "export failed: %s %s\n", qPrintable(error), qPrintable(orders.problems.join(u'|')));
                break;
            }
        }
        if (ok) {
            report("KMD INF annex, 50,000 invoices", annex);
            report("SEPA export, 10,000 orders", sepa);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok ? 0 : 1;
}
