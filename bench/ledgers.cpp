// The general ledger and the day book, of all accounts and of one account:
// the data step, page 1 on screen, the whole document written as PDF, and
// the peak memory.
//
//   QT_QPA_PLATFORM=offscreen ./bench_ledgers [company.db] [--ten-years | --thirty-years]
//       [--busy-account first|middle] [--account CODE] [--runs gl,db,gl-account,db-account]
//       [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--rounds N] [--keep FILE] [--keep-pdf DIR]
//
// Companies:
//   - by default two generated companies whose year 2024 holds 100,000 and
//     50,000 entry rows (documents of four rows on 200 accounts and 50
//     clients, an opening balance on 31.12.2023), run over 2024 unless dates
//     are given; --keep FILE keeps the first;
//   - --ten-years: the generated company of ten years of books of
//     tenyearbooks.h (100,000 vouchers of 2 to 4 rows, about 300,000 entry
//     rows, 200 accounts), run over all its dates unless given; --keep FILE
//     keeps it;
//   - --thirty-years: the same over thirty years (300,000 vouchers, about
//     900,000 entry rows);
//   - --busy-account first|middle, with either: the same books with one
//     account carrying 40 % of the documents, as a bank account does: the
//     first row of every voucher whose number leaves 0 or 1 divided by 5 is
//     moved to it (each voucher stays balanced). "first" is the first
//     account in code order (1001), "middle" the one in the middle (3001);
//   - a given file, only read, over all its dates unless given.
// --keep-pdf DIR keeps each run's PDF in DIR (gl.pdf, db.pdf, gl-CODE.pdf,
// db-CODE.pdf; each round writes it anew), to compare PDFs between versions.
//
// For each company four runs: the general ledger and the day book of all
// accounts, then of one account (--account, by default the detail account
// with the most entry rows); --runs names those to make ("gl", "db" of all
// accounts, "gl-account", "db-account" of one). Each runs in a child process
// of its own, so that each peak memory is its own, --rounds times (default
// 3); the medians are printed:
//   data step      the company rows to the report's figures, in one read;
//   document text  the figures printed as the report's text;
//   in parts       the same two read in the parts the report window takes
//                  them in (a first part of 600 rows, then the general
//                  ledger's rest in ranges of its kRestRows rows, the day
//                  book in parts of 600 rows), each part printed;
//   page 1         from "&Vali" of the panel to page 1 of the report window
//                  painted, in the first pass of the window's event loop: a
//                  long ledger's body then still comes in parts ("body whole
//                  at page 1" says whether it did);
//   PDF            from "&Vali" to the whole document made, laid out and
//                  written as PDF by the report window's "PD&F" (in steps,
//                  the progress window processing events as the real one
//                  does), and in brackets the longest step of the event loop
//                  while it was written: the longest gap between two pings
//                  of a 10 ms timer from "PD&F" to the file written;
//   longest step   the longest step of the event loop from "&Vali" to the
//                  last page laid out, in a run of its own after the others
//                  (the progress window processing events as the real one
//                  does): the longest gap between two pings of a 10 ms timer.
//                  In brackets where it fell: "build" before the report
//                  window shows, "parts" while its body still comes, "layout"
//                  once it is whole; "parts-layout" is the step that ended the
//                  body;
//   peak memory    of the child process, which runs the panel's run with its
//                  PDF, then the data step and the text once by themselves
//                  (before the run for the longest step);
//   after close    the resident memory of the child once the report window
//                  of the panel's run has closed.
// Then "--- Pearaamat ---" and one line per account block of the general
// ledger of all accounts: account;opening balance;turnover debit;turnover
// credit;closing balance (balances debit minus credit).

#include "panelbench.h"
#include "tenyearbooks.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "ledgers/daybook.h"
#include "ledgers/generalledger.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/companydata.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/report.h"
#include "ui/reportdlg.h"
#include "ui/reportoutput.h"
#include "ui/reportprogress_fortests.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <algorithm>
#include <map>

