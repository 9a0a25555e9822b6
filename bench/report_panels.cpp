// Every report panel of the reports column on years of books: the longest
// step of the event loop and the time to page 1.
//
//   QT_QPA_PLATFORM=offscreen ./bench_report_panels [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//       [--rounds N] [--keep FILE] [--panel NAME] [--shape years|trade|cash|assets|month|orders] [--years N]
//       [--vouchers N] [--assets N] [--body FILE]
//
// Without a file it generates the ten years of books of tenyearbooks.h
// (100,000 vouchers, about 300,000 entry rows, 200 accounts), --years N the
// same company over N years (about 30,000 entry rows a year: 4 for some
// 100,000, 33 for some 1,000,000; --vouchers N spreads N vouchers of about
// three entry rows over those years instead), or with --shape books of
// another shape; --keep FILE keeps them. A given file is only read.
// Every panel runs over all the dates of the books unless given (the stock
// status and the fixed-assets report, which take one date, on the last), the
// cash book, and the general ledger and the day book "kontol", on the detail
// account with the most entry rows (on the cash shape its cash account). For each panel, the medians of --rounds runs (default
// 3), processor time:
//   longest step  the longest step of the event loop from "&Vali" to the
//                 last page laid out (the progress window processing events
//                 as the real one does): the longest gap between two pings
//                 of a 10 ms timer;
//   page 1        from "&Vali" to page 1 of the report window painted;
//   whole         from "&Vali" to the last page laid out (the run of the
//                 longest step).
// Then the process's peak resident memory.
// A panel that shows no report window (a message in its place) prints it.
// --body FILE writes each panel's whole report body (of its first round),
// or the file it writes, after a line with the panel's name, to FILE, to
// compare the printed figures of two builds to the byte.
// --panel NAME runs only the panel of that name, or the panels whose name
// begins with NAME (to profile one on its own).
//
// --shape gives books of another shape:
//   trade   every panel on the trading company with 100,000 sales and 100,000
//           purchase invoices and their settlements (shapebooks.h), the
//           client ledgers also in their variants "kõik" (all invoices) and
//           "tähtaeg" (the open ones due by the last date);
//   cash    every panel on the ten years with 100,000 cash documents on one
//           account (shapebooks.h);
//   assets  5,000 assets with 120 monthly depreciation documents (600,000
//           rows, assetbooks.h): the fixed-asset register on 31.01.2016
//           (595,000 later rows) and on the last date; --assets N makes
//           N assets, each depreciation document N rows;
//   month   100,000 invoices in May 2025 (exportbooks.h): "Maksud" and the
//           "KMD INF" annex;
//   orders  10,000 payment orders: the SEPA export.
// For a file written (the annex, the SEPA file) "page 1" is the time from
// "&Vali" (or the export's start) to the file written, and the longest step
// is measured to there.

#include "assetbooks.h"
#include "exportbooks.h"
#include "panelbench.h"
#include "shapebooks.h"
#include "tenyearbooks.h"

#include "core/periodpresets.h"
#include "data/globals.h"
#include "data/values.h"
#include "exports/dialogs/sepaexport.h"
#include "exports/dialogs/taxreport.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "reports/dialogs/statementpanels.h"
#include "shell/companydata.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/reportdlg.h"
#include "ui/reportprogress.h"
#include "ui/reportprogress_fortests.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr const char *kUsage =
    "bench_report_panels [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--rounds N] [--keep FILE] [--panel NAME] "
    "[--shape years|trade|cash|assets|month|orders] [--years N] [--vouchers N] [--assets N] [--body FILE]";

// The books of a shape (generated into a file of its name) and the cash
// book's account on them.
struct Shape {
    const char *name;
    std::function<bool(const QSqlDatabase &)> generate;
    std::function<QString()> cashAccount = bench::busiestAccount;
};

const Shape kShapes[] = {
    {"years", [](const QSqlDatabase &db) { return bench::generateTenYears(db); }},
    {"trade", [](const QSqlDatabase &db) { return bench::generateTrade(db); }},
    {"cash", [](const QSqlDatabase &db) { return bench::generateCash(db); }, bench::cashAccount},
    {"assets", [](const QSqlDatabase &db) { return bench::generateAssetBooks(db, {}); }},
    {"month",
     [](const QSqlDatabase &db) {
         return bench::generateExportBooks(db, {100000, 2000, 0});
     }},
    {"orders",
     [](const QSqlDatabase &db) {
         return bench::generateExportBooks(db, {0, 2000, 10000, QStringLiteral("2025-05"), SqlDateText(PeriodPresets::today())});
     }},
};

