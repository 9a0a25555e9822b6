// The general ledger and the day book of one year, from the run to page 1 on
// screen and to the whole document written as PDF, with the peak memory.
//
//   bench_ledgers [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]
//
// Without a company file it generates companies whose year 2024 holds 100,000
// and 50,000 entry rows (each in a child process, so that each peak memory is
// its own; --keep FILE keeps the first one), run over 2024 unless dates are
// given. A given file is only read, over all its dates unless given. After
// its figures it prints "--- Pearaamat ---" and one line per account block:
// account;opening balance;turnover debit;turnover credit;closing balance
// (balances debit minus credit).

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "ledgers/daybook.h"
#include "ledgers/generalledger.h"
#include "ui/report.h"
#include "ui/reportoutput.h"

#include "panelbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMiB()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

// A company whose year 2024 holds `rows` entry rows: documents of four rows
// on 200 accounts and 50 clients, an opening balance on 31.12.2023.
bool generate(const QString &path, int rows)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        sql::Query q(db);
        for (const QString &s : schema::creationStatements())
            ok = ok && q.exec(s);
        ok = ok && runInTransaction(db, [&] {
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
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

template <class Book>
bool runOne(const char *title, const QSqlDatabase &company, const LedgerInputs &in, QList<LedgerAccountFigures> *figures)
{
    sql::ScratchDatabase scratch;
    if (!scratch.execAll(Book::createStatements()))
        return false;
    QElapsedTimer t;
    t.start();
    Book book(company, scratch.db());
    QString rows;
    bool ok = book.Load(in, [] { return true; });
    if constexpr (std::is_same_v<Book, GeneralLedger>)
        ok = ok && book.Body(rows, figures);
    else
        ok = ok && book.Body(rows);
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", title, qPrintable(book.error()));
        return false;
    }
    const qint64 dataMs = t.elapsed();
    Report report;
    report.AddHeader(Book::Header(QStringLiteral("Periood: x&"), in));
    rows.prepend(Book::BodyStart()); // as the panel makes the body: in the rows' own string
    rows += Book::BodyEnd();
    report.AddText(rows);
    rows.clear();
    report.RenderInSteps(); // as the report window does: page 1 first
    bench::paintPageOne(report);
    const qint64 firstPageMs = t.elapsed();
    QTemporaryDir dir;
    ok = writeReportPdf(report, dir.filePath(QStringLiteral("r.pdf")));
    const qint64 allMs = t.elapsed();
    std::printf("%s: pages %d, data and document %.2f s, page 1 on screen %.2f s, laid out and PDF written %.2f s%s, "
                "peak memory %.0f MiB\n",
                title, report.pageCount(), dataMs / 1000.0, firstPageMs / 1000.0, allMs / 1000.0, ok ? "" : " (PDF FAILED)",
                peakMiB());
    std::fflush(stdout);
    return ok;
}

int runFile(const QString &path, const LedgerInputs &in)
{
    const QString name = QStringLiteral("bench-ledgers");
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        if (!db.open() || !QFile::exists(path)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 1;
        }
        QList<LedgerAccountFigures> figures;
        if (!runOne<GeneralLedger>("Pearaamat", db, in, &figures) || !runOne<DayBook>("Päevaraamat", db, in, nullptr))
            rc = 1;
        std::printf("--- Pearaamat ---\n");
        for (const LedgerAccountFigures &f : std::as_const(figures))
            std::printf("%s;%.2f;%.2f;%.2f;%.2f\n", qPrintable(f.account), f.opening, f.debit, f.credit, f.closing);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString file, keep;
    LedgerInputs in;
    bool periodGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--from") && hasValue) {
            in.from = QDate::fromString(args[++i], Qt::ISODate);
            periodGiven = true;
        } else if (a == QLatin1String("--to") && hasValue) {
            in.to = QDate::fromString(args[++i], Qt::ISODate);
            periodGiven = true;
        } else if (a == QLatin1String("--keep") && hasValue) {
            keep = args[++i];
        } else if (!a.startsWith(QLatin1String("--"))) {
            file = a;
        } else {
            std::fprintf(stderr, "usage: bench_ledgers [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]\n");
            return 2;
        }
    }
    if (!file.isEmpty())
        return runFile(file, in);
    if (!periodGiven) {
        in.from = QDate(2024, 1, 1);
        in.to = QDate(2024, 12, 31);
    }

    int rc = 0;
    QTemporaryDir dir;
    for (const int rows : {100000, 50000}) {
        const QString path = !keep.isEmpty() && rows == 100000 ? keep : dir.filePath(QStringLiteral("c%1.db").arg(rows));
        QFile::remove(path);
        if (!generate(path, rows)) {
            std::fprintf(stderr, "generating %d rows failed\n", rows);
            return 1;
        }
        std::printf("== %d entry rows ==\n", rows);
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            app.applicationFilePath(),
            {path, QStringLiteral("--from"), in.from.toString(Qt::ISODate), QStringLiteral("--to"), in.to.toString(Qt::ISODate)});
        child.waitForFinished(-1);
        rc |= child.exitCode();
    }
    return rc;
}
