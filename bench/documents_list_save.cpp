// The trade documents on a large company: a generated company file with
// 50,000 sales invoices (and as many purchase invoices), then
//   1. opening the sales-invoice list (query, grid filled) and scrolling it
//      from top to bottom page by page, painting every page;
//   2. saving one new three-row sales invoice (validation, header, rows with
//      their stock effects, tax row, entries), repeated.
// Prints the times; run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_documents_list_save [invoices] [saves]

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "documents/docstore.h"
#include "documents/doclistdlg.h"
#include "documents/tradedocument.h"
#include "documents/validation.h"
#include "shell/companydata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool run(QSqlQuery &q, const QString &text)
{
    if (q.exec(text))
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(text));
    return false;
}

// The chart, taxes, clients and items a trading company uses, and `count`
// invoices of each of types A and B with their rows and entries.
bool generate(const QSqlDatabase &db, int count)
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!run(q, s))
            return false;
    Transaction t(db);
    const char *accounts[] = {"1200", "1300", "1430", "2100", "2300", "4000", "4010", "5000"};
    for (const char *a : accounts)
        if (!run(q, QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, ROWTYPE) values ('%1', 'Konto %1', 'A')").arg(QLatin1String(a))))
            return false;
    if (!run(q, QStringLiteral("insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values ('24', 'KM 24%', 24, '1300', '2300')"))
        || !run(q, QStringLiteral("insert into SETTINGS (ID, ENTRYNO, AUTOADDNO) values (1, 1, '1')"))
        || !run(q, QStringLiteral("insert into ORGANISATION (ID, NAME, PAYTERM) values (1, 'Suur OÜ', '14')")))
        return false;
    q.prepare(QStringLiteral("insert into CLIENT (CLIENTID, NAME, PAYTERM) values (?, ?, '14')"));
    for (int i = 0; i < 2000; ++i) {
        q.addBindValue(QStringLiteral("K%1").arg(i));
        q.addBindValue(QStringLiteral("Klient number %1 AS").arg(i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, AMOUNT, SUM, ACCOUNT, CACCOUNT, SACCOUNT) "
                             "values (?, ?, ?, '24', 10, 1000000, 5000000, '4000', '5000', '1430')"));
    for (int i = 0; i < 1000; ++i) {
        q.addBindValue(QStringLiteral("ART%1").arg(i));
        q.addBindValue(QStringLiteral("Artikkel %1").arg(i));
        q.addBindValue(i % 5 == 0 ? QStringLiteral("S") : QStringLiteral("G"));
        if (!q.exec())
            return false;
    }
    QSqlQuery head(db);
    head.prepare(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, "
                                "TOTALSUM, PAYSUM) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 124, ?)"));
    QSqlQuery row(db);
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, TAXID, AMOUNT, PRICE, SUM, ACCOUNT, COST) "
                               "values (?, ?, ?, '24', 2, 25, ?, ?, 5)"));
    QSqlQuery entry(db);
    entry.prepare(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, IDOCNO, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 id = 0;
    for (int n = 0; n < 2 * count; ++n) {
        ++id;
        const bool sales = n % 2 == 0;
        const QString type = sales ? QStringLiteral("A") : QStringLiteral("B");
        const QString docNo = QString::number(n);
        const QString date = QStringLiteral("%1-%2-%3").arg(2010 + n % 6).arg(1 + n % 12, 2, 10, QLatin1Char('0')).arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        const QString client = QStringLiteral("K%1").arg(n % 2000);
        head.addBindValue(id);
        head.addBindValue(type);
        head.addBindValue(id);
        head.addBindValue(docNo);
        head.addBindValue(date);
        head.addBindValue(date);
        head.addBindValue(date);
        head.addBindValue(client);
        head.addBindValue(sales ? QStringLiteral("1200") : QStringLiteral("2100"));
        head.addBindValue(n % 3 == 0 ? QVariant(0.0) : QVariant(124.0));
        if (!head.exec())
            return false;
        const struct {
            const char *type;
            const char *item;
            double sum;
            const char *account;
        } rows[] = {{"R", "ART1", 50, "4000"}, {"R", "ART2", 50, "4000"}, {"S", nullptr, 24, "2300"}};
        for (const auto &r : rows) {
            row.addBindValue(id);
            row.addBindValue(QString::fromLatin1(r.type));
            row.addBindValue(r.item ? QVariant(QString::fromLatin1(r.item)) : QVariant());
            row.addBindValue(r.sum);
            row.addBindValue(QString::fromLatin1(r.account));
            if (!row.exec())
                return false;
        }
        const struct {
            const char *account;
            double d, c;
        } lines[] = {{sales ? "1200" : "2100", sales ? 124.0 : 0.0, sales ? 0.0 : 124.0},
                     {sales ? "4000" : "1430", sales ? 0.0 : 100.0, sales ? 100.0 : 0.0},
                     {sales ? "2300" : "1300", sales ? 0.0 : 24.0, sales ? 24.0 : 0.0}};
        for (const auto &l : lines) {
            entry.addBindValue(id);
            entry.addBindValue(id);
            entry.addBindValue(type);
            entry.addBindValue(docNo);
            entry.addBindValue(docNo);
            entry.addBindValue(date);
            entry.addBindValue(QString::fromLatin1(l.account));
            entry.addBindValue(l.d == 0 ? QVariant() : QVariant(l.d));
            entry.addBindValue(l.c == 0 ? QVariant() : QVariant(l.c));
            entry.addBindValue(client);
            if (!entry.exec())
                return false;
        }
    }
    return t.commit();
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int invoices = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const int saves = argc > 2 ? std::max(1, atoi(argv[2])) : 200;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("company.db"));
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
        gen.setDatabaseName(path);
        if (!gen.open() || !generate(gen, invoices)) {
            std::fprintf(stderr, "company not generated\n");
            return 1;
        }
        gen.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("generate"));
    std::printf("generated %d sales and %d purchase invoices: %.0f ms\n", invoices, invoices, ms(t));

    if (!openCompanyDb(path)) {
        std::fprintf(stderr, "company not opened\n");
        return 1;
    }
    LoadCompanyData();

    // 1. The sales-invoice list: opened, then scrolled page by page.
    for (int round = 0; round < 3; ++round) {
        t.restart();
        DocListDlg list(QStringLiteral("A"));
        list.resize(900, 600);
        list.show();
        list.gridCtrl.viewport()->grab();
        const double open = ms(t);
        QScrollBar *bar = list.gridCtrl.verticalScrollBar();
        // Ctrl+End: straight to the last page, and back to the first.
        QElapsedTimer j;
        j.start();
        list.gridCtrl.GoEnd();
        list.gridCtrl.viewport()->grab();
        list.gridCtrl.GoBegin();
        list.gridCtrl.viewport()->grab();
        const double jump = ms(j);
        QElapsedTimer s;
        s.start();
        int pages = 0;
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep())) {
            bar->setValue(v);
            list.gridCtrl.viewport()->grab();
            ++pages;
        }
        bar->setValue(bar->maximum());
        list.gridCtrl.viewport()->grab();
        const double scroll = ms(s);
        std::printf("list of %d sales invoices: opened in %.1f ms; to the last row and back %.1f ms; "
                    "every page scrolled: %d pages in %.1f ms (%.3f ms a page)\n",
                    list.gridCtrl.GetCount(), open, jump, pages, scroll, scroll / std::max(1, pages));
        list.hide();
    }

    // 2. Saving one invoice, again and again, in the full books.
    DocumentStore store(companyDb());
    std::vector<double> times;
    times.reserve(size_t(saves));
    for (int n = 0; n < saves; ++n) {
        TradeDocument d = store.create(QStringLiteral("A"), QDate(2015, 6, 1));
        d.header.DOCNO = QStringLiteral("B-%1").arg(n);
        d.header.CLIENTID = QStringLiteral("K%1").arg(n % 2000);
        d.header.ACCOUNT = QStringLiteral("1200");
        for (int r = 0; r < 3; ++r) {
            DocRow row;
            row.ITEMID = QStringLiteral("ART%1").arg((n * 3 + r) % 1000);
            t.restart();
            if (const std::optional<ItemRecord> item = store.item(row.ITEMID))
                docCalc::applyItem(row, d.docType, *item);
            row.AMOUNT = 1.0 + r;
            d.rows.push_back(row);
        }
        docCalc::recalcAll(d, lookupTaxes());
        t.restart();
        if (validateDocument(d, companyDb())) {
            std::fprintf(stderr, "invoice %d not valid\n", n);
            return 1;
        }
        QString error;
        if (!store.save(d, &error)) {
            std::fprintf(stderr, "invoice %d not saved: %s\n", n, qPrintable(error));
            return 1;
        }
        times.push_back(ms(t));
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double x : times)
        sum += x;
    std::printf("saving one invoice (validation and save, %d saves): mean %.2f ms, median %.2f ms, max %.2f ms\n", saves,
                sum / double(times.size()), times[times.size() / 2], times.back());
    store = DocumentStore(QSqlDatabase());
    closeCompanyDb();
    return 0;
}
