// The journal's batch writers on a generated company: 100,000 vouchers with
// ~300,000 entry rows over ten years and a depreciation document at every
// month's end (dated by DOCDATE, as the depreciation run writes it). Times
// renumbering one year and all years, closing a year, generating opening
// balances and saving a 50-line voucher; each writer runs in its one
// transaction as the program runs it. Prints the median and the spread of
// each figure.
//
//   build/rel/bench_journal [--runs N] [--documents N] [--keep FILE]
//
// --keep FILE leaves the company, as it is after the runs, in FILE.

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "journal/storehelpers.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "journal/accountinit.h"
#include "journal/entrynumbering.h"
#include "journal/initbalances.h"
#include "journal/journalstore.h"
#include "journal/periodclosing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A null profitRow or deptCheck is stored as SQL NULL. deptCheck also steers the generated
// postings: an entry gets a department only when its account has it set.
struct Account {
    const char *code;
    const char *dc;
    const char *balanceRow;
    const char *profitRow;
    const char *deptCheck;
};
// Vouchers draw their accounts from this table by random index, so adding or moving an entry
// changes the generated books. The depreciation accounts stay in a table of their own to keep them
// out of that draw; their codes are repeated as literals in depreciate below, so the two places
// must change together.
const Account kAccounts[] = {
    {"1000", "D", "111", nullptr, nullptr}, {"1010", "D", "111", nullptr, nullptr}, {"1200", "D", "113", nullptr, nullptr},
    {"2000", "C", "211", nullptr, nullptr}, {"2300", "C", "211", nullptr, nullptr}, {"3000", "C", "221", nullptr, nullptr},
    {"3210", "C", "226", nullptr, nullptr}, {"4000", "C", "226", "11", nullptr},    {"4010", "C", "226", "11", "1"},
    {"5000", "D", "226", "12", nullptr},    {"5100", "D", "226", "16", nullptr},    {"6000", "D", "226", "16", "1"},
};
const char *const kDepartments[] = {"YLD", "MYYK", "TOOT"};
// The depreciation documents' expense and accumulated-depreciation accounts.
const Account kDepreciationAccounts[] = {{"1721", "C", "123", nullptr, nullptr}, {"5300", "D", "226", "16", nullptr}};

