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
#include "assetbooks.h"
#include "panelbench.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/companydata.h"
#include "ui/report.h"
#include "ui/reportprogress_fortests.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int kAssets = 20000;
constexpr int kRounds = 5;

bool generate(const QSqlDatabase &db)
{
    return bench::generateAssetBooks(db, {kAssets, 24, QDate(2023, 1, 1), 2015, 8, 1000, true});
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
    reportprogress::setTestHook([](int, int) { return false; }); // no progress window in the way

    // 1. The panel's run, from "&Vali" to page 1 of the report window painted.
    std::vector<double> runs;
    QString body;
    for (int round = 0; round < kRounds; ++round) {
        FixAssetsReport panel;
        panel.dateToEdit.SetData(date);
        // Page 1 may show before the last lines: the whole body once it is timed.
        const double shown = bench::msToPageOne([&panel] { panel.selectBtn.click(); }, nullptr,
                                                [&body](Report &report) {
                                                    report.finishBody();
                                                    body = report.body();
                                                });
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
