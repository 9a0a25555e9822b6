// The trade documents on a large company: a generated company file with
// 50,000 sales invoices (and as many purchase invoices), then
//   1. opening the sales-invoice list (query, grid filled) and scrolling it
//      from top to bottom page by page, painting every page;
//   2. saving one new three-row sales invoice (validation, header, rows with
//      their stock effects, tax row, entries), repeated.
// With --paid the invoices are first settled as the trade books of the
// report benchmarks settle them (shapebooks.h: five of every six paid by a
// document of their own, each stored PAYSUM set to what its rows leave, so
// that a list reading either gives the same rows), and in place of the
// sales-invoice list's rounds the purchase-invoice list (a third of it left
// open) is loaded with its filter's three paid settings (all, unpaid, paid):
// rows, page 1 (the filter set and the list painted) in wall and processor
// ms, the longest step of the rest read in steps and the whole in processor
// ms, medians of 3.
// Prints the times; run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_documents_list_save [invoices] [saves] [--paid]
// or, on books already made (read only: the sales- and purchase-invoice
// lists with the three paid settings):
//   QT_QPA_PLATFORM=offscreen ./bench_documents_list_save --books company.db

#include "core/filtersettings.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "documents/docstore.h"
#include "documents/dialogs/doclistdlg.h"
#include "documents/dialogs/taxlookup.h"
#include "documents/tradedocument.h"
#include "documents/validation.h"
#include "shell/companydata.h"
#include "panelbench.h"
#include "shapebooks.h"
#include "tradecompany.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The settlements of the trade books, and each invoice's stored remainder
// what its payment rows leave of it.
bool settle(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return bench::addSettlements(db)
        && bench::run(q,
                      QStringLiteral("update DOCHEADER set PAYSUM = TOTALSUM - coalesce((select sum(SUM) from DOCROW "
                                     "where DOCROW.IDOCID = DOCHEADER.ID), 0) where DOCTYPE in ('A', 'B')"));
}

// The invoice list of docType loaded with each paid setting of its filter.
void paidFilters(const QString &docType = QStringLiteral("B"))
{
    DocListDlg list(docType);
    list.resize(900, 600);
    list.show();
    const struct {
        int paid;
        const char *name;
    } settings[] = {{FilterSettings::All, "all"}, {FilterSettings::Unpaid, "unpaid"}, {FilterSettings::PaidOnly, "paid"}};
    for (const auto &setting : settings) {
        FilterSettings filter;
        filter.active = setting.paid != FilterSettings::All;
        filter.paid = setting.paid;
        std::vector<double> wall, cpu, longest, whole;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            const double start = bench::cpuSeconds();
            list.SetFilter(filter);
            list.gridCtrl.viewport()->grab();
            cpu.push_back((bench::cpuSeconds() - start) * 1000);
            wall.push_back(ms(t));
            // The rest of the rows, read in steps of the event loop.
            double last = bench::cpuSeconds(), step = cpu.back();
            while (!list.IsLoaded()) {
                QCoreApplication::processEvents();
                const double now = bench::cpuSeconds();
                step = std::max(step, (now - last) * 1000);
                last = now;
            }
            longest.push_back(step);
            whole.push_back((last - start) * 1000);
        }
        std::printf("%s-invoice list, paid filter %-6s: %d rows, page 1 %.1f ms (%.1f ms processor), longest step "
                    "%.1f ms, whole %.1f ms processor\n",
                    docType == u"A" ? "sales" : "purchase", setting.name, list.gridCtrl.GetCount(), bench::median(wall),
                    bench::median(cpu), bench::median(longest), bench::median(whole));
    }
    list.SetFilter(FilterSettings());
    list.hide();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<const char *> numbers;
    bool paid = false;
    QString books;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--paid")
            paid = true;
        else if (QByteArray(argv[i]) == "--books" && i + 1 < argc)
            books = QString::fromLocal8Bit(argv[++i]);
        else
            numbers.push_back(argv[i]);
    }
    if (!books.isEmpty()) {
        if (!openCompanyDb(books)) {
            std::fprintf(stderr, "company not opened\n");
            return 1;
        }
        LoadCompanyData();
        paidFilters(QStringLiteral("A"));
        paidFilters(QStringLiteral("B"));
        closeCompanyDb();
        return 0;
    }
    const int invoices = numbers.size() > 0 ? std::max(1, atoi(numbers[0])) : 50000;
    const int saves = numbers.size() > 1 ? std::max(1, atoi(numbers[1])) : 200;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("company.db"));
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
        gen.setDatabaseName(path);
        if (!gen.open() || !bench::generate(gen, invoices) || (paid && !settle(gen))) {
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
    for (int round = 0; round < (paid ? 0 : 3); ++round) {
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

    if (paid)
        paidFilters();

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
        if (store.check(d)) {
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
