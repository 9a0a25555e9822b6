/*
 * Runs a table of readers, rules and writers twice on the same books, once with composed codes and
 * once with codes decomposed and then taken in, and compares the results as text. Fixture methods
 * write the books, rewrite their letters and flatten each result into one string. The cases share
 * one database and run in table order, so those that write documents stand at the end. A second
 * test writes its own stock opening rows and checks how quantities stored in different forms are
 * read.
 */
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
#include "fixedassets/deprecrun.h"
#include "journal/initbalances.h"
#include "journal/periodclosing.h"
#include "masterdata/listrules.h"
#include "shell/companydata.h"
#include "stock/stockcost.h"
#include "support/takenin.h"

#include <functional>
#include <tuple>

// Every report, ledger, register, statement, run and rule gives on books
// whose every code another tool stored decomposed, once taken in as the
// program takes them (their codes brought to one spelling), exactly what it
// gives on the same books composed: the same books, every text column
// rewritten with raw SQL before they are taken in.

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

// The methods that return a QString each run one report, rule or run and print its outcome in a
// fixed layout, so two runs can be compared as text. They check with EXPECT, since ASSERT needs a
// void function; after a failure they still return what they have. books(), decompose() and
// takeIn() return nothing and may use ASSERT, which leaves only that method.
class ChosenCodeTest : public LedgerCompanyTest {
protected:
    // The books: entries, an opening balance, a cash document, an invoice
    // and its payment, a stock opening and a receipt, a fixed asset; each
    // naming the chosen codes, besides rows of other codes they leave out.
    void books()
    {
        // These rows give the codes their master records, with names that also hold the letter, so
        // that names as well as codes are rewritten by decompose().
        ASSERT_TRUE(company->exec(QStringLiteral(
            "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, PROFITROW) values ('Kõ1', 'Kõrvaltulu', 'C', 'A', '11')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('Õun', 'Õunaaed')")));
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ('Kõik', 'Kõik kaup', 'G')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('Õue', 'Õueala')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into PROJECT (PROJECTID, NAME) values ('Põld', 'Põllutööd')")));
        // The cases rest on these sums: document 1 carries the client, department and project,
        // document 2 none of them. The account therefore shows 100 + 50 = 150, and a filter on one
        // of the three codes shows 100.
        entry(1, "1", "I", "M1", "2024-01-10", kAccount, "NULL", "100", "'Õun'", "'Õue'", "'Põld'");
        entry(1, "1", "I", "M1", "2024-01-10", "1000", "100", "NULL", "'Õun'", "'Õue'", "'Põld'");
        entry(2, "2", "I", "M2", "2024-01-11", kAccount, "NULL", "50");
        entry(2, "2", "I", "M2", "2024-01-11", "1000", "50", "NULL");
        // Neither line names a chosen code, so a filter on one of them must leave both out.
        entry(3, "3", "I", "M3", "2024-01-12", "1010", "9", "NULL", "'OSTJA'", "'MYYK'", "NULL");
        entry(3, "3", "I", "M3", "2024-01-12", "1000", "NULL", "9", "'OSTJA'", "'MYYK'", "NULL");
        openingDoc(9, QStringLiteral("2023-12-31"));
        // The opening credit of 7 carries the same client, department and project as document 1.
        // It lifts the account's closing credit to 7 + 150 = 157, and to 7 + 100 = 107 under one
        // of those filters.
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID, PROJECTID) values "
                           "(9, 'Kõ1', NULL, 7, 'Õun', 'Õue', 'Põld'), (9, '1000', 7, NULL, NULL, NULL, NULL)")));
        // The cash book case expects this 30 as its one receipt; the document of 4 on account 1000
        // belongs to another cash book.
        cashDoc("H", "2024-01-15", kAccount, "30");
        cashDoc("H", "2024-01-16", "1000", "4");
        // PAYSUM 75 is what is left of 120 after the payment of 45 below.
        ASSERT_TRUE(company->exec(QStringLiteral(
            "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, DEPARTMENTID, PROJECTID, "
            "TOTALSUM, PAYSUM) values ('A', 'A1', '2024-01-20', '2024-01-20', '2024-02-20', 'Õun', 'Kõ1', 'Õue', 'Põld', "
            "120, 75)")));
        // Read before the next DOCHEADER insert, after which max(ID) would name another document.
        const qint64 invoice = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        // The header's 999 is deliberately far from the 45 on the payment's row: the client ledger
        // cases expect 4500 cents paid, so the row's sum must be the one that counts.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                                 "TOTALSUM, PAYSUM) values ('F', 'P1', '2024-01-25', '2024-01-25', 'Õun', "
                                                 "'1010', 0, 999)")));
        const qint64 payment = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        // IDOCID ties the payment row to the invoice by its id, IDOCNO by its number. The row also
        // names the chosen account.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) values "
                                                 "(%1, 'R', %2, 'A1', 'Kõ1', 45)")
                                      .arg(payment)
                                      .arg(invoice)));
        // An invoice of another client on another account. With it the ledger of all clients
        // totals 120 + 5 = 125, printed as 12500 cents; a filter on the chosen client or account
        // leaves 12000.
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                         "TOTALSUM) values ('A', 'A2', '2024-01-21', '2024-01-21', 'OSTJA', '1200', 5)")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (5, '2023-12-31')")));
        // The opening brings 10 pieces worth 50 and the receipt below 5 pieces at 6, worth 30. The
        // stock status at the year's end thus holds 80,00, while 30,00 is the movement within the
        // year.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, DEPARTMENTID, AMOUNT, SUM) values "
                                                 "(5, 'Kõik', 'Õue', 10, 50)")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DEPARTMENTID) values "
                                                 "('D', 'S1', '2024-01-05', '2024-01-05', 'Õue')")));
        const qint64 receipt = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        // The department stands on the row as well as on the receipt's header, so both places hold
        // a code to be rewritten.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, SUM) "
                                                 "values (%1, 'R', 'Kõik', 'Õue', 5, 6, 30)")
                                      .arg(receipt)));
        // The chosen asset is worth 1000 - 100 = 900, the figure the register cases look for. MUU,
        // worth 360, has another department and no project, so those filters drop it.
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into FIXASSETS (ITEMID, NAME, PRICE, DEPREC, DEPARTMENTID, PROJECTID, PDATE, RATE, ACCOUNT, "
                           "DACCOUNT, CACCOUNT) values "
                           "('Põhi', 'Põhivara', 1000, 100, 'Õue', 'Põld', '2023-01-01', 20, '1000', 'Kõ1', '1010'), "
                           "('MUU', 'Muu vara', 400, 40, 'MYYK', NULL, '2023-01-01', 20, '1000', 'Kõ1', '1010')")));
    }

    // The books as another tool writes them: in every text column of every
    // table, codes and names alike, each letter with a tilde as its base
    // letter and the mark.
    void decompose()
    {
        // Walks the schema instead of a written list, so a text column added to a table is
        // rewritten without a change here.
        for (const TableDef &table : schema::tables())
            for (const ColumnDef &column : table.columns) {
                // Other column types hold no letters to rewrite, and replace() would hand them
                // back as text.
                if (column.type != ColumnType::Text)
                    continue;
                // The inner replace() handles the small letter and the outer one the capital:
                // 'Õun' becomes O, U+0303, "un". A NULL stays NULL, since replace() of NULL is
                // NULL.
                ASSERT_TRUE(company->exec(QStringLiteral("update %1 set %2 = replace(replace(%2, 'õ', '%3'), 'Õ', '%4')")
                                              .arg(table.name.toString(), column.name.toString(), QStringLiteral("o\u0303"),
                                                   QStringLiteral("O\u0303"))));
            }
        ASSERT_EQ(value(QStringLiteral("select count(*) from ENTRIES where ACCOUNT = 'Ko\u03031'")).toInt(), 2);
        ASSERT_EQ(value(QStringLiteral("select count(*) from ACCOUNTS where ACCOUNT = 'Ko\u03031'")).toInt(), 1);
    }
    // The books taken in as the program takes them, their look-up lists
    // loaded again: the codes composed, the names as stored.
    void takeIn()
    {
        // Works on the file by its path, so the look-up lists are loaded only afterwards, when the
        // codes have their final spelling.
        takeInBooks(company->path());
        ASSERT_TRUE(LoadCompanyData());
        store = std::make_unique<DocumentStore>(companyDb());
        // The codes must be found by their composed spelling again while the client's name keeps
        // its separate mark. A figure that prints such a name differs from the composed run in its
        // characters until sameForm() has normalised both.
        EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where ACCOUNT = 'Kõ1'")).toInt(), 2);
        EXPECT_EQ(value(QStringLiteral("select NAME from CLIENT where CLIENTID = 'Õun'")).toString(),
                  QStringLiteral("O\u0303unaaed"));
    }

    // The rows of a statement on the books, as text.
    QString rowsOf(const QString &sqlText)
    {
        // NULL is printed as "-", which keeps it apart from an empty text. Rows come in the order
        // the statement gives them, so callers add an order by to get the same text on each run.
        QString out;
        for (const QVariantList &row : company->rows(sqlText)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            out += cells.join(u' ') + u'\n';
        }
        return out;
    }
    // Takes the computing function as a pointer, since the balance sheet and the cash flow
    // statement share this signature. The income statement also takes a department and a project
    // and has its own helper.
    QString statement(ReportOutcome (*compute)(const QSqlDatabase &, const StatementPeriod &, const ReportStep &,
                                               StatementResult &, QString *, const EntrySlicing &))
    {
        StatementResult result;
        QString error;
        EXPECT_EQ(compute(companyDb(), {QDate(2024, 1, 1), QDate(2024, 12, 31)}, [] { return true; }, result, &error, {}),
                  ReportOutcome::Done)
            << error.toStdString();
        QString out;
        // The line's kind is printed as its enum number, which serves for comparing two runs and
        // not for reading.
        for (const StatementLine &l : result.lines)
            out += QStringLiteral("%1 %2 %3 %4\n").arg(l.rowNo).arg(l.amount).arg(l.start).arg(int(l.kind));
        return out;
    }
    // Writes a closing document into the books and reads its entries back by the document id the
    // run returns, so the stored rows are compared and not just the run's answer. The cases after
    // it see that document.
    QString closing()
    {
        PeriodClosing closing(companyDb());
        QString error;
        const std::optional<QString> summary = closing.summaryAccount(&error);
        EXPECT_TRUE(summary) << error.toStdString();
        PeriodClosing::Result result;
        // value_or() keeps the test running when no summary account was found: the EXPECT above
        // has then already failed, and reading an empty optional would be undefined.
        EXPECT_TRUE(closing.run(QDate(2024, 1, 1), QDate(2024, 12, 31), summary.value_or(QString()), -1, result, &error))
            << error.toStdString();
        return rowsOf(
            QStringLiteral("select ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID, PROJECTID from ENTRIES where DOCID = %1 "
                           "order by ACCOUNT, ID")
                .arg(result.docId));
    }
    // Prints whether an earlier opening served as the base, as 0 or 1, and then one line for each
    // balance with its four codes and two sums.
    QString opening()
    {
        InitBalanceGenerator generator(companyDb());
        QString error;
        bool hadBase = false;
        const auto balances = generator.compute(QDate(2025, 1, 1), &hadBase, &error);
        EXPECT_TRUE(balances) << error.toStdString();
        QString out = QString::number(hadBase) + u'\n';
        // value_or() returns a vector by value, which the range for keeps alive until the loop
        // ends. A failed compute() gives an empty one and so no lines.
        for (const InitBalanceGenerator::Balance &b : balances.value_or(std::vector<InitBalanceGenerator::Balance>()))
            out += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(b.ACCOUNT.toString(), b.DEPARTMENTID.toString(), b.PROJECTID.toString(), b.CLIENTID.toString())
                       .arg(b.DSUM)
                       .arg(b.CSUM);
        return out;
    }
    // Joins the run's own counts and left-out items with the cost of each item row read back from
    // DOCROW, so a run that counts rightly but stores wrongly still shows. Ordering by ID works
    // for the comparison because books() inserts its rows in the same order each time.
    QString stockRun()
    {
        QString error;
        StockCostResult result;
        EXPECT_TRUE(recalcStockCost(QDate(2024, 1, 1), QDate(2024, 12, 31), companyDb(), &error, &result)) << error.toStdString();
        return QStringLiteral("%1 %2 %3 %4\n")
                   .arg(result.items)
                   .arg(result.rows)
                   .arg(result.documents)
                   .arg(result.leftItems.join(u','))
            + rowsOf(
                   QStringLiteral("select ITEMID, DEPARTMENTID, AMOUNT, COST from DOCROW where ITEMID is not null order by ID"));
    }
    // Prints three things: the run's row count with the assets it left out, the rows of the
    // document it made, and that document's entries. Both queries go by documentId(), so the
    // entries books() wrote stay out.
    QString depreciation()
    {
        DepreciationRun run(companyDb());
        EXPECT_TRUE(run.run(QStringLiteral("2024-12-31"))) << run.error().toStdString();
        return QStringLiteral("%1 %2\n").arg(run.rowCount()).arg(run.leftOut().join(u','))
            + rowsOf(
                   QStringLiteral("select ITEMID, SUM, ACCOUNT, DEPARTMENTID, PROJECTID from DOCROW where DOCID = %1 order by ID")
                       .arg(run.documentId()))
            + rowsOf(
                   QStringLiteral("select ACCOUNT, DSUM, CSUM, DEPARTMENTID, PROJECTID from ENTRIES where DOCID = %1 order by ID")
                       .arg(run.documentId()));
    }
    // Gives one digit for each of account, client and item; all three are used in the books, hence
    // the expected "111".
    QString usedCodes()
    {
        QString out;
        for (const auto &[kind, code] :
             {std::pair{UsedCode::Account, kAccount}, std::pair{UsedCode::Client, kClient}, std::pair{UsedCode::Item, kItem}}) {
            const CodeUse use = codeInUse(companyDb(), kind, code);
            EXPECT_TRUE(use.error.isEmpty()) << use.error.toStdString();
            out += QString::number(use.used);
        }
        return out;
    }
    // Asks the uniqueness rule about six codes that books() has already stored, so each should
    // bring a message; "-" stands for no message. The case looks for the last one, and the
    // comparison of the two runs covers all six.
    QString uniqueCodes()
    {
        QString out;
        for (const auto &[table, column, code] :
             {std::tuple{col::ACCOUNTS, col::ACCOUNT, kAccount}, std::tuple{col::CLIENT, col::CLIENTID, kClient},
              std::tuple{col::ITEMS, col::ITEMID, kItem}, std::tuple{col::DEPARTMENT, col::DEPARTMENTID, kDepartment},
              std::tuple{col::PROJECT, col::PROJECTID, kProject}, std::tuple{col::FIXASSETS, col::ITEMID, kAsset}})
            out += rules::uniqueCode(companyDb(), table, column, QVariant(), code).value_or(QStringLiteral("-")) + u'\n';
        return out;
    }

    // Works in two stages: the rows are loaded with the options applied, then the balance is
    // computed from them without the database. A line reads opening, turnover and closing as
    // debit/credit pairs, so the chosen account gives 0/7 0/150 0/157.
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
        // The total line holds the opening and turnover sums only, so a text such as "0/157" is
        // found in the closing pair of an account line.
        return out + QStringLiteral("Kokku %1/%2 %3/%4").arg(tb.openD).arg(tb.openC).arg(tb.turnD).arg(tb.turnC);
    }
    // Returns only the profit: 100 + 50 = 150 without a filter, and 100 by department or project,
    // since document 2 names neither.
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
    // Prints opening, number of lines, receipts and payments. For the chosen account that begins
    // "-7 1 30": the opening credit of 7 counts as minus 7, and the one cash document of 30 is a
    // receipt.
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
    // Prints the totals as whole cents, so 120 is 12000 and no number format comes into the
    // comparison. An empty client or account sets no filter; the other inputs keep their defaults.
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
    // The date lies after both the opening and the receipt, so the value shown is 50 + 30 = 80.
    QString itemStatus(const QString &item, const QString &department)
    {
        ItemStatusInputs in;
        in.date = QDate(2024, 12, 31);
        in.item = item;
        in.department = department;
        return ItemStatus::BodyRows(statusFigures(in));
    }
    // The period starts the day after the stock opening, which leaves the receipt of 30 as the
    // movement within it.
    QString itemTurnover(const QString &item, const QString &department)
    {
        ItemTurnoverInputs in;
        in.from = QDate(2024, 1, 1);
        in.to = QDate(2024, 12, 31);
        in.item = item;
        in.department = department;
        return ItemTurnover::BodyRows(turnoverFigures(in));
    }
    // Needs its scratch tables created before Load, as the stock reports do. The rows are built
    // while the scratch database is still open.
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
    // Asks as a payment of type "F" would, the type books() gives its own payment. The text is the
    // number of invoices, then each invoice's number and unpaid sum; A2 belongs to another client
    // and must not appear.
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
    // Lists documents of type "A" and prints their count and each row's first column. A2 has
    // another client and account and no department or project, so each of the four filters leaves
    // one document.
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