namespace {

constexpr const char *kUsage = "bench_ledgers [company.db] [--ten-years | --thirty-years] [--busy-account first|middle] "
                               "[--account CODE] [--runs gl,db,gl-account,db-account] [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
                               "[--rounds N] [--keep FILE] [--keep-pdf DIR]";

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// A company whose year 2024 holds `rows` entry rows: documents of four rows
// on 200 accounts and 50 clients, an opening balance on 31.12.2023.
bool generateYear(const QSqlDatabase &db, int rows)
{
    sql::Query q(db);
    for (const QString &s : schema::creationStatements())
        if (!q.exec(s))
            return false;
    return runInTransaction(db, [&] {
        for (int a = 0; a < 200; ++a)
            if (!q.exec(sql::Insert(col::ACCOUNTS)
                            .set(col::ACCOUNT, QString::number(1000 + a * 10))
                            .set(col::NAME, QStringLiteral("Konto %1").arg(a))
                            .set(col::DC, a % 3 == 0 ? QStringLiteral("C") : QStringLiteral("D"))
                            .set(col::ROWTYPE, QStringLiteral("A"))))
                return false;
        if (!q.exec(sql::Insert(col::ACCOUNTINITLIST).set(col::ID, 1).set(col::DOCDATE, QStringLiteral("2023-12-31"))))
            return false;
        for (int a = 0; a < 200; a += 2)
            if (!q.exec(sql::Insert(col::ACCOUNTINITDATA)
                            .set(col::DOCID, 1)
                            .set(col::ACCOUNT, QString::number(1000 + a * 10))
                            .set(col::DSUM, 1000.0 + a)))
                return false;
        for (int i = 0; i < rows; ++i) {
            const int doc = i / 4 + 1;
            const int day = doc * 365 / (rows / 4 + 1);
            const QString date = QDate(2024, 1, 1).addDays(day).toString(Qt::ISODate);
            const int account = 1000 + ((doc * 7 + i % 4 * 13) % 200) * 10;
            const double amount = (doc % 997 + 1) * 1.25;
            if (!q.exec(sql::Insert(col::ENTRIES)
                            .set(col::DOCID, doc)
                            .set(col::ENTRYNO, doc)
                            .set(col::DOCTYPE, i % 8 < 4 ? QStringLiteral("A") : QStringLiteral("I"))
                            .set(col::DOCNO, QStringLiteral("D-%1").arg(doc))
                            .set(col::TRDATE, date)
                            .set(col::ACCOUNT, QString::number(account))
                            .set(i % 2 == 0 ? col::DSUM : col::CSUM, amount)
                            .set(col::CLIENTID, QStringLiteral("K%1").arg(doc % 50))))
                return false;
        }
        return true;
    });
}

// Moves the first row of 40 % of the vouchers (those whose number leaves 0
// or 1 divided by 5) to `account`: one account then carries 40 % of the
// documents, and every voucher stays balanced.
bool makeBusyAccount(const QSqlDatabase &db, const QString &account)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update ENTRIES set ACCOUNT = ? where ID in "
                             "(select min(ID) from ENTRIES where DOCID % 5 < 2 group by DOCID)"));
    q.addBindValue(account);
    return bench::execPrepared(q);
}

// ---- child: one report of one scope ------------------------------------------------

// Wall times in ms, and the processor time of each in s.
struct Times {
    double data = 0, text = 0, page1 = 0, pdf = 0, peak = 0;
    double dataCpu = 0, textCpu = 0, page1Cpu = 0, pdfCpu = 0;
    int pages = 0;
    double parts = 0;
    int wholeAtPage1 = 0;
    double longest = 0;
    int longestFrom = 0, longestTo = 0; // Phase
    double pdfLongest = 0, afterClose = 0;
};

// Where a run stands: the build before the report window shows, the window
// with its body still coming, the window laying out the whole body.
enum Phase { Build, Parts, Layout };
const char *phaseName(int phase) { return phase == Build ? "build" : phase == Parts ? "parts" : "layout"; }