// Creates the tables first, then writes the chart, departments, settings and documents in one
// transaction. Vouchers are made in date order and entryNo rises with them, the depreciation
// documents taking their numbers from the same counter.
bool generate(const QSqlDatabase &db, int documents)
{
    sql::Query q(db);
    for (const QString &s : schema::creationStatements())
        if (!q.exec(s))
            return false;
    return runInTransaction(db, [&] {
        std::vector<Account> chart(std::begin(kAccounts), std::end(kAccounts));
        chart.insert(chart.end(), std::begin(kDepreciationAccounts), std::end(kDepreciationAccounts));
        for (const Account &a : chart)
            if (!q.exec(sql::Insert(col::ACCOUNTS)
                            .set(col::ACCOUNT, QString::fromLatin1(a.code))
                            .set(col::NAME, QString::fromLatin1(a.code))
                            .set(col::DC, QString::fromLatin1(a.dc))
                            .set(col::ROWTYPE, QStringLiteral("A"))
                            .set(col::BALANCEROW, QString::fromLatin1(a.balanceRow))
                            .set(col::PROFITROW, a.profitRow ? QVariant(QString::fromLatin1(a.profitRow)) : QVariant())
                            .set(col::DEPARTMENTCHECK, a.deptCheck ? QVariant(QString::fromLatin1(a.deptCheck)) : QVariant())))
                return false;
        for (const char *d : kDepartments)
            if (!q.exec(sql::Insert(col::DEPARTMENT)
                            .set(col::DEPARTMENTID, QString::fromLatin1(d))
                            .set(col::NAME, QString::fromLatin1(d))))
                return false;
        if (!q.exec(sql::Insert(col::SETTINGS).set(col::ID, 1).set(col::ENTRYNO, 1).set(col::AUTOADDNO, QStringLiteral("1"))))
            return false;
        // The zeros only mark which columns are written. The lists given to run() must follow the
        // order of these set() calls, here and for the entries below.
        journal::Repeated header(db,
                                 sql::Insert(col::DOCHEADER)
                                     .set(col::ENTRYNO, 0)
                                     .set(col::DOCTYPE, 0)
                                     .set(col::DOCNO, 0)
                                     .set(col::DOCDATE, 0)
                                     .set(col::TRDATE, 0)
                                     .set(col::TOTALSUM, 0));
        journal::Repeated entry(db,
                                sql::Insert(col::ENTRIES)
                                    .set(col::DOCID, 0)
                                    .set(col::ENTRYNO, 0)
                                    .set(col::DOCTYPE, 0)
                                    .set(col::DOCNO, 0)
                                    .set(col::TRDATE, 0)
                                    .set(col::ACCOUNT, 0)
                                    .set(col::DSUM, 0)
                                    .set(col::CSUM, 0)
                                    .set(col::DEPARTMENTID, 0));
        // The fixed seed makes the books the same for the same document count. Adding, removing or
        // reordering a draw changes every value drawn after it.
        QRandomGenerator rng(20261212);
        const QDate first(2017, 1, 1);
        const int days = int(first.daysTo(QDate(2026, 12, 31))) + 1;
        const int accountCount = int(std::size(kAccounts));
        qint64 entryNo = 0;
        // Writes one depreciation document dated the last day of the month of the given day, for
        // 100.00 to 599.99: a debit on 5300 and an equal credit on 1721.
        const auto depreciate = [&](const QDate &day) {
            const QString end = SqlDateText(QDate(day.year(), day.month(), day.daysInMonth()));
            const double amount = double(10000 + rng.bounded(50000)) / 100.0;
            ++entryNo;
            // As the run writes it: DOCDATE only, its entries dated by it; no
            // document number.
            const QString type = QStringLiteral("L");
            if (!header.run({entryNo, type, QVariant(), end, QVariant(), amount}))
                return false;
            const qint64 id = header.lastInsertId();
            return entry.run({id, entryNo, type, QVariant(), end, QStringLiteral("5300"), amount, QVariant(), QVariant()})
                && entry.run({id, entryNo, type, QVariant(), end, QStringLiteral("1721"), QVariant(), amount, QVariant()});
        };
        for (int i = 0; i < documents; ++i) {
            // Spreads the vouchers evenly over the 3652 days from 2017 to 2026, never going back
            // in time: of 100,000, the first falls on 2017-01-01 and the last, 99999 * 3652 /
            // 100000 = 3651 days on, on 2026-12-31. The qint64 keeps the product from overflowing
            // an int, which it would do from about 588,000 documents.
            const QDate day = first.addDays(qint64(i) * days / documents);
            const QString date = SqlDateText(day);
            const QString type = QStringLiteral("I");
            const QString docNo = QString::number(i + 1);
            const double amount = double(1 + rng.bounded(100000)) / 100.0;
            ++entryNo;
            if (!header.run({entryNo, type, docNo, date, date, amount}))
                return false;
            const qint64 id = header.lastInsertId();
            // Three rows: a debit, and the credit split over two accounts.
            const double part = double(qint64(amount * 50)) / 100.0;
            // The three draws are independent, so a voucher may post to the same account more than
            // once.
            const Account *a[3];
            for (const Account *&x : a)
                x = &kAccounts[rng.bounded(accountCount)];
            const auto dept = [&](const Account *x) {
                return x->deptCheck ? QVariant(QString::fromLatin1(kDepartments[rng.bounded(3)])) : QVariant();
            };
            // The second credit is what the first leaves of the debit, worked out in cents so that
            // the voucher balances exactly: 10.01 gives a part of 5.00 and a rest of 5.01. For
            // 0.01 the part is 0.00 and the rest takes it all.
            if (!entry.run({id, entryNo, type, docNo, date, QString::fromLatin1(a[0]->code), amount, QVariant(), dept(a[0])})
                || !entry.run({id, entryNo, type, docNo, date, QString::fromLatin1(a[1]->code), QVariant(), part, dept(a[1])})
                || !entry.run({id, entryNo, type, docNo, date, QString::fromLatin1(a[2]->code), QVariant(),
                               CentsMoney(CentsOf(amount) - CentsOf(part)), dept(a[2])}))
                return false;
            // The month's depreciation after its last voucher.
            const bool monthEnds = i + 1 == documents || first.addDays(qint64(i + 1) * days / documents).month() != day.month();
            // With 100,000 vouchers, i = 848 falls on 2017-01-31 and i = 849 on 1 February, so
            // January's depreciation follows voucher 849 and takes entry number 850. The next
            // voucher has document number 850 but entry number 851. Over the ten years this adds
            // 120 documents and 240 entry rows.
            if (monthEnds && !depreciate(day))
                return false;
        }
        return true;
    });
}

// limitMs is only printed beside the results as the goal; a slower figure does not fail the run.
struct Figure {
    const char *name;
    double limitMs;
    std::vector<double> ms;
};

