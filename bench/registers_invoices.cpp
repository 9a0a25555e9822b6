// The sales invoice ledger of a large company, "Arved ja tasumised" without
// filters: the generated trading company (50,000 sales and 50,000 purchase
// invoices on 2,000 clients) with bank and cash receipts that settle two
// thirds of the sales invoices (some in part, some with two payments). Timed:
//   1. the run of the panel, from "&Vali" to page 1 of the report window painted;
//   2. its parts: the data step, the document text, the layout and page 1.
// Prints the medians of five rounds and the figures of the document; run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_registers_invoices [--keep FILE]

#include "data/globals.h"
#include "data/sql.h"
#include "data/values.h"
#include "ledgers/clientledger.h"
#include "ledgers/clientledgerpanel.h"
#include "reports/reportpanel.h"
#include "shell/companydata.h"
#include "tradecompany.h"
#include "ui/panel.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kInvoices = 50000;
constexpr int kRounds = 5;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Receipts for the sales invoices: of every six invoices of a client, two
// stay open, two are paid in full, one in part and one by two receipts.
// Receipts alternate between bank ("F") and cash ("H").
bool addReceipts(const QSqlDatabase &db, int *documents, int *rows)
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
    *documents = 0;
    *rows = 0;
    // A receipt pays up to three invoices of one client.
    for (size_t i = 0, end = 0; i < pays.size(); i = end) {
        end = i + 1;
        while (end < pays.size() && end < i + 3 && pays[end].client == pays[i].client)
            ++end;
        const int n = (*documents)++;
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
            ++*rows;
        }
    }
    return t.commit();
}

// Page 1 of the report as the window shows it.
void paintFirstPage(Report &report)
{
    QImage screen(report.screenWidth(), report.screenHeight(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter p(&screen);
    p.scale(double(screen.width()) / report.pageWidth(), double(screen.height()) / report.pageHeight());
    report.paintPage(p, 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_registers_invoices [--keep FILE]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("company.db"));
    QElapsedTimer t;
    t.start();
    int documents = 0, rows = 0;
    {
        QSqlDatabase gen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
        gen.setDatabaseName(path);
        if (!gen.open() || !bench::generate(gen, kInvoices) || !addReceipts(gen, &documents, &rows)) {
            std::fprintf(stderr, "company not generated\n");
            return 1;
        }
        gen.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("generate"));
    std::printf("generated %d sales and %d purchase invoices, %d receipts with %d payment rows: %.0f ms\n", kInvoices, kInvoices,
                documents, rows, ms(t));
    std::fflush(stdout);

    if (!openCompanyDb(path)) {
        std::fprintf(stderr, "company not opened\n");
        return 1;
    }
    LoadCompanyData();
    ParamsLocal().clear();
    ReportProgress::setTestHook([](int, int) { return false; }); // no progress window in the way

    // 1. The panel's run, from "&Vali" to page 1 of the report window painted.
    std::vector<double> runs;
    int pages = 0;
    for (int round = 0; round < kRounds; ++round) {
        ClientLedgerReport panel(QStringLiteral("A"));
        panel.gridCtrl.SetCursor(int(ClientLedgerVariant::All));
        double shownMs = -1;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
                dlg->grab(); // paints page 1 as the window shows it
                shownMs = ms(t);
                pages = dlg->report.pageCount();
                dlg->ClosePanel();
            }
        });
        poll.start();
        t.restart();
        panel.selectBtn.click();
        poll.stop();
        if (shownMs < 0) {
            std::fprintf(stderr, "no report window\n");
            return 1;
        }
        runs.push_back(shownMs);
    }
    std::printf("\"Arved ja tasumised\", no filters, from \"&Vali\" to page 1 on screen (%d pages): median %.0f ms of %d\n",
                pages, median(runs), kRounds);

    // 2. The parts of the run.
    std::vector<double> load, text, layout;
    QList<ClientLedgerSection> sections;
    const ClientLedgerInputs in{QStringLiteral("A"), {}, {}, {}, {}};
    for (int round = 0; round < kRounds; ++round) {
        sql::ScratchDatabase scratch;
        if (!scratch.execAll(ClientLedger::createStatements())) {
            std::fprintf(stderr, "no scratch table\n");
            return 1;
        }
        ClientLedger ledger(companyDb(), scratch.db());
        t.restart();
        if (!ledger.Load(in, [] { return true; })) {
            std::fprintf(stderr, "data step: %s\n", qPrintable(ledger.error()));
            return 1;
        }
        load.push_back(ms(t));
        t.restart();
        Report report;
        report.AddHeader(ClientLedger::Header(in, ClientLedgerVariant::All, QString(), QDate()));
        if (!ledger.Sections(ClientLedgerVariant::All, QString(), sections)) {
            std::fprintf(stderr, "document: %s\n", qPrintable(ledger.error()));
            return 1;
        }
        report.AddText(ClientLedger::Body(sections));
        text.push_back(ms(t));
        t.restart();
        report.Render();
        paintFirstPage(report);
        layout.push_back(ms(t));
    }
    std::printf("data step median %.0f ms, document text %.0f ms, layout and page 1 %.0f ms\n", median(load), median(text),
                median(layout));

    int lines = 0;
    double total = 0, paid = 0;
    for (const ClientLedgerSection &s : std::as_const(sections)) {
        lines += int(s.lines.size());
        total += s.total;
        paid += s.paid;
    }
    std::printf("clients %d, lines %d, Kokku %s | %s | %s\n", int(sections.size()), lines,
                qPrintable(AmountText(RoundCents(total))), qPrintable(AmountText(RoundCents(paid))),
                qPrintable(AmountText(RoundCents(total - paid))));

    ReportProgress::setTestHook({});
    closeCompanyDb();
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        if (!QFile::copy(path, keep)) {
            std::fprintf(stderr, "company not kept in %s\n", qPrintable(keep));
            return 1;
        }
        std::printf("company kept in %s\n", qPrintable(keep));
    }
    return 0;
}
