// The stock computations on a large company: 1,000 goods items with an
// opening balance on 31.12.2024 (of the stock and of the stock account) and
// the given number of goods rows (five to a document, each document with its
// tax row and its entries) over 2025, a third of them purchase invoices and
// stock receipts (a quarter of their rows with a discount, every seventh
// document booked three days after its date), the rest sales invoices and
// stock issues. Times, medians of three runs:
//   1. the item quantity and value recomputation;
//   2. the stock cost of the year, re-posting every sales invoice and issue
//      (with the CPU time it took, for a machine shared with other work).
// Then the company is checked: every document balances and the items' stock
// value equals the stock account; the run fails when it does not.
//
//   bench_stock_costing [--keep FILE] [rows ...]     default: 50000 100000
//
// Each size runs in a child process of its own so that its peak memory is its
// own; --keep leaves the company after its runs in FILE (with several sizes,
// FILE-<rows>).

#include "bookscheck.h"
#include "data/entries.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/postings.h"
#include "documents/stockeffect.h"
#include "documents/tradedocument.h"
#include "shell/companydata.h"
#include "stock/stockbalance.h"
#include "stock/stockcost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kItems = 1000;
constexpr int kRowsPerDoc = 5;

bool run(QSqlQuery &q, const QString &text)
{
    if (q.exec(text))
        return true;
    std::fprintf(stderr, "failed: %s: %s\n", qPrintable(text), qPrintable(q.lastError().text()));
    return false;
}

bool exec(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (q.exec())
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(q.lastError().text()));
    return false;
}

QString code(int item) { return QStringLiteral("ART%1").arg(item, 4, 10, QLatin1Char('0')); }