// The data step and the document text of the report by themselves: in the
// window's parts first, then in one read. Of each body only its sum is kept
// past its time: two bodies at once would raise the peak memory.
template <class Book, class Figures>
bool dataAndText(const LedgerInputs &in, Times &times, Figures &figures)
{
    QElapsedTimer t;
    t.start();
    size_t partsHash = 0;
    {
        Book parts(companyDb());
        QString partsBody = Book::BodyStart();
        if (!parts.Begin(in, [] { return true; })) {
            std::fprintf(stderr, "%s\n", qPrintable(parts.error()));
            return false;
        }
        for (bool first = true; !parts.atEnd(); first = false) {
            Figures part;
            if (!parts.Next(part, first ? kLedgerPartRows : Book::kRestRows)) {
                std::fprintf(stderr, "%s\n", qPrintable(parts.error()));
                return false;
            }
            Book::AppendRows(part, in.names, partsBody);
        }
        partsBody += Book::BodyEnd();
        times.parts = msSince(t);
        partsHash = qHash(partsBody);
    }

    t.restart();
    double cpu = bench::cpuSeconds();
    Book book(companyDb());
    if (!book.Load(
            in, [] { return true; }, figures)) {
        std::fprintf(stderr, "%s\n", qPrintable(book.error()));
        return false;
    }
    times.data = msSince(t);
    times.dataCpu = bench::cpuSeconds() - cpu;
    t.restart();
    cpu = bench::cpuSeconds();
    QString body = Book::BodyStart();
    Book::AppendRows(figures, in.names, body);
    body += Book::BodyEnd();
    times.text = msSince(t);
    times.textCpu = bench::cpuSeconds() - cpu;
    if (qHash(body) != partsHash) {
        std::fprintf(stderr, "the parts are not the whole\n");
        return false;
    }
    return true;
}

template <class Panel>
void setInputs(Panel &panel, const LedgerInputs &in)
{
    panel.dateFromEdit.SetData(in.from.isValid() ? QVariant(in.from) : QVariant());
    panel.dateToEdit.SetData(in.to.isValid() ? QVariant(in.to) : QVariant());
    panel.accountEdit.SetData(in.account.isEmpty() ? QVariant() : QVariant(in.account));
}

// The report window's "PD&F" to path, the progress window processing events
// as the real one does; the longest gap between two pings of a 10 ms timer
// meanwhile to *longest (ms).
bool savePdf(ReportDlg &dlg, const QString &path, double *longest)
{
    reportprogress::setTestHook([](int, int) {
        QCoreApplication::processEvents();
        return false;
    });
    ScriptedDialogs dialogs;
    dialogs.file(path);
    QElapsedTimer t;
    qint64 last = 0, most = 0;
    QTimer ping;
    ping.setInterval(10);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const qint64 now = t.nsecsElapsed();
        most = std::max(most, now - last);
        last = now;
    });
    ping.start();
    t.start();
    dlg.SavePdf();
    *longest = double(std::max(most, t.nsecsElapsed() - last)) / 1e6;
    reportprogress::setTestHook([](int, int) { return false; });
    return dialogs.count() == 1 && QFile::exists(path); // the file dialog and no message
}

// "&Vali" of the panel to page 1 painted, and on to the PDF written; the
// memory once the window has closed.
template <class Panel>
bool panelRun(const LedgerInputs &in, Times &times, QString pdf)
{
    Panel panel;
    setInputs(panel, in);
    QTemporaryDir dir;
    if (pdf.isEmpty())
        pdf = dir.filePath(QStringLiteral("r.pdf"));
    QFile::remove(pdf);
    bool written = false;
    QElapsedTimer t;
    t.start();
    const double cpu = bench::cpuSeconds();
    times.page1 = bench::msToPageOne([&panel] { panel.selectBtn.click(); }, nullptr,
                                     [&](Report &report) {
                                         times.page1Cpu = bench::cpuSeconds() - cpu;
                                         times.wholeAtPage1 = report.isBodyWhole() ? 1 : 0;
                                         auto *dlg = qobject_cast<ReportDlg *>(currentPanel());
                                         written = dlg && savePdf(*dlg, pdf, &times.pdfLongest);
                                         times.pdf = msSince(t);
                                         times.pdfCpu = bench::cpuSeconds() - cpu;
                                         times.pages = report.pageCount();
                                     });
    times.afterClose = bench::currentMiB();
    return times.page1 >= 0 && written;
}

