// The invoice picker ("Arvete tasumine") and a list of documents on books of
// many invoices: a generated trading company whose purchase invoices are all
// unpaid to one supplier, made once into a file; then, in each run,
//   1. the picker opened on the supplier's invoices and painted, again and
//      again (the median);
//   2. 200 rows ticked one after another in the open picker, then painted
//      (the time of a row; the median of the rounds);
//   3. the list of the purchase invoices opened and painted, and stepped
//      through page by page, each page painted.
// Prints the times; run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_invoice_picker --make FILE INVOICES
//   QT_QPA_PLATFORM=offscreen ./bench_invoice_picker FILE [ROUNDS]

#include "data/dberror.h"
#include "data/globals.h"
#include "documents/dialogs/doclistdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "shell/companydata.h"
#include "tradecompany.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const QString kSupplier = QStringLiteral("TARNIJA");

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Every purchase invoice unpaid to the supplier.
bool toSupplier(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return bench::run(q, QStringLiteral("insert into CLIENT (CLIENTID, NAME, PAYTERM) values ('TARNIJA', 'Tarnija OÜ', '7')"))
        && bench::run(q,
                      QStringLiteral("update DOCHEADER set CLIENTID = 'TARNIJA', REFNO = NULL, PAYSUM = TOTALSUM "
                                     "where DOCTYPE = 'B'"))
        && bench::run(q,
                      QStringLiteral("update ENTRIES set CLIENTID = 'TARNIJA' where DOCID in "
                                     "(select ID from DOCHEADER where DOCTYPE = 'B')"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--make") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        QFile::remove(path);
        QFile file(path); // a company file exists before it is opened
        file.open(QIODevice::WriteOnly);
        file.close();
        if (!openCompanyDb(path) || !bench::generate(companyDb(), std::max(1, atoi(argv[3]))) || !toSupplier(companyDb())) {
            std::fprintf(stderr, "company not generated: %s\n", qPrintable(lastDbError()));
            return 1;
        }
        closeCompanyDb();
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_invoice_picker --make FILE INVOICES | FILE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    if (!openCompanyDb(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "company not opened: %s\n", qPrintable(lastDbError()));
        return 1;
    }
    LoadCompanyData();
    QElapsedTimer t;

    std::vector<double> opens;
    std::vector<double> ticks;
    int invoices = 0;
    for (int round = 0; round < rounds; ++round) {
        t.start();
        PaymentListDlg picker(kSupplier, QStringLiteral("G"), QString(), false);
        picker.resize(900, 600);
        picker.show();
        picker.gridCtrl.viewport()->grab();
        opens.push_back(ms(t));
        invoices = picker.gridCtrl.GetCount();
        // Rows ticked one after another, as the keys do, then painted.
        const int ticked = std::min(200, invoices);
        t.start();
        for (int row = 0; row < ticked; ++row)
            picker.TickRow(row, true);
        QApplication::processEvents();
        picker.gridCtrl.viewport()->grab();
        ticks.push_back(ms(t) / std::max(1, ticked));
        picker.hide();
    }
    std::printf("picker of %d invoices: opened and painted %.2f ms, a row ticked %.3f ms (medians)\n", invoices, median(opens),
                median(ticks));

    std::vector<double> lists;
    std::vector<double> pages;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        t.start();
        DocListDlg list(QStringLiteral("B"));
        list.resize(900, 600);
        list.show();
        list.gridCtrl.viewport()->grab();
        lists.push_back(ms(t));
        rows = list.gridCtrl.GetCount();
        QScrollBar *bar = list.gridCtrl.verticalScrollBar();
        for (int page = 0; page < 100 && bar->value() < bar->maximum(); ++page) {
            t.start();
            bar->setValue(bar->value() + bar->pageStep());
            list.gridCtrl.viewport()->grab();
            pages.push_back(ms(t));
        }
        list.hide();
    }
    std::printf("list of %d purchase invoices: opened and painted %.2f ms, a page down %.3f ms (medians)\n", rows, median(lists),
                median(pages));
    closeCompanyDb();
    return 0;
}