// Takes a copy, so the sorting leaves the caller's times in run order. For an even count it
// returns the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    int documents = 100000;
    QString keep;
    const QStringList args = app.arguments();
    // Stops one short of the end because each option needs a value after it; an option standing
    // last is ignored. A value that is not a number reads as 0 and is raised to the minimum, 1 run
    // or 10 documents.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--documents"))
            documents = std::max(10, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    {
        QFile file(path); // a company file exists before it is opened
        file.open(QIODevice::WriteOnly);
    }
    if (!openCompanyDb(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    QSqlDatabase db = companyDb();
    QElapsedTimer timer;
    timer.start();
    if (!generate(db, documents)) {
        std::fprintf(stderr, "generating failed: %s\n", qPrintable(lastDbError()));
        return 1;
    }
    std::printf("generated %lld documents (%d vouchers), %lld entry rows in %.0f ms\n",
                sql::Query(db).scalar(sql::Select({sql::countAll()}).from(col::DOCHEADER)).value().toLongLong(), documents,
                sql::Query(db).scalar(sql::Select({sql::countAll()}).from(col::ENTRIES)).value().toLongLong(),
                double(timer.elapsed()));
    autoEntryNumbering() = true;

    Figure renumberYear{"renumber one year (2026)", 2000, {}};
    Figure renumberAll{"renumber all years", 5000, {}};
    Figure closeYear{"close a year (2026; first new, then rebuilt)", 1000, {}};
    Figure openings{"generate opening balances (2026-12-31)", 1000, {}};
    Figure voucher{"save a 50-line voucher", 100, {}};
    bool ok = true;
    // Runs one writer and records its time even when it fails. A failure clears ok, which ends the
    // loop only after the current run, so the remaining steps of that run are still carried out.
    const auto time = [&](Figure &f, const std::function<bool()> &work) {
        QElapsedTimer t;
        t.start();
        const bool done = work();
        f.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!done) {
            std::fprintf(stderr, "%s failed: %s\n", f.name, qPrintable(lastDbError()));
            ok = false;
        }
    };
    EntryNumbering numbering(db);
    PeriodClosing closing(db);
    InitBalanceGenerator generator(db);
    JournalStore store(db);
    // The runs share one company, so each later one works on the books the earlier ones left,
    // including their saved vouchers.
    for (int run = 0; run < runs && ok; ++run) {
        EntryNumbering::Renumbered r;
        time(renumberYear, [&] { return numbering.renumber(QDate(2026, 1, 1), QDate(2026, 12, 31), 1, QVariant(), r); });
        time(renumberAll, [&] { return numbering.renumber(QDate(2017, 1, 1), QDate(2026, 12, 31), 1, QVariant(), r); });
        // The search for an existing closing document is part of the measured time. Its exactId is
        // handed to run(), so that a later run can rebuild the closing document instead of adding
        // another.
        time(closeYear, [&] {
            const std::optional<PeriodClosing::Existing> e = closing.existing(QDate(2026, 1, 1), QDate(2026, 12, 31));
            PeriodClosing::Result result;
            return e && closing.run(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("3210"), e->exactId, result);
        });
        InitBalanceGenerator::Result generated;
        time(openings, [&] { return generator.run(QDate(2026, 12, 31), generated); });
        // The next run generates the same document again.
        sql::Query q(db);
        // Done outside the timing. When generating failed, ok is already false and nothing is
        // deleted, as generated.docId cannot be relied on then.
        ok = ok && q.exec(sql::Delete(col::ACCOUNTINITDATA).where(col::DOCID == generated.docId))
            && q.exec(sql::Delete(col::ACCOUNTINITLIST).where(col::ID == generated.docId));
        time(voucher, [&] {
            JournalDocument d = store.create(QStringLiteral("I"), QDate(2026, 6, 30));
            for (int k = 0; k < 50; ++k) {
                JournalRow row;
                // Even rows credit 2000 and odd rows debit 1010. The integer division k / 2 gives
                // both rows of a pair the same sum (10 for k = 0 and 1, 34 for k = 48 and 49), so
                // each side totals 550. Dividing as doubles would leave the sides 12.50 apart.
                row.ACCOUNT = k % 2 ? QStringLiteral("1010") : QStringLiteral("2000");
                (k % 2 ? row.DSUM : row.CSUM) = 10.0 + k / 2;
                d.rows.push_back(row);
            }
            return !store.check(d) && store.save(d);
        });
    }
    std::printf("%d runs, %d cores\n", runs, QThread::idealThreadCount());
    for (const Figure *f : {&renumberYear, &renumberAll, &closeYear, &openings, &voucher}) {
        const auto [lo, hi] = std::minmax_element(f->ms.begin(), f->ms.end());
        std::printf("%-48s median %9.1f ms  (min %.1f, max %.1f; goal < %.0f ms)\n", f->name, median(f->ms),
                    f->ms.empty() ? 0 : *lo, f->ms.empty() ? 0 : *hi, f->limitMs);
    }
    // Must happen before main returns, because the temporary directory is deleted with dir. The
    // company is closed before its file is copied, and the old target is removed first because
    // QFile::copy does not overwrite. A failed copy is reported but leaves the exit code alone.
    if (!keep.isEmpty()) {
        closeCompanyDb();
        QFile::remove(keep);
        if (!QFile::copy(path, keep))
            std::fprintf(stderr, "cannot keep the company in %s\n", qPrintable(keep));
    }
    return ok ? 0 : 1;
}
