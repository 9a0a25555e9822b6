// The fixed-asset register of a large company through its panel, without
// filters, from "&Vali" to page 1 of the report window painted; then its
// data step alone.
//
//   QT_QPA_PLATFORM=offscreen ./bench_registers_assets [company.db] [--to YYYY-MM-DD] [--keep FILE]
//
// Without a file it generates a company of 20,000 assets in ten types (every
// eleventh untyped, one in twenty written off) with a monthly depreciation
// document for 2023 and 2024 holding a "D" row per asset (480,000 rows);
// --keep FILE keeps it. A given file is only read. The register is taken on
// the --to date (default 30.06.2024); prints the medians of five rounds and
// the figures of "Kokku".

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "panelbench.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/companydata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int kAssets = 20000;
constexpr int kTypes = 10;
constexpr int kRounds = 5;

bool exec(QSqlQuery &q, const QString &text)
{
    if (q.exec(text))
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(text));
    return false;
}

bool generate(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!exec(q, s))
            return false;
    Transaction t(db);
    if (!exec(q, QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Suur OÜ')")))
        return false;
    for (int i = 0; i < kTypes; ++i)
        if (!exec(q, QStringLiteral("insert into FIXASSETSTYPE (ITEMTYPE, NAME) values ('T%1', 'Liik %1')").arg(i)))
            return false;
    q.prepare(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE, WRITEOFFDATE) "
                             "values (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kAssets; ++i) {
        q.addBindValue(QStringLiteral("PV%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Põhivara number %1").arg(i));
        q.addBindValue(i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("T%1").arg(i % kTypes)));
        q.addBindValue(1000.0 + i % 997);
        q.addBindValue(24 * 10.0);
        q.addBindValue(QStringLiteral("%1-%2-01").arg(2015 + i % 8).arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        q.addBindValue(i % 20 == 0 ? QVariant(QStringLiteral("2024-03-15")) : QVariant());
        if (!q.exec())
            return false;
    }
    QSqlQuery row(db);
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (?, 'D', ?, 10)"));
    for (int m = 0; m < 24; ++m) {
        const QDate end = QDate(2023 + m / 12, 1 + m % 12, 1).addMonths(1).addDays(-1);
        q.prepare(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values ('L', ?, ?, ?)"));
        q.addBindValue(QStringLiteral("PV-%1").arg(m + 1));
        q.addBindValue(SqlDateText(end));
        q.addBindValue(SqlDateText(end));
        if (!q.exec())
            return false;
        const QVariant doc = q.lastInsertId();
        for (int i = 0; i < kAssets; ++i) {
            row.addBindValue(doc);
            row.addBindValue(QStringLiteral("PV%1").arg(i, 5, 10, QLatin1Char('0')));
            if (!row.exec())
                return false;
        }
    }
    return t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::CompanyArgs args;
    if (const int rc =
            bench::parseCompanyArgs(argc, argv, args, "bench_registers_assets [company.db] [--to YYYY-MM-DD] [--keep FILE]"))
        return rc;
    const QDate date = args.to.isValid() ? args.to : QDate(2024, 6, 30);
    QTemporaryDir dir;
    if (!bench::openCompany(args, dir, QStringLiteral("assets.db"), generate))
        return 1;
    LoadCompanyData();
    ParamsLocal().clear();
    ReportProgress::setTestHook([](int, int) { return false; }); // no progress window in the way

    // 1. The panel's run, from "&Vali" to page 1 of the report window painted.
    std::vector<double> runs;
    QString body;
    for (int round = 0; round < kRounds; ++round) {
        FixAssetsReport panel;
        panel.dateToEdit.SetData(date);
        const double shown = bench::msToPageOne([&panel] { panel.selectBtn.click(); }, &body);
        if (shown < 0) {
            std::fprintf(stderr, "no report window\n");
            return 1;
        }
        runs.push_back(shown);
    }
    std::printf("register on %s, no filters, from \"&Vali\" to page 1 on screen: median %.0f ms of %d\n",
                qPrintable(DateDisplayText(date)), bench::median(runs), kRounds);

    // 2. The data step alone.
    std::vector<double> load;
    FixAssetFigures figures;
    for (int round = 0; round < kRounds; ++round) {
        sql::ScratchDatabase scratch;
        if (!scratch.execAll(FixAssetRegister::createStatements())) {
            std::fprintf(stderr, "no scratch table\n");
            return 1;
        }
        FixAssetRegister reg(companyDb(), scratch.db());
        QElapsedTimer t;
        t.start();
        if (!reg.Load({date, {}, {}, {}, {}}, [] { return true; }) || !reg.Figures(figures)) {
            std::fprintf(stderr, "data step: %s\n", qPrintable(reg.error()));
            return 1;
        }
        load.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("data step (company to asset lines): median %.0f ms of %d; %lld assets\n", bench::median(load), kRounds,
                static_cast<long long>(std::accumulate(figures.groups.cbegin(), figures.groups.cend(), qsizetype(0),
                                                       [](qsizetype n, const FixAssetGroup &g) { return n + g.lines.size(); })));
    const qsizetype total = body.lastIndexOf(QStringLiteral("Kokku"));
    std::printf("%s\n", total >= 0 ? qPrintable(body.mid(total)) : "no total");
    return 0;
}
