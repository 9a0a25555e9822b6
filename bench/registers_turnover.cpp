// The stock turnover through its panel, from "&Vali" to page 1 painted.
//
//   QT_QPA_PLATFORM=offscreen ./bench_registers_turnover [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]
//
// Without a file it generates the trading company of the benchmarks (1,000
// items, a fifth of them services) with 25,000 purchase invoices, stock
// receipts, sales invoices and stock issues of four item rows each (100,000
// item rows) over 2024, on three departments; --keep FILE keeps it. A given
// file is only read. Runs over the dates given (default: all dates) and
// prints the medians of five runs of the data step alone and of the whole run
// to page 1 painted, the number of items listed and the "Kokku" row.

#include "panelbench.h"
#include "tradecompany.h"

#include "data/globals.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/companydata.h"
#include "ui/reportprogress_fortests.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// 25,000 documents of four item rows each, types B, D, A and C in turn.
bool addStockDocuments(const QSqlDatabase &db)
{
    Transaction t(db);
    QSqlQuery head(db), row(db);
    head.prepare(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT) "
                                "values (?, ?, ?, ?, ?, ?, 'K1', '1200')"));
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, SUM, ACCOUNT) "
                               "values (?, 'R', ?, ?, ?, ?, ?, ?, '4000')"));
    const char *types[] = {"B", "D", "A", "C"};
    const QVariant departments[] = {QStringLiteral("YLD"), QStringLiteral("MYYK"), QVariant()};
    for (int doc = 1; doc <= 25000; ++doc) {
        const QString date = QDate(2024, 1, 1).addDays(doc * 365 / 25001).toString(Qt::ISODate);
        head.addBindValue(doc);
        head.addBindValue(QString::fromLatin1(types[doc % 4]));
        head.addBindValue(doc);
        head.addBindValue(QString::number(doc));
        head.addBindValue(date);
        head.addBindValue(date);
        if (!head.exec())
            return false;
        for (int r = 0; r < 4; ++r) {
            const int item = (doc * 4 + r) % 1000;
            const double amount = 1 + (doc + r) % 7 * 0.25;
            const double price = 10 + item % 13;
            row.addBindValue(doc);
            row.addBindValue(QStringLiteral("ART%1").arg(item));
            row.addBindValue(departments[(doc + r) % 3]);
            row.addBindValue(amount);
            row.addBindValue(price);
            row.addBindValue(price * 0.6);
            row.addBindValue(amount * price);
            if (!row.exec())
                return false;
        }
    }
    return t.commit();
}

// Runs the panel's report as "&Vali" does; milliseconds to page 1 painted.
double pageOneMs(const QDate &from, const QDate &to, QString *body)
{
    ItemTurnoverReport panel;
    panel.dateFromEdit.SetData(from.isValid() ? QVariant(from) : QVariant());
    panel.dateToEdit.SetData(to.isValid() ? QVariant(to) : QVariant());
    return bench::msToPageOne([&panel] { panel.selectBtn.click(); }, body);
}

// The data step and the body alone, on a scratch database of their own.
double dataStepMs(const ItemTurnoverInputs &in)
{
    QElapsedTimer t;
    t.start();
    sql::ScratchDatabase scratch;
    ItemTurnover turnover(companyDb(), scratch.db());
    ItemTurnoverFigures figures;
    if (!scratch.execAll(ItemTurnover::createStatements()) || !turnover.Load(in, [] { return true; })
        || !turnover.Figures(figures)) {
        std::fprintf(stderr, "data step failed: %s\n", qPrintable(turnover.error()));
        return -1;
    }
    const QString rows = ItemTurnover::BodyRows(figures);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::CompanyArgs args;
    if (const int rc = bench::parseCompanyArgs(
            argc, argv, args, "bench_registers_turnover [company.db] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--keep FILE]"))
        return rc;
    QTemporaryDir dir;
    if (!bench::openCompany(args, dir, QStringLiteral("turnover.db"), [](const QSqlDatabase &db) {
            QSqlQuery dept(db);
            return bench::generate(db, 0) && addStockDocuments(db)
                && bench::run(dept,
                              QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('YLD', "
                                             "'Üldosakond'), ('MYYK', 'Müügiosakond')"));
        }))
        return 1;
    LoadCompanyData();
    reportprogress::setTestHook([](int, int) { return false; });

    bench::printItemRows(companyDb());

    std::vector<double> data, page;
    QString body;
    for (int i = 0; i < 5; ++i) {
        data.push_back(dataStepMs({args.from, args.to, QString(), QString(), QString()}));
        page.push_back(pageOneMs(args.from, args.to, &body));
    }
    std::printf("data step and body: %.1f ms\n", bench::median(data));
    std::printf("\"&Vali\" to page 1 painted: %.1f ms\n", bench::median(page));
    const qsizetype total = body.indexOf(QStringLiteral("t7 [* "));
    std::printf("items listed: %lld\n", static_cast<long long>((body.count(QStringLiteral(" [> ")) - 4) / 6));
    std::printf("--- Kokku ---\n%s\n", total >= 0 ? qPrintable(body.mid(total)) : "(none)");
    closeCompanyDb();
    return 0;
}
