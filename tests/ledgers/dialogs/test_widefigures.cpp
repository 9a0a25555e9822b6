// The largest figures the books hold through every report, run from its
// panel as the user runs it: each figure of the report is printed whole, one
// word in the PDF's text and one piece of text on the screen, never broken
// over two lines into two numbers.

#include "reportpaneltest.h"

#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "reports/dialogs/statementpanels.h"
#include "support/pdftools.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <ostream>
#include <tuple>

namespace {

// The largest amount the program takes (kAmountLimit and its cents) and the
// largest whole quantity.
const QString kLargest = QStringLiteral("999999999999.99");
const QString kLargestQuantity = QStringLiteral("999999999999");

struct WideReport {
    const char *name;
    // Runs the report's panel over 2015 with shown watching its window.
    void (*run)(Shown &shown, const QString &pdf);
    std::vector<const char *> widest; // figures the report must show
};

// What a panel asks besides the period: the cash book its account.
template <typename Panel>
void fillIn(Panel &)
{}
template <>
void fillIn(CashBookReport &p)
{
    p.accountEdit.SetData(QStringLiteral("1000"));
}

template <typename Panel>
void runOver2015(Shown &shown, const QString &pdf)
{
    Panel p;
    fillIn(p);
    closeReportWhenShown(&p, shown, pdf);
    p.dateFromEdit.SetData(QDate(2015, 1, 1));
    p.dateToEdit.SetData(QDate(2015, 12, 31));
    p.frame().Run();
}

// The panels that ask a date alone: the end of 2015.
template <typename Panel>
void runAtEnd2015(Shown &shown, const QString &pdf)
{
    Panel p;
    closeReportWhenShown(&p, shown, pdf);
    p.dateToEdit.SetData(QDate(2015, 12, 31));
    p.frame().Run();
}

// The sales ledger over 2015.
void runSalesLedger(Shown &shown, const QString &pdf)
{
    ClientLedgerReport p(QStringLiteral("A"));
    closeReportWhenShown(&p, shown, pdf);
    p.dateFromEdit.SetData(QDate(2015, 1, 1));
    p.dateToEdit.SetData(QDate(2015, 12, 31));
    p.frame().Run();
}

// The reports whose books their run adds to those every report reads: the
// purchase ledger two purchase invoices of the largest stored amount, its
// totals over both.
void addToBooks(const QStringList &statements)
{
    for (const QString &s : statements) {
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    }
}

QString purchaseInvoice(const QString &docNo)
{
    return QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, TOTALSUM, "
                          "PAYSUM) values ('B', '%1', '2015-04-10', '2015-04-10', '2015-04-24', 'TARNIJA', '2112', %2, 0)")
        .arg(docNo, kLargest);
}

void runPurchaseLedger(Shown &shown, const QString &pdf)
{
    addToBooks({purchaseInvoice(QStringLiteral("O-2")), purchaseInvoice(QStringLiteral("O-3"))});
    ClientLedgerReport p(QStringLiteral("B"));
    closeReportWhenShown(&p, shown, pdf);
    p.dateFromEdit.SetData(QDate(2015, 1, 1));
    p.dateToEdit.SetData(QDate(2015, 12, 31));
    p.frame().Run();
}