struct RunInputs {
    QDate from, to;
    QString account; // the cash book's
};

template <class Panel>
void setPeriod(Panel &panel, const RunInputs &p)
{
    if constexpr (requires { panel.dateFromEdit; })
        panel.dateFromEdit.SetData(p.from.isValid() ? QVariant(p.from) : QVariant());
    panel.dateToEdit.SetData(p.to.isValid() ? QVariant(p.to) : QVariant());
}

// "&Vali" to page 1 painted, in processor ms; -1 when no report showed.
double pageOneMs(const std::function<void()> &start)
{
    const double cpu = bench::cpuSeconds();
    double ms = -1;
    bench::msToPageOne(start, nullptr, [&](Report &) { ms = (bench::cpuSeconds() - cpu) * 1000; });
    return ms;
}

// The run of start, which writes a file and returns, the event loop pinged
// every 10 ms (the progress window processing events at every step): the
// longest gap between two pings or to the end, in processor ms; the whole
// run's to *wholeMs. Out of line, so that a profiler can count the run alone.
[[gnu::noinline]] double longestGapMs(const std::function<void()> &start, double *wholeMs)
{
    reportprogress::setTestHook([](int, int) {
        QCoreApplication::processEvents();
        return false;
    });
    double last = bench::cpuSeconds(), longest = 0;
    QTimer ping;
    ping.setInterval(10);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const double now = bench::cpuSeconds();
        longest = std::max(longest, now - last);
        last = now;
    });
    ping.start();
    const double first = last = bench::cpuSeconds();
    start();
    const double end = bench::cpuSeconds();
    longest = std::max(longest, end - last);
    *wholeMs = (end - first) * 1000;
    reportprogress::setTestHook([](int, int) { return false; });
    return longest * 1000;
}

// The run of start to its end (the file written), in processor ms.
double msToFile(const std::function<void()> &start)
{
    const double cpu = bench::cpuSeconds();
    start();
    return (bench::cpuSeconds() - cpu) * 1000;
}

struct Row {
    const char *name;
    // Runs measure on a new panel of the row, made ready for the period.
    std::function<double(const RunInputs &, const std::function<double(const std::function<void()> &)> &)> run;
    bool file = false; // writes a file, shows no report window
};

