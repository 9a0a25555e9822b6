// The financial statements and the trial balance on years of books.
//
//   QT_QPA_PLATFORM=offscreen ./bench_statements [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]
//
// Without a file it generates a company (fixed seed): 200 detail accounts
// feeding balance-sheet and income-statement rows, their schemes, an opening
// document and 100,000 balanced journal vouchers of 2 to 4 lines (about
// 300,000 entries) over ten years; --keep FILE keeps it. A given file is only
// read. Prints the medians of five runs of:
//   the bare aggregate (select ACCOUNT, sum(DSUM), sum(CSUM) from ENTRIES group by ACCOUNT);
//   the trial-balance computation (data step and roll-up), all books and the last year,
//   each also as a ratio to the bare aggregate;
//   a run to page 1 painted of the trial balance, balance sheet and income
//   statement, all books and the last year, through their panels;
//   the last year's trial balance itemised by date;
// then the peak memory, and after "--- Käibeandmik ---" one line per printed
// line of the trial balance of --from/--to (default: all books) and the
// "Kokku" line: account;opening D;opening C;turnover D;turnover C;closing D;closing C;
// then, after "--- Bilanss ---", "--- Kasumiaruanne ---" and "--- Rahavood ---",
// each statement of the same period line by line (kind;row;amount;start) and
// its "Kasum" line.

#include "panelbench.h"
#include "tenyearbooks.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/sql.h"
#include "data/values.h"
#include "reports/dialogs/reportpanel.h"
#include "reports/dialogs/statementpanels.h"
#include "reports/statements.h"
#include "reports/trialbalance.h"
#include "shell/companydata.h"
#include "ui/reportdlg.h"
#include "ui/reportprogress_fortests.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(timeMs(work));
    return bench::median(times);
}

void bareAggregate()
{
    QSqlQuery q(companyDb());
    q.exec(QStringLiteral("select ACCOUNT, sum(DSUM), sum(CSUM) from ENTRIES group by ACCOUNT"));
    double sink = 0;
    while (q.next())
        sink += q.value(1).toDouble();
    if (sink == -1)
        std::puts("");
}

TrialBalance trialBalance(const TrialBalanceOptions &o)
{
    TrialBalanceData data;
    QString error;
    if (LoadTrialBalance(
            companyDb(), o, [] { return true; }, data, &error)
        != ReportOutcome::Done)
        std::fprintf(stderr, "trial balance failed: %s\n", qPrintable(error));
    return ComputeTrialBalance(data);
}

// Runs the panel's report and stops the clock when page 1 is painted.
template <class Panel>
double pageOneMs(const QDate &from, const QDate &to, const std::function<void(Panel &)> &prepare = {})
{
    Panel panel;
    panel.dateFromEdit.SetData(from.isValid() ? QVariant(from) : QVariant());
    panel.dateToEdit.SetData(to.isValid() ? QVariant(to) : QVariant());
    if (prepare)
        prepare(panel);
    return bench::msToPageOne([&panel] { panel.Print(); });
}

