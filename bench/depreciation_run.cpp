// The monthly depreciation run on a large register: a generated company with
// 10,000 fixed assets over several accounts and departments; one monthly run
// (one transaction) and the delete of the document it wrote, timed; then three
// monthly runs left in the file with --keep. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_depreciation_run [--assets N] [--runs N] [--keep FILE]

#include "data/globals.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "fixedassets/deprecdoc.h"
#include "fixedassets/deprecrun.h"
#include "shell/companydata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool run(QSqlQuery &q, const QString &text)
{
    if (q.exec(text))
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(text));
    return false;
}

bool generate(const QSqlDatabase &db, int assets)
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!run(q, s))
            return false;
    Transaction t(db);
    for (int i = 0; i < 4; ++i) {
        for (const char *base : {"172", "5300"}) {
            const QString code = QStringLiteral("%1%2").arg(QLatin1String(base)).arg(i);
            if (!run(q, QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, ROWTYPE) values ('%1', 'Konto %1', 'A')").arg(code)))
                return false;
        }
        if (!run(q, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('OS%1', 'Osakond %1')").arg(i)))
            return false;
    }
    if (!run(q, QStringLiteral("insert into SETTINGS (ID, ENTRYNO, AUTOADDNO) values (1, 1, '1')")))
        return false;
    q.prepare(
        QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, DEPARTMENTID, ACCOUNT, DACCOUNT, "
                       "CACCOUNT) values (?, ?, 'SEADE', ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < assets; ++i) {
        const int k = i % 4;
        q.addBindValue(QStringLiteral("PV%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Põhivara %1").arg(i));
        q.addBindValue(QStringLiteral("20%1-%2-15").arg(15 + i % 9).arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        q.addBindValue(500.0 + (i % 97) * 37.5);
        q.addBindValue(i % 3 == 0 ? 33.33 : 20.0);
        q.addBindValue(QStringLiteral("OS%1").arg(k));
        q.addBindValue(QStringLiteral("172%1").arg(k));
        q.addBindValue(QStringLiteral("172%1").arg(k));
        q.addBindValue(QStringLiteral("5300%1").arg(k));
        if (!q.exec()) {
            std::fprintf(stderr, "failed: asset insert\n");
            return false;
        }
    }
    return t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int assets = 10000;
    int runs = 5;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--assets"))
            assets = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
    }
    QTemporaryDir dir;
    const QString path = keep.isEmpty() ? dir.filePath(QStringLiteral("bench.db")) : keep;
    QFile::remove(path);
    {
        // The company is made on a connection of its own; the program then
        // opens it as it opens any company file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
        db.setDatabaseName(path);
        const bool made = db.open() && generate(db, assets);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("generate"));
        if (!made)
            return 1;
    }
    if (!openCompanyDb(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    LoadCompanyData();
    std::printf("assets: %d, repetitions: %d\n", assets, runs);

    std::vector<double> runMs, deleteMs;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        DepreciationRun r(companyDb());
        QElapsedTimer t;
        t.start();
        if (!r.run(QStringLiteral("2025-01-31"))) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(r.error()));
            return 1;
        }
        runMs.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = r.rowCount();
        t.restart();
        const DeleteOutcome out = deleteLatestDepreciationDoc(companyDb(), r.documentId());
        if (!out.deleted) {
            std::fprintf(stderr, "delete failed: %s%s\n", qPrintable(out.refusal), qPrintable(out.error));
            return 1;
        }
        deleteMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("monthly run (%d rows, one transaction): median %.0f ms\n", rows, median(runMs));
    std::printf("delete of that document: median %.0f ms\n", median(deleteMs));

    for (const char *end : {"2025-01-31", "2025-02-28", "2025-03-31"}) {
        DepreciationRun r(companyDb());
        if (!r.run(QString::fromLatin1(end))) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(r.error()));
            return 1;
        }
    }
    if (!keep.isEmpty())
        std::printf("company after three monthly runs: %s\n", qPrintable(keep));
    closeCompanyDb();
    return 0;
}
