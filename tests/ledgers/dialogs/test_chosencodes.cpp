#include "ledgerfixture.h"

#include "data/centsums.h"
#include "documents/doclistquery.h"
#include "ledgers/cashbook.h"
#include "ledgers/clientledger.h"
#include "ledgers/daybook.h"
#include "ledgers/fixassetsreport.h"
#include "ledgers/generalledger.h"
#include "ledgers/itemstatus.h"
#include "ledgers/itemturnover.h"
#include "masterdata/codeuse.h"
#include "payments/paymentstore.h"
#include "reports/statements.h"
#include "reports/trialbalance.h"

#include <functional>

// Every report, ledger and list that selects rows by a code the user chose
// gives the same figures whether the books hold the code as the program
// writes it (composed) or as another tool may (decomposed): the same books,
// the code columns rewritten with raw SQL.

namespace {

// Account "Kõ1", client "Õun", department "Õue", project "Põld", item
// "Kõik", asset "Põhi": each with a letter another tool may store as a
// base letter and its mark.
const QString kAccount = QStringLiteral("Kõ1");
const QString kClient = QStringLiteral("Õun");
const QString kDepartment = QStringLiteral("Õue");
const QString kProject = QStringLiteral("Põld");
const QString kItem = QStringLiteral("Kõik");
const QString kAsset = QStringLiteral("Põhi");

// A figure as compared: the codes a report prints as the books hold them
// are one text in either form.
QString sameForm(const QString &figure) { return figure.normalized(QString::NormalizationForm_C); }

class ChosenCodeTest : public LedgerCompanyTest {
protected:
    // The books: entries, an opening balance, a cash document, an invoice
    // and its payment, a stock opening and a receipt, a fixed asset; each
    // naming the chosen codes, besides rows of other codes they leave out.
    void books()
    {
        ASSERT_TRUE(company->exec(QStringLiteral(
            "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, PROFITROW) values ('Kõ1', 'Kõrvaltulu', 'C', 'A', '11')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('Õun', 'Õunaaed')")));
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ('Kõik', 'Kõik kaup', 'G')")));
        entry(1, "1", "I", "M1", "2024-01-10", kAccount, "NULL", "100", "'Õun'", "'Õue'", "'Põld'");
        entry(1, "1", "I", "M1", "2024-01-10", "1000", "100", "NULL", "'Õun'", "'Õue'", "'Põld'");
        entry(2, "2", "I", "M2", "2024-01-11", kAccount, "NULL", "50");
        entry(2, "2", "I", "M2", "2024-01-11", "1000", "50", "NULL");
        entry(3, "3", "I", "M3", "2024-01-12", "1010", "9", "NULL", "'OSTJA'", "'MYYK'", "NULL");
        entry(3, "3", "I", "M3", "2024-01-12", "1000", "NULL", "9", "'OSTJA'", "'MYYK'", "NULL");
        openingDoc(9, QStringLiteral("2023-12-31"));
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID, PROJECTID) values "
                           "(9, 'Kõ1', NULL, 7, 'Õun', 'Õue', 'Põld'), (9, '1000', 7, NULL, NULL, NULL, NULL)")));
        cashDoc("H", "2024-01-15", kAccount, "30");
        cashDoc("H", "2024-01-16", "1000", "4");
        ASSERT_TRUE(company->exec(QStringLiteral(
            "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, DEPARTMENTID, PROJECTID, "
            "TOTALSUM, PAYSUM) values ('A', 'A1', '2024-01-20', '2024-01-20', '2024-02-20', 'Õun', 'Kõ1', 'Õue', 'Põld', "
            "120, 75)")));
        const qint64 invoice = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                                 "TOTALSUM, PAYSUM) values ('F', 'P1', '2024-01-25', '2024-01-25', 'Õun', "
                                                 "'1010', 0, 999)")));
        const qint64 payment = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) values "
                                                 "(%1, 'R', %2, 'A1', 'Kõ1', 45)")
                                      .arg(payment)
                                      .arg(invoice)));
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                         "TOTALSUM) values ('A', 'A2', '2024-01-21', '2024-01-21', 'OSTJA', '1200', 5)")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (5, '2023-12-31')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, DEPARTMENTID, AMOUNT, SUM) values "
                                                 "(5, 'Kõik', 'Õue', 10, 50)")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DEPARTMENTID) values "
                                                 "('D', 'S1', '2024-01-05', '2024-01-05', 'Õue')")));
        const qint64 receipt = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, SUM) "
                                                 "values (%1, 'R', 'Kõik', 'Õue', 5, 6, 30)")
                                      .arg(receipt)));
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into FIXASSETS (ITEMID, NAME, PRICE, DEPREC, DEPARTMENTID, PROJECTID, PDATE) values "
                           "('Põhi', 'Põhivara', 1000, 100, 'Õue', 'Põld', '2023-01-01'), "
                           "('MUU', 'Muu vara', 400, 40, 'MYYK', NULL, '2023-01-01')")));
    }

    // The books' code columns as another tool writes them: each letter with
    // a tilde as its base letter and the mark. The chart, items and clients
    // keep the codes as typed.
    void decompose()
    {
        const struct {
            const char *table;
            QStringList columns;
        } uses[] = {
            {"ENTRIES", {"ACCOUNT", "CLIENTID", "DEPARTMENTID", "PROJECTID"}},
            {"ACCOUNTINITDATA", {"ACCOUNT", "CLIENTID", "DEPARTMENTID", "PROJECTID"}},
            {"DOCHEADER", {"ACCOUNT", "CLIENTID", "DEPARTMENTID", "PROJECTID"}},
            {"DOCROW", {"ACCOUNT", "ITEMID", "DEPARTMENTID"}},
            {"ITEMINITDATA", {"ITEMID", "DEPARTMENTID"}},
            {"FIXASSETS", {"ITEMID", "DEPARTMENTID", "PROJECTID"}},
        };
        for (const auto &use : uses)
            for (const QString &column : use.columns)
                ASSERT_TRUE(company->exec(
                    QStringLiteral("update %1 set %2 = replace(replace(%2, 'õ', '%3'), 'Õ', '%4')")
                        .arg(QString::fromLatin1(use.table), column, QStringLiteral("o\u0303"), QStringLiteral("O\u0303"))));
        ASSERT_EQ(value(QStringLiteral("select count(*) from ENTRIES where ACCOUNT = 'Ko\u03031'")).toInt(), 2);
    }

    QString trialBalance(const TrialBalanceOptions &options)
    {
        TrialBalanceData data;
        QString error;
        EXPECT_EQ(LoadTrialBalance(
                      companyDb(), options, [] { return true; }, data, &error),
                  ReportOutcome::Done)
            << error.toStdString();
        const TrialBalance tb = ComputeTrialBalance(data);
        QString out;
        for (const TbLine &l : tb.lines)
            out += QStringLiteral("%1 %2 %3/%4 %5/%6 %7/%8\n")
                       .arg(l.account, l.key)
                       .arg(l.openD)
                       .arg(l.openC)
                       .arg(l.turnD)
                       .arg(l.turnC)
                       .arg(l.closeD)
                       .arg(l.closeC);
        return out + QStringLiteral("Kokku %1/%2 %3/%4").arg(tb.openD).arg(tb.openC).arg(tb.turnD).arg(tb.turnC);
    }
    QString incomeStatement(const QString &department, const QString &project)
    {
        StatementResult result;
        QString error;
        EXPECT_EQ(
            ComputeIncomeStatement(
                companyDb(), {QDate(2024, 1, 1), QDate(2024, 12, 31)}, department, project, [] { return true; }, result, &error),
            ReportOutcome::Done)
            << error.toStdString();
        return QString::number(result.profit);
    }
    QString cashBook(const QString &account)
    {
        CashBook book(companyDb());
        CashBookFigures figures;
        EXPECT_TRUE(book.Load(
            QDate(2024, 1, 1), QDate(2024, 12, 31), account, [] { return true; }, figures))
            << book.error().toStdString();
        return QStringLiteral("%1 %2 %3 %4")
            .arg(figures.opening)
            .arg(figures.lines.size())
            .arg(figures.receipts)
            .arg(figures.payments);
    }
    QString clientLedger(const QString &client, const QString &account)
    {
        ClientLedgerInputs in;
        in.mode = QStringLiteral("A");
        in.client = client;
        in.account = account;
        ClientLedger ledger(companyDb());
        EXPECT_TRUE(ledger.Load(in, [] { return true; })) << ledger.error().toStdString();
        ClientLedgerFigures figures;
        ledger.Figures(ClientLedgerVariant::All, {}, figures);
        return QStringLiteral("%1 sections %2/%3/%4")
            .arg(figures.sections.size())
            .arg(figures.totalCents)
            .arg(figures.paidCents)
            .arg(figures.unpaidCents);
    }
    QString itemStatus(const QString &item, const QString &department)
    {
        ItemStatusInputs in;
        in.date = QDate(2024, 12, 31);
        in.item = item;
        in.department = department;
        return ItemStatus::BodyRows(statusFigures(in));
    }
    QString itemTurnover(const QString &item, const QString &department)
    {
        ItemTurnoverInputs in;
        in.from = QDate(2024, 1, 1);
        in.to = QDate(2024, 12, 31);
        in.item = item;
        in.department = department;
        return ItemTurnover::BodyRows(turnoverFigures(in));
    }
    QString assets(const QString &asset, const QString &department, const QString &project)
    {
        FixAssetInputs in;
        in.date = QDate(2024, 12, 31);
        in.asset = asset;
        in.department = department;
        in.project = project;
        sql::ScratchDatabase scratch;
        EXPECT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
        FixAssetRegister reg(companyDb(), scratch.db());
        EXPECT_TRUE(reg.Load(in, [] { return true; })) << reg.error().toStdString();
        FixAssetFigures figures;
        EXPECT_TRUE(reg.Figures(figures)) << reg.error().toStdString();
        return FixAssetRegister::BodyRows(figures, false);
    }
    QString openInvoices(const QString &client)
    {
        PaymentStore payments(companyDb());
        std::vector<OpenInvoice> open;
        QString error;
        EXPECT_TRUE(payments.openInvoices(client, QStringLiteral("F"), -1, {}, open, &error)) << error.toStdString();
        QString out = QString::number(open.size());
        for (const OpenInvoice &i : open)
            out += QStringLiteral(" %1:%2").arg(i.DOCNO.toString()).arg(i.unpaid);
        return out;
    }
    QString documents(const FilterSettings &filter)
    {
        QList<QVariantList> rows;
        QString error;
        EXPECT_TRUE(docList::load(companyDb(), QStringLiteral("A"), filter, rows, &error)) << error.toStdString();
        QString out = QString::number(rows.size());
        for (const QVariantList &r : rows)
            out += u' ' + r.value(0).toString();
        return out;
    }
};