// An empty text leaves its filter off. The year is fixed, so the opening of 2023-12-31 falls
// before the period and the entries within it.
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

// Leaves the itemising at its default; the case that itemises by client sets it on the returned
// options.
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

// The same convention as the two builders above: the cases fill one field and pass the rest empty.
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

TEST_F(ChosenCodeTest, EveryReaderRuleAndWriterGivesOnBooksTakenInWhatItGivesComposed)
{
    // The figure is a function, not a text, so that building the table runs nothing and the same
    // case can be run on both sets of books. The name appears only in failure messages.
    struct Case {
        const char *name;
        std::function<QString()> figure;
        const char *mustHold; // in the figure of the composed books: the code's rows were found
    };
    // Each on the books the one before left: the writers come last, in turn.
    const Case cases[] = {
        {"general ledger by account", [&] { return ledger(ledgerInputs(kAccount, {}, {})); }, "150,00"},
        {"general ledger of every account", [&] { return ledger(ledgerInputs({}, {}, {})); }, "150,00"},
        {"general ledger by department", [&] { return ledger(ledgerInputs({}, kDepartment, {})); }, "100,00"},
        {"general ledger by project", [&] { return ledger(ledgerInputs({}, {}, kProject)); }, "100,00"},
        {"day book by account", [&] { return dayBook(ledgerInputs(kAccount, {}, {})); }, "M2"},
        {"day book by department", [&] { return dayBook(ledgerInputs({}, kDepartment, {})); }, "M1"},
        {"trial balance", [&] { return trialBalance(tbOptions({}, {}, {}, {})); }, "0/157"},
        {"trial balance by account", [&] { return trialBalance(tbOptions(QStringLiteral("Kõ"), {}, {}, {})); }, "0/157"},
        {"trial balance by account pattern", [&] { return trialBalance(tbOptions(QStringLiteral("K?1"), {}, {}, {})); }, "0/157"},
        {"trial balance itemised by client",
         [&] {
             // Itemising splits the account's closing 157 by client: 107 for the chosen one and 50
             // for the entry that names none.
             TrialBalanceOptions o = tbOptions({}, {}, {}, {});
             o.specify = TbSpecify::Client;
             return trialBalance(o);
         },
         "0/107"},
        {"trial balance by client", [&] { return trialBalance(tbOptions({}, kClient, {}, {})); }, "0/107"},
        {"trial balance by department", [&] { return trialBalance(tbOptions({}, {}, kDepartment, {})); }, "0/107"},
        {"trial balance by project", [&] { return trialBalance(tbOptions({}, {}, {}, kProject)); }, "0/107"},
        {"balance sheet", [&] { return statement(ComputeBalanceSheet); }, ""},
        {"income statement", [&] { return incomeStatement({}, {}); }, "150"},
        {"income statement by department", [&] { return incomeStatement(kDepartment, {}); }, "100"},
        {"income statement by project", [&] { return incomeStatement({}, kProject); }, "100"},
        {"cash flow statement", [&] { return statement(ComputeCashFlow); }, ""},
        {"cash book by account", [&] { return cashBook(kAccount); }, "-7 1 30"},
        {"client ledger of every client", [&] { return clientLedger({}, {}); }, "12500/4500"},
        {"client ledger by client", [&] { return clientLedger(kClient, {}); }, "1 sections 12000/4500"},
        {"client ledger by account", [&] { return clientLedger({}, kAccount); }, "1 sections 12000/4500"},
        {"stock status", [&] { return itemStatus({}, {}); }, "80,00"},
        {"stock status by item", [&] { return itemStatus(kItem, {}); }, "80,00"},
        {"stock status by department", [&] { return itemStatus({}, kDepartment); }, "80,00"},
        {"stock turnover by item", [&] { return itemTurnover(kItem, {}); }, "30,00"},
        {"stock turnover by department", [&] { return itemTurnover({}, kDepartment); }, "30,00"},
        {"fixed assets", [&] { return assets({}, {}, {}); }, "900,00"},
        {"fixed assets by asset", [&] { return assets(kAsset, {}, {}); }, "900,00"},
        {"fixed assets by department", [&] { return assets({}, kDepartment, {}); }, "900,00"},
        {"fixed assets by project", [&] { return assets({}, {}, kProject); }, "900,00"},
        {"open invoices of a payment's client", [&] { return openInvoices(kClient); }, "1 A1:"},
        {"document list by client", [&] { return documents(docFilter(kClient, {}, {}, {})); }, "1 "},
        {"document list by account", [&] { return documents(docFilter({}, kAccount, {}, {})); }, "1 "},
        {"document list by department", [&] { return documents(docFilter({}, {}, kDepartment, {})); }, "1 "},
        {"document list by project", [&] { return documents(docFilter({}, {}, {}, kProject)); }, "1 "},
        {"used-code guard", [&] { return usedCodes(); }, "111"},
        {"every list's uniqueness rule", [&] { return uniqueCodes(); }, "olemas: Põhi"},
        {"period closing", [&] { return closing(); }, "Kõ1"},
        {"generated opening", [&] { return opening(); }, ""},
        {"stock run", [&] { return stockRun(); }, "Kõik"},
        {"depreciation run", [&] { return depreciation(); }, "Põhi"},
    };
    // Writes the books and returns the figures in table order, so index i of the result belongs to
    // cases[i]. The look-up lists are loaded after the raw inserts in both runs, since those
    // inserts pass them by. It returns a value, so its own checks are EXPECT.
    const auto figures = [&](bool fromElsewhere) {
        books();
        if (fromElsewhere) {
            decompose();
            takeIn();
        }
        // The look-up lists of the books as written.
        EXPECT_TRUE(LoadCompanyData());
        QStringList out;
        for (const Case &c : cases)
            out << sameForm(c.figure());
        return out;
    };
    const QStringList composed = figures(false);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(composed.at(qsizetype(i)).contains(QString::fromUtf8(cases[i].mustHold)))
            << cases[i].name << "\n"
            << composed.at(qsizetype(i)).toStdString();
    // The same books again, from elsewhere.
    TearDown();
    // A new company is needed because the writers have added documents and books() inserts the
    // same codes and fixed ids, such as 9 and 5, once more. Calling TearDown and then SetUp by
    // hand keeps the pair balanced with the calls the test framework makes around the body.
    SetUp();
    // The whole text must match here, including the parts that no expected fragment covers, such
    // as unpaid sums and stored costs.
    const QStringList taken = figures(true);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(taken.at(qsizetype(i)), composed.at(qsizetype(i))) << cases[i].name;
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
    // The stored text is an SQL literal pasted in without quotes, so each row writes a different
    // kind of value: bytes, text, a whole number, a fraction. B1 has 6 + 74 = 80 hex digits, the
    // 40 bytes of an aggregate. Its first byte is no digit, so it must read as 0,00 and not 7,00.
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
    // One opening serves all five items; its ID 5 is the DOCID of the rows below.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (5, '2023-12-31')")));
    for (const auto &c : cases) {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ('%1', 'Kaup', 'G')")
                                      .arg(QString::fromUtf8(c.item))));
        // The value is 10 throughout, so only the quantity differs from case to case.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, AMOUNT, SUM) values (5, '%1', %2, 10)")
                                      .arg(QString::fromUtf8(c.item), c.stored)));
    }
    // Registered on this connection before the first query that sums with moneySum().
    ASSERT_TRUE(sql::registerCentFunctions(companyDb()));
    for (const auto &c : cases) {
        const QString item = QString::fromUtf8(c.item);
        // The exact sum of the books' amounts reads it so.
        sql::Query q(companyDb());
        // Limited to one item and so to one stored amount: the result shows how that single value
        // is read, with nothing else added in.
        const sql::FirstRow sum = q.scalar(
            sql::Select({sql::moneySum(col::AMOUNT)}).from(col::ITEMINITDATA).where(sql::Expr(col::ITEMID) == QVariant(item)));
        ASSERT_TRUE(sum.hasRow()) << q.error().toStdString();
        MoneySum read;
        // The query returns the sum in its packed form; fromValue() unpacks it and answers false
        // for a value it cannot take.
        ASSERT_TRUE(MoneySum::fromValue(sum.value(), read)) << c.item;
        EXPECT_EQ(read.text(2), QString::fromUtf8(c.quantity)) << c.item;
        ItemStatusInputs in;
        in.date = QDate(2024, 12, 31);
        in.item = item;
        const ItemStatusFigures figures = statusFigures(in);
        // One line is expected even for B1, whose quantity is zero. The ASSERT also guards the
        // at(0) below, which needs a line to exist.
        ASSERT_EQ(figures.lines.size(), 1) << c.item;
        EXPECT_EQ(figures.lines.at(0).quantity.text(2), QString::fromUtf8(c.quantity)) << c.item;
    }
}
