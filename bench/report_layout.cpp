// Lays out a general-ledger-shaped report (a 7-column table body) into pages
// and writes it as PDF, timing page 1 (as the report window shows it), the
// whole layout and the PDF, and reporting the peak memory.
//
//   bench_report_layout [rows ...]     default: 50000 100000
//   LODREK_BENCH_WIDEST=1: the body table states its columns' widest texts
//   LODREK_BENCH_REPORT=voucher|opening: in its place the journal's print of
//     one voucher (or opening balances) of that many rows, as its editor prints it
//   LODREK_BENCH_REPORT=assets: the printed list of that many fixed assets, its
//     column header and body made as the list's print makes them
//
// Each size runs in a child process of its own so that its peak memory is its own.

#include "data/globals.h"
#include "data/values.h"
#include "journal/journalprint.h"
#include "masterdata/dialogs/listeditor.h"
#include "ui/report.h"
#include "ui/reportoutput.h"

#include "panelbench.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// Processor time of this process, seconds: steadier than wall time on a busy machine.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

QString ledgerBody(int rows)
{
    QString body;
    body.reserve(rows * 110);
    body += QStringLiteral("[1 {{2:1:1:4:2:2:2~;");
    // With LODREK_BENCH_WIDEST set, the table states its columns' widest
    // texts, as the reports' tables do, and its figure columns take room.
    if (!qEnvironmentVariableIsEmpty("LODREK_BENCH_WIDEST"))
        body += QStringLiteral("w(00.00.0000)/(000000)/-(A-000000)/-(Müügiarve klient 000 OÜ)/(999999999999,99)/"
                               "(999999999999,00)/(999999999999,99)");
    for (int i = 0; i < rows; ++i) {
        const int day = i % 28 + 1;
        // Every row the same length, so that pages hold the same number of rows at any size.
        body += QStringLiteral(" %1.03.2026:: %2:: A-%3:: Müügiarve klient %4 OÜ:: [> %5,%6]:: [> %7,00]:: [> %8,%9]::")
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(i % 977, 3, 10, QLatin1Char('0'))
                    .arg(i % 5000 + 1, 4, 10, QLatin1Char('0'))
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .arg(i % 300, 3, 10, QLatin1Char('0'))
                    .arg(i * 7 % 100000, 5, 10, QLatin1Char('0'))
                    .arg(i % 89, 2, 10, QLatin1Char('0'));
    }
    body += QStringLiteral("t5 [* Kokku:: :: :: :: [> 1,00]:: [> 2,00]:: [> 3,00]]}}]");
    return body;
}

// The journal's print of one document of `rows` rows: a voucher or, with
// kind "opening", the opening balances; amounts of every width up to the
// largest the books take.
QString journalPrintBody(const QString &kind, int rows)
{
    // Row i of either document: its account, amount and codes.
    const auto fill = [](auto &r, int i) {
        const auto code = [i](const char *prefix, int of) { return QString::fromLatin1(prefix) + QString::number(i % of); };
        r.ACCOUNT = code("1", 200);
        (i % 2 ? r.CSUM : r.DSUM) = double(i % 1000 + 1) * (i % 7 == 0 ? 999999999.99 : 1.01);
        r.DEPARTMENTID = code("OSAK", 5);
        r.PROJECTID = code("P", 20);
        r.CLIENTID = code("KLIENT", 500);
    };
    if (kind == QLatin1String("opening")) {
        AccountInitDocument d;
        d.date = QDate(2026, 1, 1);
        d.rows.resize(size_t(rows));
        for (int i = 0; i < rows; ++i)
            fill(d.rows[size_t(i)], i);
        const auto name = [](const QString &c) { return QStringLiteral("Nimi ") + c; };
        return accountInitQtf(d, name, name);
    }
    JournalDocument d;
    d.DOCNO = QStringLiteral("M-1");
    d.ENTRYNO = 1;
    d.date = QDate(2026, 3, 1);
    d.rows.resize(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        fill(d.rows[size_t(i)], i);
        d.rows[size_t(i)].IDOCNO = QStringLiteral("A-%1").arg(i);
    }
    return journalVoucherQtf(d, OrgRecord());
}