LedgerInputs ledgerInputs(const QString &account, const QString &department, const QString &project)
{
    LedgerInputs in;
    in.from = QDate(2024, 1, 1);
    in.to = QDate(2024, 12, 31);
    in.account = account;
    in.department = department;
    in.project = project;
    return in;
}

TrialBalanceOptions tbOptions(const QString &account, const QString &client, const QString &department, const QString &project)
{
    TrialBalanceOptions o;
    o.from = QDate(2024, 1, 1);
    o.to = QDate(2024, 12, 31);
    o.account = account;
    o.client = client;
    o.department = department;
    o.project = project;
    return o;
}

FilterSettings docFilter(const QString &client, const QString &account, const QString &department, const QString &project)
{
    FilterSettings f;
    f.client = client;
    f.account = account;
    f.department = department;
    f.project = project;
    return f;
}

} // namespace

TEST_F(ChosenCodeTest, EverySelectionByACodeFindsItStoredDecomposed)
{
    books();
    struct Case {
        const char *name;
        std::function<QString()> figure;
        const char *mustHold; // in the figure of the composed books: the code's rows were found
    };
    const Case cases[] = {
        {"general ledger by account", [&] { return ledger(ledgerInputs(kAccount, {}, {})); }, "150,00"},
        {"general ledger by department", [&] { return ledger(ledgerInputs({}, kDepartment, {})); }, "100,00"},
        {"general ledger by project", [&] { return ledger(ledgerInputs({}, {}, kProject)); }, "100,00"},
        {"day book by account", [&] { return dayBook(ledgerInputs(kAccount, {}, {})); }, "M2"},
        {"day book by department", [&] { return dayBook(ledgerInputs({}, kDepartment, {})); }, "M1"},
        {"trial balance by account", [&] { return trialBalance(tbOptions(QStringLiteral("Kõ"), {}, {}, {})); }, "0/157"},
        {"trial balance by account pattern", [&] { return trialBalance(tbOptions(QStringLiteral("K?1"), {}, {}, {})); }, "0/157"},
        {"trial balance by client", [&] { return trialBalance(tbOptions({}, kClient, {}, {})); }, "0/107"},
        {"trial balance by department", [&] { return trialBalance(tbOptions({}, {}, kDepartment, {})); }, "0/107"},
        {"trial balance by project", [&] { return trialBalance(tbOptions({}, {}, {}, kProject)); }, "0/107"},
        {"income statement by department", [&] { return incomeStatement(kDepartment, {}); }, "100"},
        {"income statement by project", [&] { return incomeStatement({}, kProject); }, "100"},
        {"cash book by account", [&] { return cashBook(kAccount); }, "-7 1 30"},
        {"client ledger by client", [&] { return clientLedger(kClient, {}); }, "1 sections 12000/4500"},
        {"client ledger by account", [&] { return clientLedger({}, kAccount); }, "1 sections 12000/4500"},
        {"stock status by item", [&] { return itemStatus(kItem, {}); }, "80,00"},
        {"stock status by department", [&] { return itemStatus({}, kDepartment); }, "80,00"},
        {"stock turnover by item", [&] { return itemTurnover(kItem, {}); }, "30,00"},
        {"stock turnover by department", [&] { return itemTurnover({}, kDepartment); }, "30,00"},
        {"fixed assets by asset", [&] { return assets(kAsset, {}, {}); }, "900,00"},
        {"fixed assets by department", [&] { return assets({}, kDepartment, {}); }, "900,00"},
        {"fixed assets by project", [&] { return assets({}, {}, kProject); }, "900,00"},
        {"open invoices of a payment's client", [&] { return openInvoices(kClient); }, "1 A1:"},
        {"document list by client", [&] { return documents(docFilter(kClient, {}, {}, {})); }, "1 "},
        {"document list by account", [&] { return documents(docFilter({}, kAccount, {}, {})); }, "1 "},
        {"document list by department", [&] { return documents(docFilter({}, {}, kDepartment, {})); }, "1 "},
        {"document list by project", [&] { return documents(docFilter({}, {}, {}, kProject)); }, "1 "},
    };
    QStringList composed;
    for (const Case &c : cases) {
        composed << sameForm(c.figure());
        EXPECT_TRUE(composed.back().contains(QString::fromUtf8(c.mustHold))) << c.name << "\n" << composed.back().toStdString();
    }
    decompose();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sameForm(cases[i].figure()), composed.at(qsizetype(i))) << cases[i].name;
}