// The company: chart, tax, clients, the goods items with their opening
// balance, and the documents with rows, tax rows and entries as the save
// writes them.
bool generate(const QSqlDatabase &db, int goodsRows)
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!run(q, s))
            return false;
    Transaction t(db);
    const char *accounts[] = {"1200", "1300", "1430", "2100", "2300", "4000", "5000"};
    for (const char *a : accounts)
        if (!run(q,
                 QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, ROWTYPE) values ('%1', 'Konto %1', 'A')")
                     .arg(QLatin1String(a))))
            return false;
    if (!run(q,
             QStringLiteral(
                 "insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values ('24', 'KM 24%', 24, '1300', '2300')"))
        || !run(q, QStringLiteral("insert into SETTINGS (ID, ENTRYNO, AUTOADDNO) values (1, 1, '1')"))
        || !run(q, QStringLiteral("insert into ORGANISATION (ID, NAME, PAYTERM) values (1, 'Suur OÜ', '14')"))
        || !run(q, QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('OSTJA', 'Ostja AS'), ('TARNIJA', 'Tarnija OÜ')"))
        || !run(q, QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (1, '2024-12-31')")))
        return false;

    QRandomGenerator rng(21);
    // Stock as the documents leave it, for the costs the issues carry.
    std::vector<double> amount(kItems), value(kItems);
    q.prepare(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, AMOUNT, SUM) values (1, ?, ?, ?)"));
    qint64 openingCents = 0;
    for (int i = 0; i < kItems; ++i) {
        amount[size_t(i)] = 100 + rng.bounded(900);
        value[size_t(i)] = RoundCents(amount[size_t(i)] * (1 + rng.bounded(5000) / 100.0));
        openingCents += CentsOf(value[size_t(i)]);
        if (!exec(q, {code(i), amount[size_t(i)], value[size_t(i)]}))
            return false;
    }
    // The stock account opens with what the stock holds.
    if (!run(q, QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, '2024-12-31')"))
        || !run(q,
                QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM) values (1, '1430', %1)")
                    .arg(double(openingCents) / 100.0, 0, 'f', 2)))
        return false;

    QSqlQuery items(db);
    items.prepare(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, ACCOUNT, CACCOUNT, SACCOUNT) "
                                 "values (?, ?, 'G', '24', 10, '4000', '5000', '1430')"));
    for (int i = 0; i < kItems; ++i)
        if (!exec(items, {code(i), QStringLiteral("Artikkel %1").arg(i)}))
            return false;

    QSqlQuery head(db);
    head.prepare(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                "TOTALSUM, PAYSUM) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery row(db);
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, TAXID, AMOUNT, PRICE, DISCOUNT, SUM, ACCOUNT, "
                               "COST, CACCOUNT, SACCOUNT) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery entry(db);
    entry.prepare(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, IDOCNO, TRDATE, ACCOUNT, DSUM, CSUM, "
                                 "CLIENTID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const int docs = (goodsRows + kRowsPerDoc - 1) / kRowsPerDoc;
    const char *types[] = {"B", "A", "C", "D", "A", "C"};
    const QDate start(2025, 1, 1);
    for (int n = 0; n < docs; ++n) {
        TradeDocument d;
        d.id = n + 1;
        d.docType = QString::fromLatin1(types[n % 6]);
        const bool out = stockGoesOut(d.docType);
        const QDate date = start.addDays(n * 365 / docs);
        const QDate booked = !out && n % 7 == 0 ? date.addDays(3) : date;
        d.header.ENTRYNO = d.id;
        d.header.DOCNO = QString::number(n + 1);
        d.header.DOCDATE = date;
        d.header.TRDATE = booked;
        d.header.CLIENTID = out ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA");
        d.header.ACCOUNT = out ? QStringLiteral("1200") : QStringLiteral("2100");
        for (int r = 0; r < kRowsPerDoc && n * kRowsPerDoc + r < goodsRows; ++r) {
            const int i = int(rng.bounded(kItems));
            DocRow line;
            line.ITEMID = code(i);
            line.TAXID = QStringLiteral("24");
            line.AMOUNT = out ? double(1 + rng.bounded(10)) : double(10 + rng.bounded(40));
            line.PRICE = 1 + rng.bounded(9000) / 100.0;
            if (out) {
                line.ACCOUNT = QStringLiteral("4000");
                line.COST = amount[size_t(i)] == 0 ? 0.0 : value[size_t(i)] / amount[size_t(i)];
                line.CACCOUNT = QStringLiteral("5000");
                line.SACCOUNT = QStringLiteral("1430");
            } else {
                line.ACCOUNT = QStringLiteral("1430");
                line.COST = line.PRICE;
                if (r % 4 == 1)
                    line.DISCOUNT = 10.0;
            }
            docCalc::recalcRow(line);
            // As the save moves it: receipts at their row sum, issues at
            // their cost.
            const StockMove m = rowStockMove(d.docType, line.AMOUNT, line.SUM, line.COST);
            amount[size_t(i)] += m.quantity;
            value[size_t(i)] += m.value;
            d.rows.push_back(line);
        }
        docCalc::recalcAll(d, [](const QString &) {
            return std::optional<TaxInfo>(
                TaxInfo{QStringLiteral("KM 24%"), 24.0, QStringLiteral("1300"), QStringLiteral("2300")});
        });
        if (!exec(head,
                  {d.id, d.docType, d.id, d.header.DOCNO, SqlDateText(date), SqlDateText(booked), d.header.CLIENTID,
                   d.header.ACCOUNT, d.header.TOTALSUM, d.header.TOTALSUM}))
            return false;
        for (const DocRow &r : d.rows)
            if (!exec(row,
                      {d.id, QStringLiteral("R"), r.ITEMID, r.TAXID, r.AMOUNT, r.PRICE, r.DISCOUNT, r.SUM, r.ACCOUNT, r.COST,
                       r.CACCOUNT, r.SACCOUNT}))
                return false;
        for (const TaxRow &tr : d.taxRows)
            if (!exec(row,
                      {d.id, QStringLiteral("S"), QVariant(), tr.TAXID, tr.AMOUNT, tr.PRICE, QVariant(), tr.SUM, tr.ACCOUNT,
                       QVariant(), QVariant(), QVariant()}))
                return false;
        Entries lines(db);
        BuildPostings(d, lines);
        for (const EntryLine &l : lines.lines) {
            const double dsum = RoundCents(l.DSUM);
            const double csum = RoundCents(l.CSUM);
            if (!exec(entry,
                      {d.id, d.id, d.docType, d.header.DOCNO, l.IDOCNO, SqlDateText(booked), l.ACCOUNT,
                       dsum == 0 ? QVariant() : QVariant(dsum), csum == 0 ? QVariant() : QVariant(csum), d.header.CLIENTID}))
                return false;
        }
    }
    QSqlQuery stock(db);
    stock.prepare(QStringLiteral("update ITEMS set AMOUNT = ?, SUM = ? where ITEMID = ?"));
    for (int i = 0; i < kItems; ++i)
        if (!exec(stock, {RoundTo(amount[size_t(i)], 4), RoundCents(value[size_t(i)]), code(i)}))
            return false;
    return t.commit();
}

// The CPU time this process has used, in seconds: on a machine shared with
// other work the wall time alone says little.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int runOne(int rows, const QString &keep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("company.db"));
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
        gen.setDatabaseName(path);
        const bool ok = gen.open() && generate(gen, rows);
        gen.close();
        gen = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("generate"));
        if (!ok) {
            std::fprintf(stderr, "company not generated\n");
            return 1;
        }
    }
    const double generated = t.elapsed() / 1000.0;
    if (!openCompanyDb(path)) {
        std::fprintf(stderr, "company not opened\n");
        return 1;
    }
    LoadCompanyData();

    std::vector<double> itemData;
    std::vector<double> costing;
    std::vector<double> costingCpu;
    StockCostResult result;
    for (int round = 0; round < 3; ++round) {
        QString error;
        t.restart();
        if (!recalcItemData(companyDb(), &error)) {
            std::fprintf(stderr, "item data: %s\n", qPrintable(error));
            return 1;
        }
        itemData.push_back(t.elapsed() / 1000.0);
        t.restart();
        const double cpu = cpuSeconds();
        if (!recalcStockCost(QDate(2025, 1, 1), QDate(2025, 12, 31), companyDb(), &error, &result)) {
            std::fprintf(stderr, "stock cost: %s\n", qPrintable(error));
            return 1;
        }
        costing.push_back(t.elapsed() / 1000.0);
        costingCpu.push_back(cpuSeconds() - cpu);
    }
    const bool sound =
        bench::everyDocumentBalances(companyDb()) && bench::stockValueEqualsAccount(companyDb(), QStringLiteral("1430"));
    closeCompanyDb();
    if (!sound) {
        std::fprintf(stderr, "the books do not agree\n");
        return 1;
    }

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("goods rows %d (%d items): generated in %.1f s; item data %.2f s; stock cost of the year %.2f s (CPU %.2f s) "
                "(%d rows, %d documents re-posted); medians of 3; peak memory %.0f MiB\n",
                rows, kItems, generated, median(itemData), median(costing), median(costingCpu), result.rows, result.documents,
                ru.ru_maxrss / 1024.0);
    std::fflush(stdout);
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        if (!QFile::copy(path, keep)) {
            std::fprintf(stderr, "not kept in %s\n", qPrintable(keep));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString keep;
    const qsizetype k = args.indexOf(QStringLiteral("--keep"));
    if (k >= 0) {
        if (k + 1 >= args.size()) {
            std::fprintf(stderr, "--keep needs a file\n");
            return 2;
        }
        keep = args[k + 1];
        args.remove(k, 2);
    }
    if (args.size() == 2 && args[0] == QLatin1String("--one"))
        return runOne(args[1].toInt(), keep);
    if (args.isEmpty())
        args = {QStringLiteral("50000"), QStringLiteral("100000")};
    int rc = 0;
    for (const QString &rows : args) {
        QStringList childArgs{QStringLiteral("--one"), rows};
        if (!keep.isEmpty()) {
            QString file = keep;
            if (args.size() > 1) {
                const QFileInfo info(keep);
                const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
                file = info.path() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral("-") + rows + suffix;
            }
            childArgs << QStringLiteral("--keep") << file;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), childArgs);
        child.waitForFinished(-1);
        rc |= child.exitCode();
    }
    return rc;
}
