// The sales invoice ledger of a large company through its panel, "Arved ja
// tasumised" without filters, from "&Vali" to page 1 of the report window
// painted; then the parts of the run: the data step, the document text, the
// layout and page 1.
//
//   QT_QPA_PLATFORM=offscreen ./bench_registers_invoices [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]
//
// Without a file it generates the trading company of the benchmarks (50,000
// sales and 50,000 purchase invoices) with bank and cash receipts that settle
// two thirds of the sales invoices (some in part, some with two receipts);
// --keep FILE keeps it. A given file is only read. Runs over the dates given
// (default: all dates) and prints the medians of five rounds and the figures
// of the document (clients, lines, "Kokku").

#include "data/globals.h"
#include "data/sql.h"
#include "data/values.h"
#include "ledgers/clientledger.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "panelbench.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/companydata.h"
#include "tradecompany.h"
#include "ui/report.h"
#include "ui/reportprogress_fortests.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kInvoices = 50000;
constexpr int kRounds = 5;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Receipts for the sales invoices: of every six invoices of a client, two
// stay open, two are paid in full, one in part and one by two receipts.
// Receipts alternate between bank ("F") and cash ("H").
bool addReceipts(const QSqlDatabase &db)
{
    struct Pay {
        qint64 invoice;
        QString docNo;
        QString client;
        double sum;
    };
    std::vector<Pay> pays;
    {
        QSqlQuery q(db);
        if (!bench::run(q, QStringLiteral("select ID, DOCNO, CLIENTID from DOCHEADER where DOCTYPE = 'A' order by CLIENTID, ID")))
            return false;
        int n = 0;
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QString no = q.value(1).toString();
            const QString client = q.value(2).toString();
            switch (n++ % 6) {
            case 2:
                pays.push_back({id, no, client, 124});
                break;
            case 3:
                pays.push_back({id, no, client, 100});
                break;
            case 4:
                pays.push_back({id, no, client, 24});
                pays.push_back({id, no, client, 100});
                break;
            case 5:
                pays.push_back({id, no, client, 50});
                break;
            default:
                break;
            }
        }
    }
    Transaction t(db);
    QSqlQuery head(db);
    head.prepare(QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                                "values (?, ?, ?, ?, ?, ?, '1010', ?)"));
    QSqlQuery row(db);
    row.prepare(
        QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, SUM, ACCOUNT, IDOCNO, IDOCID) values (?, 'R', ?, '1200', ?, ?)"));
    int documents = 0, rows = 0;
    // A receipt pays up to three invoices of one client.
    for (size_t i = 0, end = 0; i < pays.size(); i = end) {
        end = i + 1;
        while (end < pays.size() && end < i + 3 && pays[end].client == pays[i].client)
            ++end;
        const int n = documents++;
        const QString date = QStringLiteral("%1-%2-%3")
                                 .arg(2010 + n % 6)
                                 .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        double total = 0;
        for (size_t k = i; k < end; ++k)
            total += pays[k].sum;
        head.addBindValue(n % 2 ? QStringLiteral("H") : QStringLiteral("F"));
        head.addBindValue(300000 + n);
        head.addBindValue(QStringLiteral("L-%1").arg(n));
        head.addBindValue(date);
        head.addBindValue(date);
        head.addBindValue(pays[i].client);
        head.addBindValue(total);
        if (!head.exec())
            return false;
        const qint64 doc = head.lastInsertId().toLongLong();
        for (size_t k = i; k < end; ++k) {
            row.addBindValue(doc);
            row.addBindValue(pays[k].sum);
            row.addBindValue(pays[k].docNo);
            row.addBindValue(pays[k].invoice);
            if (!row.exec())
                return false;
            ++rows;
        }
    }
    std::printf("%d receipts with %d payment rows\n", documents, rows);
    return t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::CompanyArgs args;
    if (const int rc = bench::parseCompanyArgs(
            argc, argv, args, "bench_registers_invoices [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]"))
        return rc;
    QTemporaryDir dir;
    if (!bench::openCompany(args, dir, QStringLiteral("invoices.db"),
                            [](const QSqlDatabase &db) { return bench::generate(db, kInvoices) && addReceipts(db); }))
        return 1;
    LoadCompanyData();
    ParamsLocal().clear();
    reportprogress::setTestHook([](int, int) { return false; }); // no progress window in the way
    const auto date = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };

    // 1. The panel's run, from "&Vali" to page 1 of the report window painted.
    std::vector<double> runs;
    for (int round = 0; round < kRounds; ++round) {
        ClientLedgerReport panel(QStringLiteral("A"));
        panel.dateFromEdit.SetData(date(args.from));
        panel.dateToEdit.SetData(date(args.to));
        panel.gridCtrl.SetCursor(int(ClientLedgerVariant::All));
        const double shown = bench::msToPageOne([&panel] { panel.selectBtn.click(); });
        if (shown < 0) {
            std::fprintf(stderr, "no report window\n");
            return 1;
        }
        runs.push_back(shown);
    }
    std::printf("\"Arved ja tasumised\", %s, from \"&Vali\" to page 1 on screen: median %.0f ms of %d\n",
                args.from.isValid() || args.to.isValid() ? "over the dates given" : "no filters", bench::median(runs), kRounds);

    // 2. The parts of the run.
    std::vector<double> load, text, layout;
    ClientLedgerFigures figures;
    const ClientLedgerInputs in{QStringLiteral("A"), args.from, args.to, {}, {}, lookupLedgerNames()};
    int pages = 0;
    QElapsedTimer t;
    for (int round = 0; round < kRounds; ++round) {
        ClientLedger ledger(companyDb());
        t.start();
        if (!ledger.Load(in, [] { return true; })) {
            std::fprintf(stderr, "data step: %s\n", qPrintable(ledger.error()));
            return 1;
        }
        load.push_back(ms(t));
        t.restart();
        Report report;
        report.AddHeader(ClientLedger::Header(in, ClientLedgerVariant::All, QString(), QDate()));
        ledger.Figures(ClientLedgerVariant::All, QString(), figures);
        report.AddText(ClientLedger::Body(figures, in.names));
        text.push_back(ms(t));
        t.restart();
        report.Render();
        bench::paintPageOne(report);
        layout.push_back(ms(t));
        pages = report.pageCount();
    }
    std::printf("data step median %.0f ms, document text %.0f ms, layout and page 1 %.0f ms (%d pages)\n", bench::median(load),
                bench::median(text), bench::median(layout), pages);

    int lines = 0;
    for (const ClientLedgerSection &s : std::as_const(figures.sections))
        lines += int(s.lines.size());
    std::printf("clients %d, lines %d, Kokku %s | %s | %s\n", int(figures.sections.size()), lines,
                qPrintable(AmountText(CentsMoney(figures.totalCents))), qPrintable(AmountText(CentsMoney(figures.paidCents))),
                qPrintable(AmountText(CentsMoney(figures.unpaidCents))));

    reportprogress::setTestHook({});
    closeCompanyDb();
    return 0;
}
