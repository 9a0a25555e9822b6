// The two files handed out: the "KMD INF" annex of a month of 50,000
// invoices at two rates (half sales, half purchases, 500 clients), and the
// SEPA file of 10,000 payment orders (read, checked, written, states set).
// Prints the median and the spread of five runs of each.
//
//   build/rel/bench/bench_vat_sepa [--keep FILE] [--out DIR]
//
// --keep FILE leaves the generated company there; --out DIR leaves the
// annex (kmdinf.csv) and makse.xml of the runs there.

#include "exportbooks.h"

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

// The sizes go to the generator, but the labels of the final report spell them out as text, so a
// change here needs one there too.
constexpr int kInvoices = 50000;
constexpr int kClients = 500;
constexpr int kOrders = 10000;
constexpr int kRuns = 5;

// Takes the times by value, so sorting leaves the caller's order alone. The list must not be
// empty. With five runs the median is element 2, the third fastest; an even number would give the
// upper of the two middle ones.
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
    // An option counts only if an argument follows it, so a trailing --keep is ignored. Values are
    // scanned as well: "--keep --out x" sets keep to "--out" and out to "x".
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--keep"))
            keep = args[i + 1];
        else if (args[i] == QStringLiteral("--out"))
            out = args[i + 1];
    }
    QTemporaryDir tmp;
    const QString file = keep.isEmpty() ? tmp.filePath(QStringLiteral("vat_sepa.db")) : keep;
    // Generation has to start from an empty database, so a file already at the --keep path is
    // deleted.
    QFile::remove(file);
    const QString outDir = out.isEmpty() ? tmp.path() : out;
    QDir().mkpath(outDir);

    bool ok = false;
    {
        // The inner block ends the life of db and the queries before removeDatabase, which Qt
        // requires to be called with no connection object still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        QElapsedTimer t;
        t.start();
        if (!db.open() || !bench::generateExportBooks(db, {kInvoices, kClients, kOrders})) {
            std::fprintf(stderr, "the company could not be generated\n");
            return 1;
        }
        std::printf("generated %d invoices, %d payment orders in %.1f s\n", kInvoices, kOrders, t.elapsed() / 1000.0);

        std::vector<double> annex, sepa;
        for (int r = 0; r < kRuns; ++r) {
            t.start();
            const KmdInfResult k =
                buildKmdInf(db, {QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31")}, QStringLiteral("12345678"));
            // The annex time covers both building the bytes and saving them to disk.
            ok = k.status == KmdInfResult::Ok && saveFileAtomic(QDir(outDir).filePath(QStringLiteral("kmdinf.csv")), k.bytes);
            annex.push_back(t.nsecsElapsed() / 1e6);
            if (!ok)
                break;

            // The export changes the payment states, so they are put back before each run, and
            // before the clock starts, to give every run the same 10,000 orders.
            QSqlQuery reset(db);
            ok = reset.exec(QStringLiteral("update DOCHEADER set PAYMENTSTATE = '1' where DOCTYPE = 'E'"));
            t.start();
            const SepaAccount account{QStringLiteral("1010"), QStringLiteral("EE382200221020145685"), QStringLiteral("HABAEE2X")};
            const SepaOrders orders = ReadSepaOrders(db, account.account, QStringLiteral("2025-05-31"));
            // A run that reads fewer orders or meets a problem fails instead of passing as a fast
            // one.
            ok = ok && !orders.readFailed && orders.problems.isEmpty() && orders.payments.size() == kOrders;
            QList<qint64> ids;
            for (const SepaPayment &p : orders.payments)
                ids.append(p.id);
            const QByteArray bytes = SepaDocument(
                orders.payments, SepaDebtorOf(account, QStringLiteral("Näidis OÜ"), QStringLiteral("EE"), QStringLiteral("EUR")),
                SepaDateTimeText());
            QString error;
            // Once ok is false the commit is skipped, so a failed read neither writes the file nor
            // sets states. The ids are those of the payments in the document.
            ok = ok && CommitSepaExport(db, QDir(outDir).filePath(QStringLiteral("makse.xml")), bytes, ids, &error);
            sepa.push_back(t.nsecsElapsed() / 1e6);
            if (!ok) {
                // Prints both texts, since error stays empty when the failure came before the
                // commit.
                std::fprintf(stderr, "export failed: %s %s\n", qPrintable(error), qPrintable(orders.problems.join(u'|')));
                break;
            }
        }
        // Reached with ok set only after all five runs, so both lists are full.
        if (ok) {
            report("KMD INF annex, 50,000 invoices", annex);
            report("SEPA export, 10,000 orders", sepa);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok ? 0 : 1;
}
