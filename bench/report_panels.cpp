// Every report panel of the reports column on years of books: the longest
// step of the event loop and the time to page 1.
//
//   QT_QPA_PLATFORM=offscreen ./bench_report_panels [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//       [--rounds N] [--keep FILE] [--panel NAME] [--shape tenyears|trade|cash|month]
//
// Without a file it generates the ten years of books of tenyearbooks.h
// (100,000 vouchers, about 300,000 entry rows, 200 accounts), or with
// --shape the books of that shape of shapebooks.h (the panels that read
// documents on books whose own data is large); --keep FILE keeps them. A given file is only read. Every panel runs over all the
// dates of the books unless given (the stock status and the fixed-assets report, which take one date, on the last), the cash book
// on the detail account with the most entry rows (on the cash shape its cash account). For each panel, the medians of --rounds
// runs (default 3), processor time:
//   longest step  the longest step of the event loop from "&Vali" to the
//                 last page laid out (the progress window processing events
//                 as the real one does): the longest gap between two pings
//                 of a 10 ms timer;
//   page 1        from "&Vali" to page 1 of the report window painted.
// A panel that shows no report window (a message in its place) prints it.
// --panel NAME runs only the panels whose name begins with NAME (to profile
// one on its own).

#include "panelbench.h"
#include "shapebooks.h"
#include "tenyearbooks.h"

#include "data/globals.h"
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

#include <QApplication>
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
    "[--shape tenyears|trade|cash|month]";

// The books of a shape (generated into a file of its name) and the cash
// book's account on them.
struct Shape {
    const char *name;
    std::function<bool(const QSqlDatabase &)> generate;
    std::function<QString()> cashAccount = bench::busiestAccount;
};

const Shape kShapes[] = {
    {"tenyears", [](const QSqlDatabase &db) { return bench::generateTenYears(db); }},
    {"trade", [](const QSqlDatabase &db) { return bench::generateTrade(db); }},
    {"cash", [](const QSqlDatabase &db) { return bench::generateCash(db); }, bench::cashAccount},
    {"month", [](const QSqlDatabase &db) { return bench::generateMonth(db); }},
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

struct Row {
    const char *name;
    // Runs measure on a new panel of the row, made ready for the period.
    std::function<double(const RunInputs &, const std::function<double(const std::function<void()> &)> &)> run;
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
    const Shape *shape = &kShapes[0];
    for (int i = 1; i < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("--rounds") && i + 1 < argc)
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QLatin1String(argv[i]) == QLatin1String("--panel") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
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
    if (!bench::openCompany(args, dir, QString::fromLatin1(shape->name) + QStringLiteral(".db"), shape->generate))
        return 1;
    if (!LoadCompanyData()) {
        std::fprintf(stderr, "cannot load the company\n");
        return 1;
    }
    ReportProgress::setTestHook([](int, int) { return false; });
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

    const std::vector<Row> rows{
        panelRow<TBalanceReport>("Käibeandmik", {}),
        panelRow<TBalanceReport>("Käibeandmik kuupäeviti",
                                 [](TBalanceReport &p, const RunInputs &) { p.specifySwitch.SetData(1); }),
        panelRow<BalanceReport>("Bilanss", {}),
        panelRow<ProfitReport>("Kasumiaruanne", {}),
        panelRow<CashFlowReport>("Rahavood", {}),
        panelRow<LedgerReport>("Pearaamat", {}),
        panelRow<DayBookReport>("Päevaraamat", {}),
        panelRow<CashBookReport>("Kassaraamat",
                                 [](CashBookReport &p, const RunInputs &at) { p.accountEdit.SetData(at.account); }),
        panelRow<ClientLedgerReport>("Müügireskontro", {}, QStringLiteral("A")),
        panelRow<ClientLedgerReport>("Ostureskontro", {}, QStringLiteral("B")),
        panelRow<FixAssetsReport>("Põhivara aruanne", {}),
        panelRow<ItemStatusReport>("Laoseis", {}),
        panelRow<ItemTurnoverReport>("Laokäive", {}),
        panelRow<TaxReport>("Maksud", {}),
    };

    std::printf("%-26s %14s %10s\n", "panel", "longest step", "page 1");
    int rc = 0;
    for (const Row &row : rows) {
        if (!QString::fromUtf8(row.name).startsWith(only))
            continue;
        std::vector<double> steps, pages;
        for (int i = 0; i < rounds; ++i) {
            dialogs.clear();
            const double step = row.run(period, bench::longestStepMs);
            const double page = row.run(period, pageOneMs);
            if (step < 0 || page < 0) {
                std::printf("%-26s no report: %s\n", row.name, qPrintable(dialogs.texts().join(u'|')));
                rc = 1;
                break;
            }
            steps.push_back(step);
            pages.push_back(page);
        }
        if (!steps.empty())
            std::printf("%-26s %11.3f s %8.3f s\n", row.name, bench::median(steps) / 1000, bench::median(pages) / 1000);
        std::fflush(stdout);
    }
    closeCompanyDb();
    return rc;
}