// The list of fixed assets' column header and body, as its print makes
// them: through listTables where the program has it (its columns stated),
// else through listHeader and listBody.
template <typename Rows>
std::pair<QString, QString> assetListTables(const Rows &rows)
{
    const QStringList captions{QStringLiteral("Kood"),  QStringLiteral("Nimetus"),  QStringLiteral("Tüüp"),
                               QStringLiteral("Määr"),  QStringLiteral("Soet.aeg"), QStringLiteral("Hind"),
                               QStringLiteral("Kulum"), QStringLiteral("Jääk")};
    const QString opening = QStringLiteral("[1 {{4:15:4:4:4:4:4:4~");
    const QString header = QStringLiteral("[* %s:: %s:: %s:: [> %s]:: %s:: [> %s]:: [> %s]:: [> %s]]}}]");
    const QString row = QStringLiteral("%s:: %s:: %s:: [> %s]:: %s:: [> %s]:: [> %s]:: [> %s]");
    if constexpr (requires { listTables(opening, header, captions, row, rows, std::vector<bool>(), QString()); }) {
        const auto t = listTables(opening, header, captions, row, rows, {false, true, false, false, false, false, false, false},
                                  QStringLiteral(":: "));
        return {t.header, t.body};
    } else {
        return {listHeader(opening + QStringLiteral(";t5;b5 ") + header, captions),
                listBody(opening + u' ', row, rows, QStringLiteral(":: "))};
    }
}

QList<QStringList> assetRows(int rows)
{
    QList<QStringList> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const double price = double(i % 1000 + 1) * (i % 7 == 0 ? 999999999.99 : 101.01);
        const double deprec = price * (i % 10) / 10;
        out << QStringList{QStringLiteral("P%1").arg(i), QStringLiteral("Põhivara %1").arg(i % 977),
                           QStringLiteral("SEADE"),      AmountText(20, 2) + u'%',
                           QStringLiteral("15.01.2025"), AmountText(price, 2),
                           AmountText(deprec, 2),        AmountText(price - deprec, 2)};
    }
    return out;
}

int runOne(int rows)
{
    Report report;
    report.SetPaper(QStringLiteral("A4"));
    const QString kind = qEnvironmentVariable("LODREK_BENCH_REPORT");
    QElapsedTimer made;
    made.start();
    if (kind.isEmpty()) {
        report.AddHeader(QStringLiteral("{{1:1:1~ [2;< Firma OÜ] :: [*+117 Pearaamat] :: [2;> ??D Leht ??P/??C ]}} "));
        report.AddHeader(QStringLiteral(
            "[1 {{2:1:1:4:2:2:2~;t5;b5 [* Kuupäev:: Kanne:: Dok:: Selgitus:: [> Deebet]:: [> Kreedit]:: [> Saldo]}}]"));
        report.AddText(ledgerBody(rows));
    } else if (kind == QLatin1String("assets")) {
        const auto [header, body] = assetListTables(assetRows(rows));
        report.AddHeader(header);
        report.AddText(body);
        std::printf("%s of %d rows: text made in %.2f s\n", qPrintable(kind), rows, made.elapsed() / 1000.0);
    } else {
        report.AddText(journalPrintBody(kind, rows));
        std::printf("%s of %d rows: text made in %.2f s\n", qPrintable(kind), rows, made.elapsed() / 1000.0);
    }

    QElapsedTimer t;
    t.start();
    double cpu = cpuSeconds();
    report.RenderInSteps(); // as the report window does: page 1 first
    bench::paintPageOne(report);
    const qint64 firstMs = t.elapsed();
    report.Render(); // the rest of the layout
    const qint64 layoutMs = t.elapsed();
    const double layoutCpu = cpuSeconds() - cpu;

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ledger.pdf"));
    t.restart();
    cpu = cpuSeconds();
    const bool ok = writeReportPdf(report, pdf);
    const qint64 pdfMs = t.elapsed();
    const double pdfCpu = cpuSeconds() - cpu;

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("rows %d: pages %d, page 1 %.2f s, layout %.2f s (cpu %.2f s), PDF %.2f s (cpu %.2f s; %s, %.1f MiB), "
                "peak memory %.0f MiB\n",
                rows, report.pageCount(), firstMs / 1000.0, layoutMs / 1000.0, layoutCpu, pdfMs / 1000.0, pdfCpu,
                ok ? "written" : "FAILED", QFileInfo(pdf).size() / 1048576.0, ru.ru_maxrss / 1024.0);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--one"))
        return runOne(args[1].toInt());
    if (args.isEmpty())
        args = {QStringLiteral("50000"), QStringLiteral("100000")};
    int rc = 0;
    for (const QString &rows : args) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--one"), rows});
        child.waitForFinished(-1);
        rc |= child.exitCode();
    }
    return rc;
}