template <class Panel, class... Args>
Row panelRow(const char *name, std::function<void(Panel &, const RunInputs &)> prepare, Args... args)
{
    return {name, [prepare, args...](const RunInputs &p, const std::function<double(const std::function<void()> &)> &measure) {
                Panel panel(args...);
                setPeriod(panel, p);
                if (prepare)
                    prepare(panel, p);
                return measure([&panel] { panel.selectBtn.click(); });
            }};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char *> common{argv[0]};
    int rounds = 3;
    QString only; // --panel: the panels whose name begins with it
    QString bodyFile;
    const Shape *shape = &kShapes[0];
    int bookYears = 10;
    int vouchers = 0; // 10,000 a year
    int assets = 0;   // the assets shape's own
    for (int i = 1; i < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("--years") && i + 1 < argc)
            bookYears = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QLatin1String(argv[i]) == QLatin1String("--vouchers") && i + 1 < argc)
            vouchers = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QLatin1String(argv[i]) == QLatin1String("--assets") && i + 1 < argc)
            assets = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QLatin1String(argv[i]) == QLatin1String("--rounds") && i + 1 < argc)
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QLatin1String(argv[i]) == QLatin1String("--panel") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (QLatin1String(argv[i]) == QLatin1String("--body") && i + 1 < argc)
            bodyFile = QString::fromLocal8Bit(argv[++i]);
        else if (QLatin1String(argv[i]) == QLatin1String("--shape") && i + 1 < argc) {
            const QLatin1String name(argv[++i]);
            shape = nullptr;
            for (const Shape &s : kShapes)
                if (name == QLatin1String(s.name))
                    shape = &s;
            if (!shape) {
                std::fprintf(stderr, "usage: %s\n", kUsage);
                return 2;
            }
        } else
            common.push_back(argv[i]);
    }
    bench::CompanyArgs args;
    if (const int rc = bench::parseCompanyArgs(int(common.size()), common.data(), args, kUsage))
        return rc;
    QTemporaryDir dir;
    std::function<bool(const QSqlDatabase &)> generate = shape == &kShapes[0]
        ? [bookYears, vouchers](const QSqlDatabase &db) { return bench::generateBooks(db, bookYears, vouchers); }
        : shape->generate;
    if (assets > 0 && qstrcmp(shape->name, "assets") == 0)
        generate = [assets](const QSqlDatabase &db) { return bench::generateAssetBooks(db, {.assets = assets}); };
    if (!bench::openCompany(args, dir, QString::fromLatin1(shape->name) + QStringLiteral(".db"), generate))
        return 1;
    if (!LoadCompanyData()) {
        std::fprintf(stderr, "cannot load the company\n");
        return 1;
    }
    reportprogress::setTestHook([](int, int) { return false; });
    ScriptedDialogs dialogs; // a message in place of the report ends the run instead of waiting

    RunInputs period{args.from, args.to, shape->cashAccount()};
    {
        QSqlQuery q(companyDb());
        if (q.exec(QStringLiteral("select count(*), min(TRDATE), max(TRDATE) from ENTRIES")) && q.next()) {
            if (!period.from.isValid())
                period.from = QDate::fromString(q.value(1).toString(), Qt::ISODate);
            if (!period.to.isValid())
                period.to = QDate::fromString(q.value(2).toString(), Qt::ISODate);
            std::printf("%lld entry rows, %s to %s; cores %d; medians of %d (processor time)\n", q.value(0).toLongLong(),
                        qPrintable(period.from.toString(Qt::ISODate)), qPrintable(period.to.toString(Qt::ISODate)),
                        QThread::idealThreadCount(), rounds);
        }
    }

    const std::vector<Row> years{
        panelRow<TBalanceReport>("Käibeandmik", {}),
        panelRow<TBalanceReport>("Käibeandmik kuupäeviti",
                                 [](TBalanceReport &p, const RunInputs &) { p.specifySwitch.SetData(1); }),
        panelRow<BalanceReport>("Bilanss", {}),
        panelRow<ProfitReport>("Kasumiaruanne", {}),
        panelRow<CashFlowReport>("Rahavood", {}),
        panelRow<LedgerReport>("Pearaamat", {}),
        panelRow<DayBookReport>("Päevaraamat", {}),
        panelRow<LedgerReport>("Pearaamat kontol",
                               [](LedgerReport &p, const RunInputs &at) { p.accountEdit.SetData(at.account); }),
        panelRow<DayBookReport>("Päevaraamat kontol",
                                [](DayBookReport &p, const RunInputs &at) { p.accountEdit.SetData(at.account); }),
        panelRow<CashBookReport>("Kassaraamat",
                                 [](CashBookReport &p, const RunInputs &at) { p.accountEdit.SetData(at.account); }),
        panelRow<ClientLedgerReport>("Müügireskontro", {}, QStringLiteral("A")),
        panelRow<ClientLedgerReport>("Ostureskontro", {}, QStringLiteral("B")),
        panelRow<FixAssetsReport>("Põhivara aruanne", {}),
        panelRow<ItemStatusReport>("Laoseis", {}),
        panelRow<ItemTurnoverReport>("Laokäive", {}),
        panelRow<TaxReport>("Maksud", {}),
    };

    QTemporaryDir out;
    const QString annex = out.filePath(QStringLiteral("kmdinf.csv"));
    const QString sepa = out.filePath(QStringLiteral("makse.xml"));
    const auto taxPanel = [&](TaxReport &p, const RunInputs &, int row) {
        p.dateFromEdit.SetData(QDate(2025, 5, 1));
        p.dateToEdit.SetData(QDate(2025, 5, 31));
        p.gridCtrl.SetCursor(row);
        if (row == TaxReport::KmdInf)
            dialogs.file(annex);
    };
    const auto shapeIs = [shape](const char *name) { return qstrcmp(shape->name, name) == 0; };
    std::vector<Row> shaped;
    if (shapeIs("assets")) {
        shaped = {
            panelRow<FixAssetsReport>("Põhivara 31.01.2016",
                                      [](FixAssetsReport &p, const RunInputs &) { p.dateToEdit.SetData(QDate(2016, 1, 31)); }),
            panelRow<FixAssetsReport>("Põhivara 31.12.2025",
                                      [](FixAssetsReport &p, const RunInputs &) { p.dateToEdit.SetData(QDate(2025, 12, 31)); }),
        };
    } else if (shapeIs("trade")) {
        // Every panel, then the client ledgers' other two variants: all
        // invoices, and the open ones due by the last date.
        shaped = years;
        const auto variant = [](int row) {
            return [row](ClientLedgerReport &p, const RunInputs &at) {
                p.gridCtrl.SetCursor(row);
                if (row == int(ClientLedgerVariant::Due))
                    p.dueDateEdit.SetData(at.to);
            };
        };
        for (const char *mode : {"A", "B"}) {
            const bool sales = *mode == 'A';
            shaped.push_back(panelRow<ClientLedgerReport>(sales ? "Müügireskontro kõik" : "Ostureskontro kõik",
                                                          variant(int(ClientLedgerVariant::All)), QString::fromLatin1(mode)));
            shaped.push_back(panelRow<ClientLedgerReport>(sales ? "Müügireskontro tähtaeg" : "Ostureskontro tähtaeg",
                                                          variant(int(ClientLedgerVariant::Due)), QString::fromLatin1(mode)));
        }
    } else if (shapeIs("month")) {
        shaped = {
            panelRow<TaxReport>("Maksud 05.2025", [&](TaxReport &p, const RunInputs &at) { taxPanel(p, at, TaxReport::Taxes); })};
        Row kmdInf = panelRow<TaxReport>("KMD INF 05.2025",
                                         [&](TaxReport &p, const RunInputs &at) { taxPanel(p, at, TaxReport::KmdInf); });
        kmdInf.file = true;
        shaped.push_back(kmdInf);
    } else if (shapeIs("orders")) {
        // The payment date is today's; the one bank account is taken without asking.
        shaped.push_back({"SEPA 10000 orders",
                          [&](const RunInputs &, const std::function<double(const std::function<void()> &)> &measure) {
                              QSqlQuery reset(companyDb());
                              reset.exec(QStringLiteral("update DOCHEADER set PAYMENTSTATE = '1' where DOCTYPE = 'E'"));
                              dialogs.file(sepa);
                              QTimer accept;
                              accept.setInterval(0);
                              QObject::connect(&accept, &QTimer::timeout, [&accept] {
                                  if (auto *dlg = qobject_cast<SepaPayDateDlg *>(QApplication::activeModalWidget())) {
                                      accept.stop();
                                      dlg->done(IDOK);
                                  }
                              });
                              accept.start();
                              return measure([] { ExportSepaPayments(); });
                          },
                          true});
    }

    std::printf("%-26s %14s %10s %10s\n", "panel", "longest step", "page 1", "whole");
    int rc = 0;
    const std::vector<Row> &rows = shaped.empty() ? years : shaped;
    // A name that is a panel's whole name runs that panel alone.
    const bool byWholeName =
        std::any_of(rows.begin(), rows.end(), [&only](const Row &r) { return QString::fromUtf8(r.name) == only; });
    for (const Row &row : rows) {
        if (byWholeName ? QString::fromUtf8(row.name) != only : !QString::fromUtf8(row.name).startsWith(only))
            continue;
        std::vector<double> steps, pages, wholes;
        for (int i = 0; i < rounds; ++i) {
            double whole = -1;
            QString body;
            const auto stepRun = [&](const std::function<void()> &start) {
                return row.file ? longestGapMs(start, &whole)
                                : bench::longestStepMs(start, &whole, bodyFile.isEmpty() || i > 0 ? nullptr : &body);
            };
            dialogs.clear();
            QFile::remove(annex);
            QFile::remove(sepa);
            const double step = row.run(period, stepRun);
            const double page = row.run(period, row.file ? msToFile : pageOneMs);
            if (row.file && !QFile::exists(annex) && !QFile::exists(sepa)) {
                std::printf("%-26s no file: %s\n", row.name, qPrintable(dialogs.texts().join(u'|')));
                rc = 1;
                break;
            }
            if (step < 0 || page < 0) {
                std::printf("%-26s no report: %s\n", row.name, qPrintable(dialogs.texts().join(u'|')));
                rc = 1;
                break;
            }
            if (!bodyFile.isEmpty() && i == 0) {
                QByteArray bytes = body.toUtf8();
                // A file written is compared as its bytes.
                if (QFile written(QFile::exists(annex) ? annex : sepa); row.file)
                    bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
                QFile bodyOut(bodyFile);
                if (!bodyOut.open(QIODevice::Append) || bodyOut.write(QByteArray(row.name) + '\n' + bytes + '\n') < 0) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(bodyFile));
                    rc = 1;
                    break;
                }
            }
            steps.push_back(step);
            pages.push_back(page);
            wholes.push_back(whole);
        }
        if (!steps.empty())
            std::printf("%-26s %11.3f s %8.3f s %8.3f s\n", row.name, bench::median(steps) / 1000, bench::median(pages) / 1000,
                        bench::median(wholes) / 1000);
        std::fflush(stdout);
    }
    std::printf("peak resident %.1f MiB\n", bench::peakMiB());
    closeCompanyDb();
    return rc;
}
