// The stock status ("Laoseis") and the stock turnover ("Laokäive") through
// their panels on a company of 200,000 stock rows in a year.
//
//   QT_QPA_PLATFORM=offscreen ./bench_stock_registers [company.db] [--keep FILE] [--rounds N] [--documents N]
//       [--body FILE] [--items N]
//
// Without a file it generates the trading company of the benchmarks with
// 2,000 items (a tenth of the first thousand services, the rest goods), a
// stock opening balance on 31.12.2024 and 50,000 purchase invoices, stock
// receipts, sales invoices and stock issues (--documents N: N of them) of
// four item rows each (200,000 item rows) over 2025 on three departments,
// the costs of what goes out unrounded averages, as the costing stores
// them; --items N puts the rows on N goods items from ART1000 instead,
// taken in turn (with N rows or more, one row an item); --keep FILE keeps
// it. A given file is only read. For each report, medians of --rounds runs
// (default 3):
//   page 1        from "&Vali" of the panel to page 1 of the report window
//                 painted: wall ms and processor s;
//   longest step  the longest step of the event loop from "&Vali" to the
//                 last page laid out, in a run of its own (the progress
//                 window processing events as the real one does): the
//                 longest gap between two pings of a 10 ms timer, processor ms.
// Then each report's "Kokku" row; --body FILE writes each report's whole
// body to FILE, to compare two builds' reports to the byte.

#include "panelbench.h"
#include "tradecompany.h"

#include "data/globals.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/companydata.h"
#include "ui/reportprogress_fortests.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

int documents = 50000; // --documents
QString bodyFile;      // --body
int items = 0;         // --items: 0 for the 2,000 from ART0
constexpr int kRowsPerDocument = 4;
constexpr int kItems = 2000;
constexpr int kFirstGoods = 1000; // the first item the generated books lack

// A thousand more goods items, the stock opening balance of every item and
// the stock documents, types B, D, A and C in turn.
bool addStock(const QSqlDatabase &db)
{
    Transaction t(db);
    QSqlQuery q(db);
    if (!bench::run(q,
                    QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('YLD', 'Üldosakond'), "
                                   "('MYYK', 'Müügiosakond')"))
        || !bench::run(q, QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (1, '2024-12-31')")))
        return false;
    q.prepare(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, ACCOUNT, CACCOUNT, SACCOUNT) "
                             "values (?, ?, 'G', '24', 10, '4000', '5000', '1430')"));
    const int allItems = std::max(kItems, kFirstGoods + items);
    for (int i = kFirstGoods; i < allItems; ++i) {
        q.addBindValue(QStringLiteral("ART%1").arg(i));
        q.addBindValue(QStringLiteral("Artikkel %1").arg(i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, AMOUNT, SUM) values (1, ?, 1000, ?)"));
    for (int i = 0; i < allItems; ++i) {
        q.addBindValue(QStringLiteral("ART%1").arg(i));
        q.addBindValue(1000.0 * (6 + i % 13));
        if (!q.exec())
            return false;
    }
    QSqlQuery head(db), row(db);
    head.prepare(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT) "
                                "values (?, ?, ?, ?, ?, ?, 'K1', '1200')"));
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, SUM, ACCOUNT) "
                               "values (?, 'R', ?, ?, ?, ?, ?, ?, '4000')"));
    const char *types[] = {"B", "D", "A", "C"};
    const QVariant departments[] = {QStringLiteral("YLD"), QStringLiteral("MYYK"), QVariant()};
    for (int doc = 1; doc <= documents; ++doc) {
        const QString date = QDate(2025, 1, 1).addDays(doc * 365 / (documents + 1)).toString(Qt::ISODate);
        head.addBindValue(doc);
        head.addBindValue(QString::fromLatin1(types[doc % 4]));
        head.addBindValue(doc);
        head.addBindValue(QString::number(doc));
        head.addBindValue(date);
        head.addBindValue(date);
        if (!head.exec())
            return false;
        for (int r = 0; r < kRowsPerDocument; ++r) {
            const int item = items > 0 ? kFirstGoods + ((doc - 1) * kRowsPerDocument + r) % items : (doc * 7 + r * 501) % kItems;
            const double amount = 1 + (doc + r) % 7 * 0.25;
            const double price = 10 + item % 13;
            // An average of a year's receipts: not in whole cents.
            const double cost = (6 + item % 13) * (1 + double(doc % 97) / 3001.0);
            row.addBindValue(doc);
            row.addBindValue(QStringLiteral("ART%1").arg(item));
            row.addBindValue(departments[(doc + r) % 3]);
            row.addBindValue(amount);
            row.addBindValue(price);
            row.addBindValue(cost);
            row.addBindValue(amount * price);
            if (!row.exec())
                return false;
        }
    }
    return t.commit();
}

