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
// "Kokku" line: account;opening D;opening C;turnover D;turnover C;closing D;closing C.

#include "panelbench.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "reports/reportpanel.h"
#include "reports/statementpanels.h"
#include "reports/trialbalance.h"
#include "shell/companydata.h"
#include "ui/reportdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlError>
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

bool execPrepared(QSqlQuery &q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "failed: %s: %s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    return false;
}

bool run(QSqlQuery &q, const QString &text)
{
    if (q.exec(text))
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(text));
    return false;
}

// Account codes: 1xxx assets, 2xxx liabilities (debit and credit side),
// 3xxx income, 4xxx expenses; sum accounts "1" to "4" and two levels below.
struct GenAccount {
    QString code, dc, balanceRow, profitRow;
};

std::vector<GenAccount> accounts()
{
    std::vector<GenAccount> out;
    for (int i = 0; i < 200; ++i) {
        const int group = i / 50 + 1;  // 1 to 4
        const int sub = (i % 50) / 10; // 0 to 4
        GenAccount a;
        a.code = QStringLiteral("%1%2%3").arg(group).arg(sub).arg(i % 10 * 10 + 1, 2, 10, QLatin1Char('0'));
        a.dc = group == 1 || group == 4 ? QStringLiteral("D") : QStringLiteral("C");
        if (group <= 2)
            a.balanceRow = QStringLiteral("%1%2").arg(group).arg(sub + 1);
        else {
            a.balanceRow = QStringLiteral("25"); // the year's profit
            a.profitRow = QStringLiteral("%1%2").arg(group == 3 ? 1 : 2).arg(sub + 1);
        }
        out.push_back(a);
    }
    return out;
}

bool generate(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!run(q, s))
            return false;
    Transaction t(db);
    if (!run(q, QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Pikk Ajalugu OÜ')")))
        return false;
    const std::vector<GenAccount> accs = accounts();
    q.prepare(
        QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW, PROFITROW) values (?, ?, ?, ?, ?, ?)"));
    auto insertAccount = [&](const QString &code, const QString &dc, const QString &type, const QString &b, const QString &p) {
        q.addBindValue(code);
        q.addBindValue(QStringLiteral("Konto %1").arg(code));
        q.addBindValue(dc);
        q.addBindValue(type);
        q.addBindValue(b.isEmpty() ? QVariant() : QVariant(b));
        q.addBindValue(p.isEmpty() ? QVariant() : QVariant(p));
        return execPrepared(q);
    };
    for (int g = 1; g <= 4; ++g) {
        const QString dc = g == 1 || g == 4 ? QStringLiteral("D") : QStringLiteral("C");
        if (!insertAccount(QString::number(g), dc, QStringLiteral("S"), {}, {}))
            return false;
        for (int s = 0; s < 5; ++s)
            if (!insertAccount(QStringLiteral("%1%2").arg(g).arg(s), dc, QStringLiteral("S"), {}, {}))
                return false;
    }
    for (const GenAccount &a : accs)
        if (!insertAccount(a.code, a.dc, QStringLiteral("A"), a.balanceRow, a.profitRow))
            return false;

    q.prepare(QStringLiteral("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values (?, ?, ?, ?, ?)"));
    auto insertRow = [&](const QString &no, const QString &name, const char *report, const char *type, const char *sign) {
        q.addBindValue(no);
        q.addBindValue(name);
        q.addBindValue(QString::fromLatin1(report));
        q.addBindValue(QString::fromLatin1(type));
        q.addBindValue(QString::fromLatin1(sign));
        return execPrepared(q);
    };
    bool ok = insertRow("1", "Aktiva", "B", "S", "-") && insertRow("2", "Passiva", "B", "S", "+")
        && insertRow("25", "Aruandeaasta kasum", "B", "A", "+") && insertRow("1", "Tulud", "P", "S", "+")
        && insertRow("2", "Kulud", "P", "S", "-");
    for (int s = 1; s <= 5 && ok; ++s)
        ok = insertRow(QStringLiteral("1%1").arg(s), QStringLiteral("Vara %1").arg(s), "B", "A", "-")
            && (s == 5 || insertRow(QStringLiteral("2%1").arg(s), QStringLiteral("Kohustis %1").arg(s), "B", "A", "+"))
            && insertRow(QStringLiteral("1%1").arg(s), QStringLiteral("Tulu %1").arg(s), "P", "A", "+")
            && insertRow(QStringLiteral("2%1").arg(s), QStringLiteral("Kulu %1").arg(s), "P", "A", "-");
    if (!ok)
        return false;

    // The opening document at the start of the books: assets against liabilities.
    if (!run(q, QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, '2015-12-31')")))
        return false;
    q.prepare(QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM) values (1, ?, ?, ?)"));
    for (int i = 0; i < 50; ++i) {
        q.addBindValue(accs[size_t(i)].code);
        q.addBindValue(1000.0 + i);
        q.addBindValue(QVariant());
        if (!execPrepared(q))
            return false;
        q.addBindValue(accs[size_t(50 + i)].code);
        q.addBindValue(QVariant());
        q.addBindValue(1000.0 + i);
        if (!execPrepared(q))
            return false;
    }

    QRandomGenerator rng(20261212);
    q.prepare(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) "
                             "values (?, ?, 'I', ?, ?, ?, ?, ?)"));
    const QDate first(2016, 1, 1);
    const int days = int(first.daysTo(QDate(2025, 12, 31))) + 1;
    for (int v = 1; v <= 100000; ++v) {
        const QString date = SqlDateText(first.addDays(qint64(v) * days / 100001));
        const int lines = 2 + int(rng.bounded(3));
        // One debit against the rest credited (or the other way round), in cents.
        const qint64 total = 100 + qint64(rng.bounded(1000000));
        std::vector<qint64> parts;
        qint64 left = total;
        for (int l = 1; l < lines - 1; ++l) {
            const qint64 p = 1 + qint64(rng.bounded(quint32(left / 2 + 1)));
            parts.push_back(p);
            left -= p;
        }
        parts.push_back(left);
        const bool debitFirst = rng.bounded(2) == 0;
        auto line = [&](qint64 cents, bool debit) {
            q.addBindValue(v);
            q.addBindValue(v);
            q.addBindValue(QString::number(v));
            q.addBindValue(date);
            q.addBindValue(accs[size_t(rng.bounded(200))].code);
            q.addBindValue(debit ? QVariant(cents / 100.0) : QVariant());
            q.addBindValue(debit ? QVariant() : QVariant(cents / 100.0));
            return execPrepared(q);
        };
        if (!line(total, debitFirst))
            return false;
        for (qint64 p : parts)
            if (!line(p, !debitFirst))
                return false;
    }
    if (!t.commit()) {
        std::fprintf(stderr, "commit failed: %s\n", qPrintable(t.error()));
        return false;
    }
    return true;
}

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
    if (!bench::openCompany(args, dir, QStringLiteral("statements.db"), [](const QSqlDatabase &db) { return generate(db); }))
        return 1;
    LoadCompanyData();
    ReportProgress::setTestHook([](int, int) { return false; });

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
    closeCompanyDb();
    return 0;
}