QString amount(double v) { return QString::number(RoundCents(v), 'f', 2); }

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::CompanyArgs args;
    if (const int rc = bench::parseCompanyArgs(
            argc, argv, args, "bench_statements [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]"))
        return rc;
    QTemporaryDir dir;
    if (!bench::openCompany(args, dir, QStringLiteral("statements.db"),
                            [](const QSqlDatabase &db) { return bench::generateTenYears(db); }))
        return 1;
    LoadCompanyData();
    reportprogress::setTestHook([](int, int) { return false; });

    QSqlQuery q(companyDb());
    q.exec(QStringLiteral("select count(*), max(TRDATE) from ENTRIES"));
    q.next();
    const qint64 entries = q.value(0).toLongLong();
    const QDate last = QDate::fromString(q.value(1).toString(), Qt::ISODate);
    const QDate yearFrom(last.isValid() ? last.year() : 2025, 1, 1), yearTo(yearFrom.year(), 12, 31);
    std::printf("%lld entries; last year %d; cores %d\n", entries, yearFrom.year(), QThread::idealThreadCount());

    const double bare = medianMs(bareAggregate);
    TrialBalanceOptions all, year;
    year.from = yearFrom;
    year.to = yearTo;
    const double tbAll = medianMs([&] { trialBalance(all); });
    const double tbYear = medianMs([&] { trialBalance(year); });
    std::printf("bare aggregate: %.1f ms\n", bare);
    std::printf("trial balance computation, all books: %.1f ms (%.2fx)\n", tbAll, tbAll / bare);
    std::printf("trial balance computation, last year with its opening: %.1f ms (%.2fx)\n", tbYear, tbYear / bare);

    auto pageOne = [&](const char *name, auto run) {
        std::vector<double> allTimes, yearTimes;
        for (int i = 0; i < 5; ++i) {
            allTimes.push_back(run(QDate(), QDate()));
            yearTimes.push_back(run(yearFrom, yearTo));
        }
        std::printf("%s to page 1 painted: all books %.1f ms, last year %.1f ms\n", name, bench::median(allTimes),
                    bench::median(yearTimes));
    };
    pageOne("trial balance", [](const QDate &f, const QDate &t) { return pageOneMs<TBalanceReport>(f, t); });
    pageOne("balance sheet", [](const QDate &f, const QDate &t) { return pageOneMs<BalanceReport>(f, t); });
    pageOne("income statement", [](const QDate &f, const QDate &t) { return pageOneMs<ProfitReport>(f, t); });
    std::vector<double> byDate;
    for (int i = 0; i < 5; ++i)
        byDate.push_back(pageOneMs<TBalanceReport>(yearFrom, yearTo, [](TBalanceReport &p) { p.specifySwitch.SetData(1); }));
    std::printf("trial balance of the last year by date to page 1 painted: %.1f ms\n", bench::median(byDate));

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory %.0f MiB\n", ru.ru_maxrss / 1024.0);

    TrialBalanceOptions given;
    given.from = args.from;
    given.to = args.to;
    const TrialBalance tb = trialBalance(given);
    std::printf("--- Käibeandmik ---\n");
    for (const TbLine &l : tb.lines)
        std::printf("%s;%s;%s;%s;%s;%s;%s\n", qPrintable(l.account), qPrintable(amount(l.openD)), qPrintable(amount(l.openC)),
                    qPrintable(amount(l.turnD)), qPrintable(amount(l.turnC)), qPrintable(amount(l.closeD)),
                    qPrintable(amount(l.closeC)));
    std::printf("Kokku;%s;%s;%s;%s;%s;%s\n", qPrintable(amount(tb.openD)), qPrintable(amount(tb.openC)),
                qPrintable(amount(tb.turnD)), qPrintable(amount(tb.turnC)), qPrintable(amount(tb.closeD)),
                qPrintable(amount(tb.closeC)));
    // The statements of the same period, line by line, and the profit.
    const StatementPeriod period{args.from, args.to};
    auto printStatement = [](const char *name, ReportOutcome outcome, const StatementResult &r) {
        std::printf("--- %s ---\n", name);
        if (outcome != ReportOutcome::Done)
            std::printf("not read\n");
        for (const StatementLine &l : r.lines)
            std::printf("%d;%s;%s;%s\n", int(l.kind), qPrintable(l.rowNo), qPrintable(amount(l.amount)),
                        qPrintable(amount(l.start)));
        std::printf("Kasum;%s\n", qPrintable(amount(r.profit)));
    };
    const ReportStep go = [] { return true; };
    StatementResult statement;
    ReportOutcome outcome = ComputeBalanceSheet(companyDb(), period, go, statement, nullptr);
    printStatement("Bilanss", outcome, statement);
    outcome = ComputeIncomeStatement(companyDb(), period, QString(), QString(), go, statement, nullptr);
    printStatement("Kasumiaruanne", outcome, statement);
    outcome = ComputeCashFlow(companyDb(), period, go, statement, nullptr);
    printStatement("Rahavood", outcome, statement);
    closeCompanyDb();
    return 0;
}