// "&Vali" of the panel to the last page laid out, the event loop pinged
// every 10 ms: the longest gap between two pings, and the phases at its two
// ends. The window closes once it is laid out.
template <class Panel>
bool longestStep(const LedgerInputs &in, Times &times)
{
    // The progress window processes events at every step and poll; the
    // hook stands in for it.
    reportprogress::setTestHook([](int, int) {
        QCoreApplication::processEvents();
        return false;
    });
    Panel panel;
    setInputs(panel, in);
    QElapsedTimer t;
    qint64 last = 0, longest = -1;
    int lastPhase = Build;
    bool laidOut = false;
    QTimer ping;
    ping.setInterval(10);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const qint64 now = t.nsecsElapsed();
        auto *dlg = qobject_cast<ReportDlg *>(currentPanel());
        const int phase = !dlg ? Build : dlg->report.isBodyWhole() ? Layout : Parts;
        if (now - last > longest) {
            longest = now - last;
            times.longestFrom = lastPhase;
            times.longestTo = phase;
        }
        last = now;
        lastPhase = phase;
        if (dlg && dlg->report.isLaidOut()) {
            laidOut = true;
            ping.stop();
            dlg->ClosePanel();
        }
    });
    ping.start();
    t.start();
    panel.selectBtn.click();
    reportprogress::setTestHook([](int, int) { return false; });
    times.longest = double(longest) / 1e6;
    return laidOut;
}

int runChild(const QString &file, const QString &report, const LedgerInputs &in, bool printFigures, const QString &keepPdf)
{
    if (!openCompanyDb(file) || !LoadCompanyData()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    reportprogress::setTestHook([](int, int) { return false; });
    ScriptedDialogs dialogs; // a message in place of the report fails the run instead of waiting
    const bool ledger = report == QLatin1String("gl");
    Times times;
    QList<LedgerAccount> accounts;
    QList<DayBookDocument> documents;
    const QString pdf = keepPdf.isEmpty()
        ? QString()
        : QDir(keepPdf).filePath(report + (in.account.isEmpty() ? QString() : u'-' + in.account) + QStringLiteral(".pdf"));
    bool ok = ledger ? panelRun<LedgerReport>(in, times, pdf) && dataAndText<GeneralLedger>(in, times, accounts)
                     : panelRun<DayBookReport>(in, times, pdf) && dataAndText<DayBook>(in, times, documents);
    // The peak of the runs above: the run for the longest step comes after it.
    times.peak = bench::peakMiB();
    ok = ok && (ledger ? longestStep<LedgerReport>(in, times) : longestStep<DayBookReport>(in, times));
    if (!ok) {
        std::fprintf(stderr, "no report: %s\n", qPrintable(dialogs.texts().join(u'|')));
        return 1;
    }
    std::printf("RESULT %.1f %.1f %.1f %.1f %d %.1f %.3f %.3f %.3f %.3f %.1f %d %.1f %d %d %.1f %.1f\n", times.data, times.text,
                times.page1, times.pdf, times.pages, times.peak, times.dataCpu, times.textCpu, times.page1Cpu, times.pdfCpu,
                times.parts, times.wholeAtPage1, times.longest, times.longestFrom, times.longestTo, times.pdfLongest,
                times.afterClose);
    if (printFigures) {
        std::printf("--- Pearaamat ---\n");
        for (const LedgerAccount &a : std::as_const(accounts))
            std::printf("%s;%.2f;%.2f;%.2f;%.2f\n", qPrintable(a.account), a.opening.value(), a.debit.value(), a.credit.value(),
                        a.closing().value());
    }
    closeCompanyDb();
    return 0;
}

// ---- parent ---------------------------------------------------------------------

// Runs one child and reads its figures; its other output goes to *rest.
bool childRun(const QString &program, const QStringList &args, Times &times, QString *rest)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, args);
    child.waitForFinished(-1);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    bool found = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("RESULT "))) {
            const QStringList f = line.split(u' ');
            if (f.size() == 18) {
                times = {f[1].toDouble(),  f[2].toDouble(), f[3].toDouble(),  f[4].toDouble(),  f[6].toDouble(),  f[7].toDouble(),
                         f[8].toDouble(),  f[9].toDouble(), f[10].toDouble(), f[5].toInt(),     f[11].toDouble(), f[12].toInt(),
                         f[13].toDouble(), f[14].toInt(),   f[15].toInt(),    f[16].toDouble(), f[17].toDouble()};
                found = true;
            }
        } else if (rest) {
            *rest += line + u'\n';
        }
    }
    return found && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// The four runs of a company, each `rounds` times, and their medians.