// An ASCII code is one spelling: its selection is the statement it always was.
TEST(ChosenCodeRule, AnAsciiCodeIsOneEquality)
{
    const struct {
        QString code;
        QString text;
        qsizetype values;
    } cases[] = {
        {QStringLiteral("1000"), QStringLiteral("ACCOUNT = ?"), 1},
        {QStringLiteral(""), QStringLiteral("ACCOUNT is NULL"), 0},
        {QStringLiteral("Kõ1"), QStringLiteral("ACCOUNT in (?, ?)"), 2},
    };
    for (const auto &c : cases) {
        const sql::Expr e = codeIs(sql::Expr(col::ACCOUNT), c.code);
        EXPECT_EQ(e.text(), c.text) << c.code.toStdString();
        EXPECT_EQ(e.values().size(), c.values) << c.code.toStdString();
    }
}

// The stock status takes a stock opening's stored quantity as every reader
// of a stored amount does (sum() and the exact sum of the books' amounts):
// bytes another tool wrote there are the number their text begins with,
// never a sum of the figures' own aggregate, whose 40 bytes they may match.
TEST_F(ChosenCodeTest, TheStockStatusReadsAnOpeningQuantityAsEveryReaderOfAmounts)
{
    // The 40 bytes of a sum of 7 as the aggregate carries it: 7,000,000
    // millionths, then no finer part and nothing beyond.
    const QString sumOf7 = QStringLiteral("x'C0CF6A") + QString(74, u'0') + u'\'';
    const struct {
        const char *item;
        QString stored;
        const char *quantity;
    } cases[] = {
        {"B1", sumOf7, "0,00"},
        {"B2", QStringLiteral("x'33'"), "3,00"}, // the bytes of the text "3"
        {"B3", QStringLiteral("'12'"), "12,00"},
        {"B4", QStringLiteral("5"), "5,00"},
        {"B5", QStringLiteral("2.5"), "2,50"},
    };
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (5, '2023-12-31')")));
    for (const auto &c : cases) {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ('%1', 'Kaup', 'G')")
                                      .arg(QString::fromUtf8(c.item))));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, AMOUNT, SUM) values (5, '%1', %2, 10)")
                                      .arg(QString::fromUtf8(c.item), c.stored)));
    }
    ASSERT_TRUE(sql::registerCentFunctions(companyDb()));
    for (const auto &c : cases) {
        const QString item = QString::fromUtf8(c.item);
        // The exact sum of the books' amounts reads it so.
        sql::Query q(companyDb());
        const sql::FirstRow sum = q.scalar(
            sql::Select({sql::moneySum(col::AMOUNT)}).from(col::ITEMINITDATA).where(sql::Expr(col::ITEMID) == QVariant(item)));
        ASSERT_TRUE(sum.hasRow()) << q.error().toStdString();
        MoneySum read;
        ASSERT_TRUE(MoneySum::fromValue(sum.value(), read)) << c.item;
        EXPECT_EQ(read.text(2), QString::fromUtf8(c.quantity)) << c.item;
        ItemStatusInputs in;
        in.date = QDate(2024, 12, 31);
        in.item = item;
        const ItemStatusFigures figures = statusFigures(in);
        ASSERT_EQ(figures.lines.size(), 1) << c.item;
        EXPECT_EQ(figures.lines.at(0).quantity.text(2), QString::fromUtf8(c.quantity)) << c.item;
    }
}
