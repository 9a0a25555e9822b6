#pragma once

// What the benchmarks of report panels share: the command line
// "[company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]", the
// company they open or generate, page 1 painted and the clock from a run to
// it, and medians. Header-only: each benchmark is one source file.

#include "data/globals.h"
#include "ui/panel.h"
#include "ui/reportdlg.h"
#include "ui/reportprogress.h"
#include "ui/reportprogress_fortests.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Processor time of this process, seconds: steadier than wall time on a busy machine.
inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The largest resident size the process has had, in MiB.
inline double peakMiB()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

// The resident size of the process now, in MiB; 0 when it cannot be read.
inline double currentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The detail account of the company with the most entry rows; "" when there
// is none.
inline QString busiestAccount()
{
    QSqlQuery q(companyDb());
    if (!q.exec(QStringLiteral("select ACCOUNT from ENTRIES where ACCOUNT in (select ACCOUNT from ACCOUNTS where ROWTYPE = 'A') "
                               "group by ACCOUNT order by count(*) desc, ACCOUNT limit 1"))
        || !q.next())
        return QString();
    return q.value(0).toString();
}

struct CompanyArgs {
    QString file; // a company to read; empty: generate one
    QString keep; // where to keep the generated company
    QDate from;
    QDate to;
};

// Reads the command line into args (and "--rounds N" into *rounds, when
// given a place for it); 0 when it reads, else the exit code after the usage
// line on stderr.
inline int parseCompanyArgs(int argc, char **argv, CompanyArgs &args, const char *usage, int *rounds = nullptr)
{
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (rounds && a == QLatin1String("--rounds") && i + 1 < argc) {
            *rounds = std::max(1, QByteArray(argv[++i]).toInt());
            continue;
        }
        if ((a == QLatin1String("--from") || a == QLatin1String("--to") || a == QLatin1String("--keep")) && i + 1 < argc) {
            const QString v = QString::fromLocal8Bit(argv[++i]);
            if (a == QLatin1String("--keep")) {
                args.keep = v;
                continue;
            }
            const QDate d = QDate::fromString(v, Qt::ISODate);
            if (!d.isValid()) {
                std::fprintf(stderr, "not a date: %s\n", qPrintable(v));
                return 2;
            }
            (a == QLatin1String("--from") ? args.from : args.to) = d;
        } else if (!a.startsWith(QLatin1String("--"))) {
            args.file = a;
        } else {
            std::fprintf(stderr, "usage: %s\n", usage);
            return 2;
        }
    }
    return 0;
}

// Opens args.file as the company; without one, generates a company into
// args.keep (or a file named name in dir) and opens that. False after a
// message on stderr.
inline bool openCompany(const CompanyArgs &args, const QTemporaryDir &dir, const QString &name,
                        const std::function<bool(const QSqlDatabase &)> &generate)
{
    if (!args.file.isEmpty()) {
        if (openCompanyDb(args.file))
            return true;
        std::fprintf(stderr, "could not open %s\n", qPrintable(args.file));
        return false;
    }
    const QString file = args.keep.isEmpty() ? dir.filePath(name) : args.keep;
    QFile::remove(file);
    {
        QFile empty(file); // an empty file is a new database to SQLite
        if (!empty.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    QElapsedTimer t;
    t.start();
    if (!openCompanyDb(file) || !generate(companyDb())) {
        std::fprintf(stderr, "could not generate %s\n", qPrintable(file));
        return false;
    }
    std::printf("generated %s in %.1f s\n", qPrintable(file), t.elapsed() / 1000.0);
    return true;
}

// Paints page 1 of a rendered report as the report window shows it.
inline void paintPageOne(Report &report)
{
    QImage screen(report.screenWidth(), report.screenHeight(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    painter.scale(double(screen.width()) / report.pageWidth(), double(screen.height()) / report.pageHeight());
    report.paintPage(painter, 1);
}

// Runs start (which runs a report panel's report) and returns the
// milliseconds until page 1 of the report window is painted; the window is
// then closed. The report's body goes to *body when asked for, and shown (when
// given) gets the report after page 1 is painted, before the window closes.
// -1 when no report window showed.
inline double msToPageOne(const std::function<void()> &start, QString *body = nullptr,
                          const std::function<void(Report &)> &shown = {})
{
    QElapsedTimer t;
    double ms = -1;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<ReportDlg *>(currentPanel());
        if (!dlg)
            return;
        timer.stop();
        paintPageOne(dlg->report);
        ms = double(t.nsecsElapsed()) / 1e6;
        if (body)
            *body = dlg->report.body();
        if (shown)
            shown(dlg->report);
        dlg->ClosePanel();
    });
    timer.start();
    t.start();
    start();
    return ms;
}

// "&Vali" of the panel to the last page laid out, the event loop pinged
// every 10 ms, the progress window processing events at every step: the
// longest gap between two pings, in processor ms; -1 when no report showed.
// The processor ms of the whole run to the last page go to *wholeMs, and the
// report's whole body to *body, when asked for. Out of line, so that a
// profiler can count the run alone.
[[gnu::noinline]] inline double longestStepMs(const std::function<void()> &start, double *wholeMs = nullptr,
                                              QString *body = nullptr)
{
    reportprogress::setTestHook([](int, int) {
        QCoreApplication::processEvents();
        return false;
    });
    double last = cpuSeconds(), longest = 0;
    bool laidOut = false;
    QTimer ping;
    ping.setInterval(10);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const double now = cpuSeconds();
        longest = std::max(longest, now - last);
        last = now;
        auto *dlg = qobject_cast<ReportDlg *>(currentPanel());
        if (dlg && dlg->report.isLaidOut()) {
            laidOut = true;
            ping.stop();
            if (body)
                *body = dlg->report.body();
            dlg->ClosePanel();
        }
    });
    ping.start();
    const double first = last = cpuSeconds();
    start();
    if (wholeMs)
        *wholeMs = (last - first) * 1000;
    reportprogress::setTestHook([](int, int) { return false; });
    return laidOut ? longest * 1000 : -1;
}

} // namespace bench