int measure(const QString &program, const QString &file, const bench::CompanyArgs &dates, const QString &account, int rounds,
            const QStringList &chosen, const QString &keepPdf)
{
    QString figures;
    int rc = 0;
    const struct {
        const char *name;
        const char *report;
        const char *title;
        bool oneAccount;
    } runs[] = {{"gl", "gl", "Pearaamat", false},
                {"db", "db", "Päevaraamat", false},
                {"gl-account", "gl", "Pearaamat", true},
                {"db-account", "db", "Päevaraamat", true}};
    for (const auto &r : runs) {
        if ((r.oneAccount && account.isEmpty()) || !chosen.contains(QLatin1String(r.name)))
            continue;
        QStringList args{file, QStringLiteral("--child"), QString::fromLatin1(r.report)};
        if (dates.from.isValid())
            args << QStringLiteral("--from") << dates.from.toString(Qt::ISODate);
        if (dates.to.isValid())
            args << QStringLiteral("--to") << dates.to.toString(Qt::ISODate);
        if (r.oneAccount)
            args << QStringLiteral("--account") << account;
        if (!keepPdf.isEmpty())
            args << QStringLiteral("--keep-pdf") << keepPdf;
        std::vector<Times> measured;
        for (int i = 0; i < rounds; ++i) {
            const bool withFigures = !r.oneAccount && i == 0 && QLatin1String(r.report) == QLatin1String("gl");
            Times t;
            if (!childRun(program, withFigures ? args + QStringList{QStringLiteral("--figures")} : args, t,
                          withFigures ? &figures : nullptr)) {
                std::fprintf(stderr, "%s failed\n", r.title);
                rc = 1;
                break;
            }
            measured.push_back(t);
        }
        if (measured.empty())
            continue;
        auto median = [&measured](double Times::*field) {
            std::vector<double> v;
            for (const Times &t : measured)
                v.push_back(t.*field);
            return bench::median(v);
        };
        const QString scope = r.oneAccount ? QStringLiteral("account %1").arg(account) : QStringLiteral("all accounts");
        // Where the median longest step fell: that of the round that gave it.
        const double longest = median(&Times::longest);
        const Times &at = *std::find_if(measured.cbegin(), measured.cend(), [&](const Times &t) { return t.longest == longest; });
        const QString where = at.longestFrom == at.longestTo
            ? QString::fromLatin1(phaseName(at.longestTo))
            : QStringLiteral("%1-%2").arg(QLatin1String(phaseName(at.longestFrom)), QLatin1String(phaseName(at.longestTo)));
        std::printf("%s, %s: %d pages, medians of %zu (wall s, processor s in brackets):\n"
                    "  data step %.2f (%.2f), document text %.2f (%.2f), both in parts %.2f, page 1 %.2f (%.2f), "
                    "PDF %.2f (%.2f; longest step %.3f), longest step %.3f (%s), peak memory %.0f MiB, after close %.0f MiB; "
                    "body whole at page 1: %s\n",
                    r.title, qPrintable(scope), measured.back().pages, measured.size(), median(&Times::data) / 1000,
                    median(&Times::dataCpu), median(&Times::text) / 1000, median(&Times::textCpu), median(&Times::parts) / 1000,
                    median(&Times::page1) / 1000, median(&Times::page1Cpu), median(&Times::pdf) / 1000, median(&Times::pdfCpu),
                    median(&Times::pdfLongest) / 1000, longest / 1000, qPrintable(where), median(&Times::peak),
                    median(&Times::afterClose), measured.back().wholeAtPage1 ? "yes" : "no");
        std::fflush(stdout);
    }
    std::fputs(qPrintable(figures), stdout);
    return rc;
}