// The financial statements over books as large as stored amounts let them
// be: openings, sales, costs, receipts and payments of the largest amount on
// many accounts, so that accounts' turnovers, sum rows and totals run to
// many times the largest amount; a few hundreds beside them, as short
// figures to measure against. Written over the books every case has.
void largestBooks()
{
    auto exec = [](const QString &sql) {
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    };
    exec(QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (71, '2014-12-31')"));
    auto opening = [&](const char *account, const QString &debit, const QString &credit) {
        exec(QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM) values (71, '%1', %2, %3)")
                 .arg(QLatin1String(account), debit, credit));
    };
    for (const char *account : {"1000", "1010", "1100", "1200", "1700"})
        opening(account, kLargest, QStringLiteral("NULL"));
    for (const char *account : {"2000", "2100", "2200", "2700", "3000"})
        opening(account, QStringLiteral("NULL"), kLargest);
    opening("1800", QStringLiteral("100"), QStringLiteral("NULL"));
    opening("2600", QStringLiteral("NULL"), QStringLiteral("100"));
    // An entry of two rows: type, debit account, credit account, amount.
    int entryNo = 100;
    auto entry = [&](const char *type, const char *debit, const char *credit, const QString &amount) {
        ++entryNo;
        for (const auto &[account, d, c] :
             {std::tuple{debit, amount, QStringLiteral("NULL")}, std::tuple{credit, QStringLiteral("NULL"), amount}})
            exec(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) values "
                                "(%1, %1, '%2', 'S-%1', '2015-06-15', '%3', %4, %5)")
                     .arg(QString::number(entryNo), QLatin1String(type), QLatin1String(account), d, c));
    };
    // Sales and costs.
    for (const char *income : {"4000", "4010", "4020", "4100", "4110", "4300", "4310"})
        entry("I", "1200", income, kLargest);
    for (const char *cost : {"5000", "5100", "5200", "5220", "5300", "5500", "5600"})
        entry("I", cost, "2100", kLargest);
    entry("I", "5420", "2400", QStringLiteral("100"));
    // Receipts into the bank and payments out of it.
    for (const char *from : {"1200", "2000", "3000", "4110", "4300", "1500", "4100"})
        entry("H", "1010", from, kLargest);
    entry("H", "1010", "1230", QStringLiteral("100"));
    for (const char *to : {"2100", "2200", "2330", "5100", "1700", "1100", "2700", "5500", "2410"})
        entry("G", to, "1010", kLargest);
}

template <typename Panel>
void runOverLargestBooks(Shown &shown, const QString &pdf)
{
    largestBooks();
    runOver2015<Panel>(shown, pdf);
}

// The trial balance itemised by date over the same books: of the assets,
// that its lines fill one page.
void runTrialBalanceByDate(Shown &shown, const QString &pdf)
{
    largestBooks();
    TBalanceReport p;
    closeReportWhenShown(&p, shown, pdf);
    p.accountEdit.SetData(QStringLiteral("1"));
    p.dateFromEdit.SetData(QDate(2015, 1, 1));
    p.dateToEdit.SetData(QDate(2015, 12, 31));
    p.specifySwitch.SetData(int(TbSpecify::Date));
    p.frame().Run();
}

const WideReport kReports[] = {
    {"GeneralLedger", runOver2015<LedgerReport>, {"999999999999,99"}},
    {"DayBook", runOver2015<DayBookReport>, {"999999999999,99"}},
    {"CashBook", runOver2015<CashBookReport>, {"999999999999,99"}},
    {"TrialBalance", runOver2015<TBalanceReport>, {"999999999999,99"}},
    {"StockTurnover", runOver2015<ItemTurnoverReport>, {"999999999999,0000", "999999999999,00"}},
    {"StockStatus", runAtEnd2015<ItemStatusReport>, {"999999999999,0000", "999999999999,00"}},
    {"SalesLedger", runSalesLedger, {"999999999999,99"}},
    {"FixedAssets", runAtEnd2015<FixAssetsReport>, {"999999999999,99"}},
    {"BalanceSheet", runOver2015<BalanceReport>, {"999999999999,99"}},
    {"PurchaseLedger", runPurchaseLedger, {"999999999999,99", "1999999999999,98"}},
    // The statements with totals as large as stored amounts allow: the
    // trial balance's turnover 31 times the largest amount and 200,00, of
    // the assets 17 times and 100,00.
    {"TrialBalanceLargestTotals", runOverLargestBooks<TBalanceReport>, {"999999999999,99", "31000000000199,69"}},
    {"TrialBalanceByDateLargestTotals", runTrialBalanceByDate, {"999999999999,99", "17000000000099,83"}},
    {"BalanceSheetLargestTotals", runOverLargestBooks<BalanceReport>, {"999999999999,99"}},
    {"IncomeStatementLargestTotals", runOverLargestBooks<ProfitReport>, {"999999999999,99"}},
    {"CashFlowLargestTotals", runOverLargestBooks<CashFlowReport>, {"999999999999,99", "-999999999999,99"}},
};

void PrintTo(const WideReport &c, std::ostream *os) { *os << c.name; }