struct Times {
    double page1 = 0, page1Cpu = 0, longest = 0;
};

template <class Panel>
void setInputs(Panel &panel)
{
    if constexpr (requires { panel.dateFromEdit; })
        panel.dateFromEdit.SetData(QDate(2025, 1, 1));
    panel.dateToEdit.SetData(QDate(2025, 12, 31));
}

// "&Vali" to page 1 painted.
template <class Panel>
void pageOne(Times &times)
{
    Panel panel;
    setInputs(panel);
    const double cpu = bench::cpuSeconds();
    times.page1 = bench::msToPageOne([&panel] { panel.selectBtn.click(); });
    times.page1Cpu = bench::cpuSeconds() - cpu;
}

// "&Vali" to the last page laid out: the longest step, in processor ms; the
// report's whole body to *body (page 1 may show before its last lines).
template <class Panel>
void longestStep(Times &times, QString *body)
{
    Panel panel;
    setInputs(panel);
    times.longest = bench::longestStepMs([&panel] { panel.selectBtn.click(); }, nullptr, body);
}

template <class Panel>
void measure(const char *name, int rounds)
{
    std::vector<double> page1, page1Cpu, longest;
    QString body;
    for (int i = 0; i < rounds; ++i) {
        Times times;
        pageOne<Panel>(times);
        longestStep<Panel>(times, &body);
        page1.push_back(times.page1);
        page1Cpu.push_back(times.page1Cpu);
        longest.push_back(times.longest);
    }
    std::printf("%s: page 1 %.0f ms (%.3f s processor), longest step %.0f ms\n", name, bench::median(page1),
                bench::median(page1Cpu), bench::median(longest));
    const qsizetype total = body.indexOf(QStringLiteral("t7 [* "));
    std::printf("  %s\n", total >= 0 ? qPrintable(body.mid(total)) : "(no Kokku row)");
    if (!bodyFile.isEmpty()) {
        QFile file(bodyFile);
        if (!file.open(QIODevice::Append) || file.write(QStringLiteral("--- %1 ---\n").arg(QString::fromUtf8(name)).toUtf8()) < 0
            || file.write(body.toUtf8() + '\n') < 0)
            std::printf("  (cannot write %s)\n", qPrintable(bodyFile));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 3;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--documents" && i + 1 < argc)
            documents = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--body" && i + 1 < argc)
            bodyFile = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--items" && i + 1 < argc)
            items = std::max(1, QByteArray(argv[++i]).toInt());
        else
            rest.push_back(argv[i]);
    }
    bench::CompanyArgs args;
    if (const int rc = bench::parseCompanyArgs(
            int(rest.size()), rest.data(), args,
            "bench_stock_registers [company.db] [--keep FILE] [--rounds N] [--documents N] [--body FILE] [--items N]"))
        return rc;
    QTemporaryDir dir;
    if (!bench::openCompany(args, dir, QStringLiteral("stock.db"),
                            [](const QSqlDatabase &db) { return bench::generate(db, 0) && addStock(db); }))
        return 1;
    LoadCompanyData();
    reportprogress::setTestHook([](int, int) { return false; });

    bench::printItemRows(companyDb());
    measure<ItemStatusReport>("Laoseis", rounds);
    measure<ItemTurnoverReport>("Laokäive", rounds);
    closeCompanyDb();
    return 0;
}