// Opens file as the company and measures it.
int measureFile(const QString &program, const QString &file, const bench::CompanyArgs &dates, QString account, int rounds,
                const QStringList &runs, const QString &keepPdf)
{
    if (!openCompanyDb(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    QSqlQuery q(companyDb());
    if (q.exec(QStringLiteral("select count(*), count(distinct DOCID), min(TRDATE), max(TRDATE) from ENTRIES")) && q.next())
        std::printf("%s: %lld entry rows, %lld documents, %s to %s; cores %d\n", qPrintable(file), q.value(0).toLongLong(),
                    q.value(1).toLongLong(), qPrintable(q.value(2).toString()), qPrintable(q.value(3).toString()),
                    QThread::idealThreadCount());
    // The panels refuse a start without an end: the end is then the last date of the books.
    bench::CompanyArgs period = dates;
    if (period.from.isValid() && !period.to.isValid())
        period.to = QDate::fromString(q.value(3).toString(), Qt::ISODate);
    q.finish();
    if (account.isEmpty())
        account = bench::busiestAccount();
    closeCompanyDb();
    std::fflush(stdout);
    return measure(program, file, period, account, rounds, runs, keepPdf);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The benchmark's own options first; the rest is the command line every
    // panel benchmark reads.
    std::vector<char *> common{argv[0]};
    QString child, account, busy, keepPdf;
    QStringList runs{QStringLiteral("gl"), QStringLiteral("db"), QStringLiteral("gl-account"), QStringLiteral("db-account")};
    int years = 0; // generated books of that many years
    bool printFigures = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const QLatin1String a(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == QLatin1String("--ten-years"))
            years = 10;
        else if (a == QLatin1String("--thirty-years"))
            years = 30;
        else if (a == QLatin1String("--figures"))
            printFigures = true;
        else if (a == QLatin1String("--child") && hasValue)
            child = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--account") && hasValue)
            account = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--busy-account") && hasValue)
            busy = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--runs") && hasValue)
            runs = QString::fromLocal8Bit(argv[++i]).split(u',');
        else if (a == QLatin1String("--keep-pdf") && hasValue)
            keepPdf = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--rounds") && hasValue)
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        else
            common.push_back(argv[i]);
    }
    bench::CompanyArgs args;
    if (const int rc = bench::parseCompanyArgs(int(common.size()), common.data(), args, kUsage))
        return rc;
    const QStringList known{QStringLiteral("gl"), QStringLiteral("db"), QStringLiteral("gl-account"),
                            QStringLiteral("db-account")};
    const bool runsKnown = std::all_of(runs.cbegin(), runs.cend(), [&known](const QString &r) { return known.contains(r); });
    if ((!busy.isEmpty() && ((busy != u"first" && busy != u"middle") || years == 0)) || !runsKnown) {
        std::fprintf(stderr, "usage: %s\n", kUsage);
        return 2;
    }
    const QString program = app.applicationFilePath();

    if (!child.isEmpty()) {
        if (args.file.isEmpty())
            return 2;
        LedgerInputs in;
        in.from = args.from;
        in.to = args.to;
        in.account = account;
        in.names = lookupLedgerNames();
        return runChild(args.file, child, in, printFigures, keepPdf);
    }
    if (!args.file.isEmpty())
        return measureFile(program, args.file, args, account, rounds, runs, keepPdf);

    QTemporaryDir dir;
    if (years > 0) {
        // The busy account: the first detail account in code order, or the
        // one in the middle.
        const std::vector<bench::GenAccount> accounts = bench::tenYearAccounts();
        const QString busyAccount = busy.isEmpty() ? QString() : accounts[busy == u"first" ? 0 : accounts.size() / 2].code;
        const QString name =
            busy.isEmpty() ? QStringLiteral("years%1.db").arg(years) : QStringLiteral("years%1-busy-%2.db").arg(years).arg(busy);
        if (!bench::openCompany(args, dir, name, [&](const QSqlDatabase &db) {
                return bench::generateBooks(db, years) && (busyAccount.isEmpty() || makeBusyAccount(db, busyAccount));
            }))
            return 1;
        const QString file = args.keep.isEmpty() ? dir.filePath(name) : args.keep;
        closeCompanyDb();
        if (!busyAccount.isEmpty())
            std::printf("busy account %s (%s in code order)\n", qPrintable(busyAccount), qPrintable(busy));
        return measureFile(program, file, args, account, rounds, runs, keepPdf);
    }

    if (!args.from.isValid() && !args.to.isValid()) {
        args.from = QDate(2024, 1, 1);
        args.to = QDate(2024, 12, 31);
    }
    int rc = 0;
    for (const int rows : {100000, 50000}) {
        bench::CompanyArgs year = args;
        year.keep = rows == 100000 ? args.keep : QString();
        if (!bench::openCompany(year, dir, QStringLiteral("c%1.db").arg(rows),
                                [rows](const QSqlDatabase &db) { return generateYear(db, rows); }))
            return 1;
        closeCompanyDb();
        const QString file = year.keep.isEmpty() ? dir.filePath(QStringLiteral("c%1.db").arg(rows)) : year.keep;
        std::printf("== %d entry rows in 2024 ==\n", rows);
        rc |= measureFile(program, file, args, account, rounds, runs, keepPdf);
    }
    return rc;
}
