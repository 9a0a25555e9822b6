// The reports narrowed to a code the user chose, of a code with a letter
// another tool may store decomposed ("Kõ1", "Õun", "Õue", "Kõik") and of a
// plain ASCII code of as many rows ("KO1", "OSTJA", "MYYK", "KAUP"); and the
// stock status of every item, which reads the stock opening.
//
//   QT_QPA_PLATFORM=offscreen ./bench_chosen_codes [company.db] [--keep FILE] [--rounds N]
//
// Without a file it generates a company (fixed seed) of 100,000 entry rows
// in 2024 (25,000 vouchers of four rows; a quarter of the rows on each of the
// two accounts, clients and departments above) and 100,000 item rows (25,000
// stock receipts and sales invoices of four rows over the two items and 98
// others; the invoices of the four clients in turn, on the two accounts),
// with a stock opening of every item; --keep FILE keeps it. A given file is
// only read. Prints the median milliseconds of --rounds runs (default 5) of
// each read, with its figure.

#include "benchsql.h"
#include "panelbench.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "ledgers/clientledger.h"
#include "ledgers/generalledger.h"
#include "ledgers/itemstatus.h"
#include "reports/trialbalance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Creates the tables, then inserts every row in one transaction. The first statement that fails
// ends it with false, already named on stderr by bench::run or execPrepared, so the commit at the
// end is reached only when every insert went through.
bool generate(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!bench::run(q, s))
            return false;
    // One transaction around some 225,000 inserts: without it each insert would be committed on
    // its own, and generating would take far longer.
    Transaction t(db);
    if (!bench::run(q, QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Koodid OÜ')")))
        return false;
    // The order matters: the voucher loop takes the two chosen codes from places 0 and 1 and the
    // fillers 3000 to 3017 from places 2 to 19. Another number of fillers needs the same change in
    // the bounded(18) below.
    QStringList accounts{QStringLiteral("Kõ1"), QStringLiteral("KO1")};
    for (int i = 0; i < 18; ++i)
        accounts << QStringLiteral("%1").arg(3000 + i);
    q.prepare(QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) values (?, ?, 'D', 'A')"));
    for (const QString &a : accounts) {
        q.addBindValue(a);
        q.addBindValue(QStringLiteral("Konto ") + a);
        if (!bench::execPrepared(q))
            return false;
    }
    for (const char *c : {"Õun", "OSTJA", "MUU"})
        if (!bench::run(q,
                        QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('%1', 'Klient')").arg(QString::fromUtf8(c))))
            return false;
    // Laid out like the accounts: the chosen items at places 0 and 1, the 98 fillers K100 to K197
    // after them, matching bounded(98) in the item rows.
    QStringList items{QStringLiteral("Kõik"), QStringLiteral("KAUP")};
    for (int i = 0; i < 98; ++i)
        items << QStringLiteral("K%1").arg(100 + i);
    q.prepare(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values (?, 'Kaup', 'G')"));
    for (const QString &i : items) {
        q.addBindValue(i);
        if (!bench::execPrepared(q))
            return false;
    }
    // The stock opening of every item on 31.12.2023.
    if (!bench::run(q, QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (1, '2023-12-31')")))
        return false;
    // Prepared only after the ITEMINITLIST insert, because q holds one statement and running a
    // text on it drops the prepared one. Each item opens with 100 pieces for 500 in each of two
    // departments, which is 5 apiece, the COST of the item rows below.
    q.prepare(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, DEPARTMENTID, AMOUNT, SUM) values (1, ?, ?, 100, 500)"));
    for (const QString &i : items)
        for (const char *d : {"Õue", "MYYK"}) {
            q.addBindValue(i);
            q.addBindValue(QString::fromUtf8(d));
            if (!bench::execPrepared(q))
                return false;
        }

    // With the fixed seed every generated company has the same figures. The draws are taken in
    // sequence, so adding, dropping or moving one changes all values after it, and results are no
    // longer comparable with those of a company generated before.
    QRandomGenerator rng(20241217);
    // Four slots, dealt out by (v + r) % 4, so the four rows of a voucher take each slot once. The
    // chosen codes hold one slot each, 25,000 entry rows apiece; the doubled MUU and the two empty
    // departments take the other half.
    const QStringList clients{QStringLiteral("Õun"), QStringLiteral("OSTJA"), QStringLiteral("MUU"), QStringLiteral("MUU")};
    const QStringList departments{QStringLiteral("Õue"), QStringLiteral("MYYK"), QString(), QString()};
    // Three queries beside each other, so that each insert is prepared once and stays prepared
    // while the loop alternates between them. The values are bound by position and must follow the
    // order of the columns.
    QSqlQuery entry(db), head(db), row(db);
    entry.prepare(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID, "
                                 "DEPARTMENTID) values (?, ?, 'I', ?, ?, ?, ?, ?, ?, ?)"));
    head.prepare(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                                "values (?, ?, ?, ?, ?, ?, ?, 24)"));
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, SUM) "
                               "values (?, 'R', ?, ?, ?, 6, 5, ?)"));
    for (int v = 0; v < 25000; ++v) {
        // 2024 has 366 days, so the dates run from 1 January (v = 0) to 31 December (v = 365) and
        // start over at v = 366, never leaving the year.
        const QString date = SqlDateText(QDate(2024, 1, 1).addDays(v % 366));
        for (int r = 0; r < 4; ++r) {
            // Rows 0 and 1 on the two chosen accounts in turn, the others anywhere.
            const QString account = r < 2 ? accounts.at((v + r) % 2) : accounts.at(2 + int(rng.bounded(18)));
            // The upper bound is exclusive: 1 to 99,999 cents, thus 0.01 to 999.99.
            const double amount = double(rng.bounded(1, 100000)) / 100.0;
            entry.addBindValue(v + 1);
            entry.addBindValue(v + 1);
            entry.addBindValue(QStringLiteral("M%1").arg(v + 1));
            entry.addBindValue(date);
            entry.addBindValue(account);
            // Even rows are debits and odd rows credits, the other side staying null. As the
            // chosen accounts swap places with each voucher, both get debits and credits: Kõ1 is
            // debited when v is even and credited when v is odd.
            entry.addBindValue(r % 2 == 0 ? QVariant(amount) : QVariant());
            entry.addBindValue(r % 2 == 0 ? QVariant() : QVariant(amount));
            entry.addBindValue(clients.at((v + r) % 4));
            // A slot without a department is stored as null, not as an empty text.
            entry.addBindValue(departments.at((v + r) % 4).isEmpty() ? QVariant() : QVariant(departments.at((v + r) % 4)));
            if (!bench::execPrepared(entry))
                return false;
        }
        head.addBindValue(v + 1);
        head.addBindValue(v % 2 == 0 ? QStringLiteral("D") : QStringLiteral("A"));
        head.addBindValue(QStringLiteral("S%1").arg(v + 1));
        head.addBindValue(date);
        head.addBindValue(date);
        // v is halved first because its parity already chooses the document type. Vouchers 0 and 1
        // are a D and an A of Õun, 2 and 3 the same of OSTJA; with v % 4 Õun would get only D
        // documents and OSTJA only A.
        head.addBindValue(clients.at(v / 2 % 4));
        // Halved likewise, which ties the chosen clients to the chosen accounts: all documents of
        // Õun are on Kõ1 and all of OSTJA on KO1, while MUU has both.
        head.addBindValue(accounts.at(v / 2 % 2));
        if (!bench::execPrepared(head))
            return false;
        for (int r = 0; r < 4; ++r) {
            // Rows 0 and 1 on the two chosen items in turn, the others on any other.
            const QString item = r < 2 ? items.at((v + r) % 2) : items.at(2 + int(rng.bounded(98)));
            const int amount = int(rng.bounded(1, 10));
            row.addBindValue(v + 1);
            row.addBindValue(item);
            // Only the first two slots are used, so every item row has a department and each of
            // the two gets 50,000 rows. In rows 0 and 1 the item turns in step with it: Kõik comes
            // with Õue and KAUP with MYYK.
            row.addBindValue(departments.at((v + r) % 2));
            row.addBindValue(amount);
            // Amount times the PRICE of 6 in the statement above; the two must change together.
            row.addBindValue(amount * 6);
            if (!bench::execPrepared(row))
                return false;
        }
    }
    return t.commit();
}

// Runs f rounds times, the first run counted like the others, and takes the middle of the sorted
// times: of 5 the third, of an even number the upper of the two in the middle. rounds must be at
// least 1, or there is no element to return.
double medianMs(int rounds, const std::function<void()> &f)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Like the other reads below, returns a short figure by which runs can be compared; a failure
// comes back as text too and is printed in the figure's place.
QString generalLedger(const QString &account)
{
    LedgerInputs in;
    in.account = account;
    GeneralLedger gl(companyDb());
    QList<LedgerAccount> accounts;
    if (!gl.Load(
            in, [] { return true; }, accounts))
        return QStringLiteral("failed: ") + gl.error();
    qsizetype postings = 0;
    for (const LedgerAccount &a : accounts)
        postings += a.postings.size();
    return QStringLiteral("%1 postings").arg(postings);
}

// Both the loading and the computing fall within the measured time. Only the client is set; the
// other options keep their defaults.
QString trialBalance(const QString &client)
{
    TrialBalanceOptions o;
    o.client = client;
    TrialBalanceData data;
    QString error;
    if (LoadTrialBalance(
            companyDb(), o, [] { return true; }, data, &error)
        != ReportOutcome::Done)
        return QStringLiteral("failed: ") + error;
    const TrialBalance tb = ComputeTrialBalance(data);
    return QStringLiteral("turnover %1/%2").arg(tb.turnD, 0, 'f', 2).arg(tb.turnC, 0, 'f', 2);
}

QString clientLedger(const QString &client)
{
    ClientLedgerInputs in;
    in.mode = QStringLiteral("A");
    in.client = client;
    ClientLedger ledger(companyDb());
    if (!ledger.Load(in, [] { return true; }))
        return QStringLiteral("failed: ") + ledger.error();
    ClientLedgerFigures figures;
    ledger.Figures(ClientLedgerVariant::All, {}, figures);
    return QStringLiteral("%1 sections").arg(figures.sections.size());
}

// An empty item or department leaves that side unnarrowed; with both empty the status covers every
// item. The date is the last day the generator uses, so all its rows lie on or before it.
QString itemStatus(const QString &item, const QString &department)
{
    ItemStatusInputs in;
    in.date = QDate(2024, 12, 31);
    in.item = item;
    in.department = department;
    // Made anew for each call, so creating its tables is part of the time measured. Declared
    // before status, it is destroyed after it.
    sql::ScratchDatabase scratch;
    if (!scratch.execAll(ItemStatus::createStatements()))
        return QStringLiteral("failed");
    ItemStatus status(companyDb(), scratch.db());
    ItemStatusFigures figures;
    // Figures is asked only when Load has succeeded; either failure leads to the same error text.
    if (!status.Load(in, [] { return true; }) || !status.Figures(figures))
        return QStringLiteral("failed: ") + status.error();
    return QStringLiteral("%1 lines, quantity %2").arg(figures.lines.size()).arg(figures.quantity.text(2));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::CompanyArgs args;
    int rounds = 5;
    if (const int rc =
            bench::parseCompanyArgs(argc, argv, args, "bench_chosen_codes [company.db] [--keep FILE] [--rounds N]", &rounds))
        return rc;
    // Deletes its directory when it goes out of scope, so it stands in main, outliving all the
    // reads.
    QTemporaryDir dir;
    if (!bench::openCompany(args, dir, QStringLiteral("codes.db"), generate))
        return 1;
    // Apart from the last, the reads come in pairs, the code with the letter Õ or õ before its
    // ASCII counterpart with as many rows, so that a gap between two neighbouring times points to
    // the handling of the code and not to the amount of data.
    const struct {
        const char *name;
        std::function<QString()> read;
    } reads[] = {
        {"general ledger of Kõ1", [] { return generalLedger(QStringLiteral("Kõ1")); }},
        {"general ledger of KO1", [] { return generalLedger(QStringLiteral("KO1")); }},
        {"trial balance of client Õun", [] { return trialBalance(QStringLiteral("Õun")); }},
        {"trial balance of client OSTJA", [] { return trialBalance(QStringLiteral("OSTJA")); }},
        {"client ledger of Õun", [] { return clientLedger(QStringLiteral("Õun")); }},
        {"client ledger of OSTJA", [] { return clientLedger(QStringLiteral("OSTJA")); }},
        {"stock status of Kõik", [] { return itemStatus(QStringLiteral("Kõik"), {}); }},
        {"stock status of KAUP", [] { return itemStatus(QStringLiteral("KAUP"), {}); }},
        {"stock status of department Õue", [] { return itemStatus({}, QStringLiteral("Õue")); }},
        {"stock status of department MYYK", [] { return itemStatus({}, QStringLiteral("MYYK")); }},
        {"stock status of every item", [] { return itemStatus({}, {}); }},
    };
    for (const auto &r : reads) {
        QString figure;
        // Each round overwrites figure, so the one printed is the last round's.
        const double ms = medianMs(rounds, [&] { figure = r.read(); });
        std::printf("%-34s %9.1f ms  %s\n", r.name, ms, qPrintable(figure));
    }
    return 0;
}
