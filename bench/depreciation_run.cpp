// The monthly depreciation run on a large register: a generated company with
// 10,000 fixed assets over several accounts and departments, every fourth
// taken over with depreciation written off up to 31.12.2024; one monthly run
// (one transaction) and the delete of the document it wrote, timed, each
// repetition checked to book the same and to leave the register as it was;
// then three monthly runs left in the file with --keep, every document
// checked to balance. Run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_depreciation_run [--assets N] [--runs N] [--keep FILE]

#include "bookscheck.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"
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
                       "CACCOUNT, DEPREC, LASTCALCDATE) values (?, ?, 'SEADE', ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < assets; ++i) {
        const int k = i % 4;
        const double price = 500.0 + (i % 97) * 37.5;
        q.addBindValue(QStringLiteral("PV%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Põhivara %1").arg(i));
        q.addBindValue(QStringLiteral("20%1-%2-15").arg(15 + i % 9).arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        q.addBindValue(price);
        q.addBindValue(i % 3 == 0 ? 33.33 : 20.0);
        q.addBindValue(QStringLiteral("OS%1").arg(k));
        q.addBindValue(QStringLiteral("172%1").arg(k));
        q.addBindValue(QStringLiteral("172%1").arg(k));
        q.addBindValue(QStringLiteral("5300%1").arg(k));
        // A take-over: half of the price written off before the program.
        q.addBindValue(k == 0 ? QVariant(RoundCents(price / 2)) : QVariant());
        q.addBindValue(k == 0 ? QVariant(QStringLiteral("2024-12-31")) : QVariant());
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

    // The register as a text, to see a delete put it back as it was.
    const auto registerText = [] {
        QSqlQuery q(companyDb());
        q.exec(QStringLiteral("select group_concat(ITEMID || ':' || ifnull(DEPREC, '') || ':' || ifnull(LASTCALCDATE, ''), ';') "
                              "from FIXASSETS"));
        return q.next() ? q.value(0).toString() : QString();
    };
    const QString registerBefore = registerText();
    std::vector<double> runMs, deleteMs;
    int rows = 0;
    QString firstTotal;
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
        const QString total = AmountText(
            bench::scalarOf(companyDb(), QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(r.documentId())), 2);
        if (i == 0)
            firstTotal = total;
        t.restart();
        const DeleteOutcome out = deleteLatestDepreciationDoc(companyDb(), r.documentId());
        if (!out.deleted) {
            std::fprintf(stderr, "delete failed: %s%s\n", qPrintable(out.refusal), qPrintable(out.error));
            return 1;
        }
        deleteMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (total != firstTotal || registerText() != registerBefore) {
            std::fprintf(stderr, "repetition %d booked %s after %s, or the delete left the register changed\n", i + 1,
                         qPrintable(total), qPrintable(firstTotal));
            return 1;
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("monthly run (%d rows, one transaction, total %s): median %.0f ms\n", rows, qPrintable(firstTotal),
                median(runMs));
    std::printf("delete of that document (register back as it was, each repetition the same total): median %.0f ms\n",
                median(deleteMs));

    for (const char *end : {"2025-01-31", "2025-02-28", "2025-03-31"}) {
        DepreciationRun r(companyDb());
        if (!r.run(QString::fromLatin1(end))) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(r.error()));
            return 1;
        }
    }
    const bool sound = bench::everyDocumentBalances(companyDb());
    if (!keep.isEmpty())
        std::printf("company after three monthly runs: %s\n", qPrintable(keep));
    closeCompanyDb();
    return sound ? 0 : 1;
}