class WideFigures : public ReportPanelTest, public ::testing::WithParamInterface<WideReport> {
protected:
    void SetUp() override
    {
        ReportPanelTest::SetUp();
        // The largest amount posted to the cash account from sales, and
        // received in cash.
        entry(1, "1", "I", "K-1", "2015-03-10", "1000", kLargest, "NULL");
        entry(1, "1", "I", "K-1", "2015-03-10", "4000", "NULL", kLargest);
        cashDoc(QStringLiteral("H"), QStringLiteral("2015-03-10"), QStringLiteral("1000"), kLargest);
        // The largest quantity of goods bought at 1,00.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values "
                                                 "('B', 'O-1', '2015-03-10', '2015-03-10')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, SUM) values "
                                                 "((select max(ID) from DOCHEADER), 'R', 'KAUP', %1, 1, %1)")
                                      .arg(kLargestQuantity)));
        // The largest invoice, unpaid, and the largest fixed asset.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                                                 "ACCOUNT, TOTALSUM, PAYSUM) values ('A', 'A-1', '2015-03-10', '2015-03-10', "
                                                 "'2015-03-24', 'OSTJA', '1200', %1, 0)")
                                      .arg(kLargest)));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, PRICE, DEPREC, PDATE) values "
                                                 "('P1', 'Hoone', %1, 0, '2015-03-10')")
                                      .arg(kLargest)));
    }

    // Runs the report, its page 1 drawn as the screen draws it and its PDF
    // written into dir; false (failed) when it did not show.
    void runShown(Shown &shown, const QTemporaryDir &dir, QString &pdf)
    {
        pdf = dir.filePath(QStringLiteral("report.pdf"));
        shown.withScreen = true;
        GetParam().run(shown, pdf);
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        ASSERT_TRUE(shown.pdfWritten);
    }
};

// The figures of a report's body: the texts of its right-aligned cells that
// read as numbers.
QStringList bodyFigures(const QString &body)
{
    QStringList out;
    static const QRegularExpression cell(QStringLiteral("\\[> (-?[0-9]+,[0-9]+)\\]"));
    for (const auto &m : cell.globalMatch(body))
        out << m.captured(1);
    return out;
}

} // namespace

TEST_P(WideFigures, EveryFigureIsPrintedWholeOnOneLine)
{
    const WideReport &r = GetParam();
    QTemporaryDir dir;
    QString pdf;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(runShown(shown, dir, pdf));
    const QStringList figures = bodyFigures(shown.body);
    for (const char *widest : r.widest)
        EXPECT_TRUE(figures.contains(QString::fromLatin1(widest))) << widest << "\n" << shown.body.toStdString();

    QSet<QString> words;
    for (const PdfWord &w : pdfWords(pdf))
        words.insert(w.text);
    QSet<QString> screen;
    for (const QString &item : shown.screenItems)
        screen.insert(item.section(u' ', 1).trimmed());
    for (const QString &figure : figures) {
        EXPECT_TRUE(words.contains(figure)) << "not whole in the PDF: " << figure.toStdString();
        EXPECT_TRUE(screen.contains(figure)) << "not whole on the screen: " << figure.toStdString();
    }
}

namespace {

// A figure or date short enough for any column: set in the body's own size.
bool isShortFigure(const QString &text)
{
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9.,]{0,9}$"));
    return figure.match(text).hasMatch();
}

} // namespace

// A figure too wide for its column's share is given the room of columns that
// do not need theirs, and where it is still set smaller, it is set no
// smaller than four fifths of its table's size: on the screen by the pixel
// size drawn, in the PDF by the height of its word, each against a short
// figure, date or code nearest it on its line.
TEST_P(WideFigures, EveryFigureIsSetNoSmallerThanReadable)
{
    QTemporaryDir dir;
    QString pdf;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(runShown(shown, dir, pdf));
    // The wide figures: a short one is itself set in the body's own size,
    // and a report may hold no other short text to measure it against.
    QStringList figures = bodyFigures(shown.body);
    figures.removeIf(isShortFigure);
    ASSERT_FALSE(figures.isEmpty());

    // Against a short figure, date or code on the same line.
    const auto isOwn = [](const QString &text) { return isShortFigure(text); };
    int found = 0;
    const double screen = smallestRatio(shown.screenTexts, figures, isOwn, found);

    EXPECT_GT(found, 0);
    EXPECT_GE(screen, 0.8) << "on the screen";
    const double inPdf = smallestRatio(pdfSizedWords(pdf), figures, isOwn, found);
    EXPECT_GT(found, 0);
    // A hundredth for the rounding of the sizes' steps.
    EXPECT_GE(inPdf, 0.79) << "in the PDF";
}

INSTANTIATE_TEST_SUITE_P(Reports, WideFigures, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<WideReport> &param) { return std::string(param.param.name); });
