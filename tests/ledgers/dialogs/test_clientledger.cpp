/*
 * Tests the client ledger from its figures up to its panel, for sales (mode A) and purchases (mode
 * B). The fixture writes invoices and payments into DOCHEADER and DOCROW, loads them through
 * ClientLedger and turns the listed lines into short strings to compare. The larger tests take one
 * whole read as the measure, then repeat it with a variant's own read, in small slices and parts,
 * and expect the same text; they also change the books in mid-read and expect a failure. The panel
 * tests run ClientLedgerReport with a hook that closes the shown report and keeps its header and
 * body. That hook has to be set before the run starts.
 */
#include "reportpaneltest.h"

#include "data/globals.h"
#include "data/sql.h"
#include "data/values.h"
#include "ledgers/clientledger.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "qtf/qtf.h"
#include "reports/entryslices.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/columnbuttons.h"
#include "ui/messages.h"
#include "ui/reportprogress_fortests.h"
#include "shell/columnbuttons_fortests.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {

// An empty text becomes the bare SQL word NULL, so a document without a client or due date holds
// NULL and not an empty string. Nothing is escaped, so the text must hold no single quote itself.
QString quoted(const QString &text) { return text.isEmpty() ? QStringLiteral("NULL") : u'\'' + text + u'\''; }

// Adds to the panel fixture a way to put exact rows in the books without the document code, so a
// test can hold states such as a total of 0.004 or a payment of an invoice that does not exist.
// The helpers share the fixture's company database and nothing else.
class ClientLedgerTest : public ReportPanelTest {
protected:
    // An invoice header written straight into DOCHEADER (document and
    // transaction date alike); its ID.
    qint64 invoice(const QString &type, const QString &docNo, const QString &date, const QString &client, const QString &total,
                   const QString &due = {}, const QString &account = QStringLiteral("1200"),
                   const QString &paySum = QStringLiteral("NULL"))
    {
        // The total and PAYSUM are spliced in without quotes, so a caller can pass NULL, three
        // decimals or a quoted empty string. The check is an EXPECT because a fatal assertion
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(
            company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                                         "ACCOUNT, TOTALSUM, PAYSUM) values ('%1', '%2', '%3', '%3', %4, %5, '%6', %7, %8)")
                              .arg(type, docNo, date, quoted(due), quoted(client), account, total, paySum)));
        // Takes the row just inserted to have the highest ID, so nothing else may insert a header
        // between the two statements. Tests keep this ID to link payment rows to the invoice.
        return value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
    }

    // One row of a payment document: the invoice it settles (0 for none),
    // the invoice number written on it, its account and amount.
    struct PayRow {
        qint64 invoice;
        QString docNo;
        QString sum;
        QString account = QStringLiteral("1200");
    };
    // Writes one payment document with its rows. A failed insert ends this helper but not the test
    // that called it, since a fatal assertion leaves only the function it stands in.
    void payment(const QString &type, const QString &date, const QString &client, const QList<PayRow> &rows)
    {
        // The header has a total of 0, a PAYSUM of 999 and account 1010. None of these turns up in
        // the expected lines: the amount and the account of a payment come from its rows.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                                 "TOTALSUM, PAYSUM) values ('%1', 'P', '%2', '%2', %3, '1010', 0, 999)")
                                      .arg(type, date, quoted(client))));
        const qint64 doc = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        // An invoice ID of 0 is written as NULL in IDOCID. The number in IDOCNO is independent of
        // it, so a row can name an invoice in text and still settle nothing.
        for (const PayRow &r : rows)
            ASSERT_TRUE(company->exec(
                QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) "
                               "values (%1, 'R', %2, %3, '%4', %5)")
                    .arg(doc)
                    .arg(r.invoice ? QString::number(r.invoice) : QStringLiteral("NULL"), quoted(r.docNo), r.account, r.sum)));
    }

    // The listed lines, "client: number date due account total/paid/open",
    // and per client "client saldo total/paid/open".
    QStringList listed(const ClientLedgerInputs &in, ClientLedgerVariant variant, const QString &due = {})
    {
        // Loads without naming a variant, so the read holds the lines of all variants, and lets
        // Figures pick those of the one asked for. The tests that name a variant already in the
        // read are checked against this path.
        ClientLedger ledger(companyDb());
        ClientLedgerFigures figures;
        // The callback is polled during the read and true means go on. The error text is added to
        // the failure, as the figures of a failed load would say little.
        EXPECT_TRUE(ledger.Load(in, [] { return true; })) << ledger.error().toStdString();
        ledger.Figures(variant, due, figures);
        auto amounts = [](qint64 total, qint64 paid, qint64 left) {
            return AmountText(CentsMoney(total)) + u'/' + AmountText(CentsMoney(paid)) + u'/' + AmountText(CentsMoney(left));
        };
        QStringList out;
        for (const ClientLedgerSection &s : std::as_const(figures.sections)) {
            for (const ClientLedgerLine &l : s.lines)
                out << QStringLiteral("%1: %2 %3 %4 %5 %6")
                           .arg(s.client, l.docNo, l.date, l.dueDate, l.account,
                                amounts(l.totalCents(), l.paidCents, l.unpaidCents()));
            // The balance comes from the section's own stored totals and not from adding up the
            // lines here, so a ledger whose totals drift from its lines fails the comparison.
            out << QStringLiteral("%1 saldo %2").arg(s.client, amounts(s.totalCents, s.paidCents, s.unpaidCents));
        }
        return out;
    }

    // Both ends belong to the period. Client and account are left empty, which filters nothing.
    static ClientLedgerInputs january(const QString &mode = QStringLiteral("A"))
    {
        return {mode, QDate(2024, 1, 1), QDate(2024, 1, 31), {}, {}};
    }
};

} // namespace

// ---- data and variants ----------------------------------------------------------

TEST_F(ClientLedgerTest, TheThreeVariantsOfJanuary)
{
    // Dated before the period, so its total of 80 stays out while its payment of 25 January comes
    // in. That is why the line reads 0,00/80,00/-80,00.
    const qint64 older = invoice("A", "A-0", "2023-12-20", "OSTJA", "80", "2023-12-31");
    const qint64 partly = invoice("A", "A-1", "2024-01-10", "OSTJA", "100", "2024-01-31");
    invoice("A", "A-2", "2024-01-12", "OSTJA", "0.004", "2024-01-20");
    invoice("A", "A-3", "2024-01-20", "OSTJA", "50", "2024-02-01");
    const qint64 paid = invoice("A", "A-4", "2024-01-05", "OSTJA", "30", "2024-01-10");
    const qint64 over = invoice("A", "A-5", "2024-01-06", "OSTJA", "10", "2024-01-15");
    // Three times 0.004 is 0.012, which would round to 0,01 if the raw amounts were added first.
    // Rounding each invoice to cents before adding gives 0,00, as expected below.
    for (const char *n : {"M-1", "M-2", "M-3"})
        invoice("A", n, "2024-01-08", "MUU", "0.004");
    // One document settles two invoices, and its rows are split between them: 100 less 40 leaves
    // 60, and 10 less 12 leaves -2. An overpaid invoice is therefore still open, with a negative
    // rest.
    payment("F", "2024-01-15", "OSTJA", {{partly, "A-1", "40"}, {over, "A-5", "12"}});
    // With this the open balance of OSTJA is -80 + 60 + 50 - 2 = 28. The paid A-4 adds 30 to both
    // the total and the paid sum when every invoice is listed, so the balance stays 28 while the
    // sums become 190 and 162.
    payment("H", "2024-01-25", "OSTJA", {{older, "A-0", "80"}});
    payment("H", "2024-01-06", "OSTJA", {{paid, "A-4", "30"}});

    // The payment for the older invoice shows alone: no total, no due date,
    // the payment's date; the 0,004 invoice and the paid one are not open.
    EXPECT_EQ(
        listed(january(), ClientLedgerVariant::Unpaid),
        QStringList({"OSTJA: A-0 2024-01-25  1200 0,00/80,00/-80,00", "OSTJA: A-1 2024-01-15 2024-01-31 1200 100,00/40,00/60,00",
                     "OSTJA: A-3 2024-01-20 2024-02-01 1200 50,00/0,00/50,00",
                     "OSTJA: A-5 2024-01-15 2024-01-15 1200 10,00/12,00/-2,00", "OSTJA saldo 160,00/132,00/28,00"}));
    // Every invoice; three invoices of 0,004 are 0,00 each, and so is their
    // client's balance: each total is the sum of the figures above it.
    EXPECT_EQ(
        listed(january(), ClientLedgerVariant::All),
        QStringList({"MUU: M-1 2024-01-08  1200 0,00/0,00/0,00", "MUU: M-2 2024-01-08  1200 0,00/0,00/0,00",
                     "MUU: M-3 2024-01-08  1200 0,00/0,00/0,00", "MUU saldo 0,00/0,00/0,00",
                     "OSTJA: A-0 2024-01-25  1200 0,00/80,00/-80,00", "OSTJA: A-1 2024-01-15 2024-01-31 1200 100,00/40,00/60,00",
                     "OSTJA: A-2 2024-01-12 2024-01-20 1200 0,00/0,00/0,00",
                     "OSTJA: A-3 2024-01-20 2024-02-01 1200 50,00/0,00/50,00",
                     "OSTJA: A-4 2024-01-06 2024-01-10 1200 30,00/30,00/0,00",
                     "OSTJA: A-5 2024-01-15 2024-01-15 1200 10,00/12,00/-2,00", "OSTJA saldo 190,00/162,00/28,00"}));
    // Due on 31.01: due on the day is in, due the day after is not; no due date is always due.
    EXPECT_EQ(
        listed(january(), ClientLedgerVariant::Due, QStringLiteral("2024-01-31")),
        QStringList({"OSTJA: A-0 2024-01-25  1200 0,00/80,00/-80,00", "OSTJA: A-1 2024-01-15 2024-01-31 1200 100,00/40,00/60,00",
                     "OSTJA: A-5 2024-01-15 2024-01-15 1200 10,00/12,00/-2,00", "OSTJA saldo 110,00/132,00/-22,00"}));
    // Without a due date only what has none.
    EXPECT_EQ(listed(january(), ClientLedgerVariant::Due),
              QStringList({"OSTJA: A-0 2024-01-25  1200 0,00/80,00/-80,00", "OSTJA saldo 0,00/80,00/-80,00"}));
}

// Checks the ledger against sums that plain SQL gives over the same rows, so the expected figures
// do not depend on the ledger's own way of matching payments to invoices.
TEST_F(ClientLedgerTest, TheFiguresAreTheSumsOfTheInvoicesAndPaymentRowsOfThePeriod)
{
    // Invoices and payments drawn at random (fixed seed) around January;
    // each payment comes from its invoice's client. Purchase invoices and
    // their payments, and payment rows settling nothing, are noise.
    QRandomGenerator rng(17);
    // The empty client is stored as NULL and reads back as an empty string, which makes invoices
    // without a client a group of their own.
    const QString clients[] = {QString(), QStringLiteral("OSTJA"), QStringLiteral("TARNIJA")};
    // Offsets run from 0 to 99 days, so dates fall between 1 December 2023 and 9 March 2024.
    // January is offsets 31 to 61, which leaves plenty of rows on both sides of the period.
    auto day = [&rng] { return SqlDateText(QDate(2023, 12, 1).addDays(rng.bounded(100))); };
    // The upper bound is exclusive, so amounts run from 0.01 to 499.99, with two decimals and no
    // zero.
    auto cents = [&rng] { return QString::number(double(rng.bounded(1, 50000)) / 100, 'f', 2); };
    struct Invoice {
        qint64 id;
        QString client;
        QString docNo;
    };
    QList<Invoice> sales;
    // Every fifth document is a purchase, which gives 12 purchases and 48 sales. Only the sales
    // are kept in the list that payments are drawn from.
    for (int i = 0; i < 60; ++i) {
        const bool sale = i % 5 != 0;
        const QString client = clients[rng.bounded(3)];
        const QString docNo = QStringLiteral("N%1").arg(i);
        // C++ does not fix the order in which these arguments are evaluated, so the same seed can
        // deal the draws out differently. The checks hold either way, because they compare with
        // what the database then contains.
        const qint64 id = invoice(sale ? QStringLiteral("A") : QStringLiteral("B"), docNo, day(), client, cents(), day(),
                                  rng.bounded(2) ? QStringLiteral("1200") : QStringLiteral("1210"));
        if (sale)
            sales.append({id, client, docNo});
    }
    for (int i = 0; i < 50; ++i) {
        const Invoice &paid = sales.at(rng.bounded(int(sales.size())));
        QList<PayRow> rows{{paid.id, paid.docNo, cents()}};
        // About a third of the payments get a second row without an invoice. Its sum must appear
        // nowhere in the ledger, and the SQL below leaves it out through the test of IDOCID.
        if (rng.bounded(3) == 0)
            rows.append({0, QStringLiteral("X"), cents()});
        payment(rng.bounded(2) ? QStringLiteral("H") : QStringLiteral("F"), day(), paid.client, rows);
        // A document of type G that names a sales invoice does not count in the sales ledger, so
        // these amounts too must stay out of the sums.
        if (rng.bounded(4) == 0)
            payment(QStringLiteral("G"), day(), paid.client, {{paid.id, paid.docNo, cents()}});
    }

    // Cents per client of the rows a statement selects (client, amount).
    auto centsByClient = [this](const QString &select) {
        QHash<QString, qint64> out;
        QSqlQuery q(companyDb());
        EXPECT_TRUE(q.exec(select)) << select.toStdString();
        // Each row is rounded to cents before it is added, the same order the ledger keeps. Adding
        // the doubles first could differ by a cent. A client stored as NULL is gathered under the
        // empty string.
        while (q.next())
            out[q.value(0).toString()] += CentsOf(q.value(1).toDouble());
        return out;
    };
    const QHash<QString, qint64> totals = centsByClient(QStringLiteral(
        "select CLIENTID, TOTALSUM from DOCHEADER where DOCTYPE = 'A' and TRDATE between '2024-01-01' and '2024-01-31'"));
    // States the rule for sales payments once more in SQL: types H and F, a row that names an
    // invoice, and the payment's own date within the period. The date of the invoice plays no
    // part.
    const QHash<QString, qint64> paidSums = centsByClient(
        QStringLiteral("select H.CLIENTID, R.SUM from DOCROW R join DOCHEADER H on H.ID = R.DOCID where H.DOCTYPE in ('H', "
                       "'F') and R.IDOCID is not null and H.TRDATE between '2024-01-01' and '2024-01-31'"));

    ClientLedger ledger(companyDb());
    ASSERT_TRUE(ledger.Load(january(), [] { return true; })) << ledger.error().toStdString();
    ClientLedgerFigures all, unpaid;
    // One load serves both variants, since Figures only chooses and sums what the load has read.
    ledger.Figures(ClientLedgerVariant::All, {}, all);
    ledger.Figures(ClientLedgerVariant::Unpaid, {}, unpaid);

    qint64 total = 0, paid = 0;
    QStringList listed;
    for (const ClientLedgerSection &s : std::as_const(all.sections)) {
        listed << s.client;
        qint64 lineTotal = 0, linePaid = 0;
        for (const ClientLedgerLine &l : s.lines) {
            lineTotal += l.totalCents();
            linePaid += l.paidCents;
        }
        // Two separate checks follow for each client: the balance equals the sum of its lines, and
        // it equals the sum from SQL. The first catches a total rounded differently from its
        // lines, the second a row lost or counted twice.
        EXPECT_EQ(s.totalCents, lineTotal) << s.client.toStdString();
        EXPECT_EQ(s.paidCents, linePaid) << s.client.toStdString();
        EXPECT_EQ(s.totalCents, totals.value(s.client)) << s.client.toStdString();
        EXPECT_EQ(s.paidCents, paidSums.value(s.client)) << s.client.toStdString();
        total += totals.value(s.client);
        paid += paidSums.value(s.client);
    }
    // Compares the clients in order as well as in number: the sections are sorted by client, with
    // the empty one first.
    EXPECT_EQ(listed, QStringList({QString(), QStringLiteral("OSTJA"), QStringLiteral("TARNIJA")}));
    EXPECT_EQ(all.totalCents, total);
    EXPECT_EQ(all.paidCents, paid);
    // Keeps the test from passing on nothing, should the draws leave January without a payment.
    EXPECT_GT(paid, 0);

    // The unpaid variant: the open lines of every invoice, summed alike.
    qsizetype open = 0, openListed = 0;
    // A bool is added as 0 or 1, so this counts the lines with something left, overpaid ones
    // included.
    for (const ClientLedgerSection &s : std::as_const(all.sections))
        for (const ClientLedgerLine &l : s.lines)
            open += l.unpaidCents() != 0;
    qint64 unpaidTotal = 0;
    for (const ClientLedgerSection &s : std::as_const(unpaid.sections)) {
        openListed += s.lines.size();
        unpaidTotal += s.totalCents;
        for (const ClientLedgerLine &l : s.lines)
            EXPECT_NE(l.unpaidCents(), 0) << l.docNo.toStdString();
    }
    // Equal counts, together with the check that no listed line has a rest of zero, show that the
    // variant neither drops an open line nor adds a settled one.
    EXPECT_EQ(openListed, open);
    EXPECT_GT(openListed, 0);
    EXPECT_EQ(unpaid.totalCents, unpaidTotal);
}

// Shows which document types count as payments in each ledger, and that the paid sum is built from
// rows alone.
TEST_F(ClientLedgerTest, WhatCountsAsAPayment)
{
    // PAYSUM of the invoice says paid; only payment rows count.
    const qint64 a = invoice("A", "A-1", "2024-01-10", "OSTJA", "100", {}, "1200", "100");
    const qint64 b = invoice("B", "B-1", "2024-01-10", "TARNIJA", "60", {}, "2100");
    payment("H", "2024-01-11", "OSTJA", {{a, "A-1", "10"}});
    // The row of 500 bears the number A-1 but has no invoice ID, so it is ignored. The paid sum is
    // 10 + 15 = 25, which leaves 75 and takes the date of the 12th.
    payment("F", "2024-01-12", "OSTJA", {{a, "A-1", "15"}, {0, "A-1", "500"}});
    payment("I", "2024-01-12", "OSTJA", {{a, "A-1", "7"}});              // a journal voucher
    payment("H", "2024-02-01", "OSTJA", {{a, "A-1", "20"}});             // after the end
    payment("G", "2024-01-13", "OSTJA", {{a, "A-1", "1000"}});           // a cash payment names a sales invoice
    // Type H is a receipt, so this row goes to the sales ledger even though the invoice is a
    // purchase. There is no sales invoice to join it to, hence the line there with a total of 0
    // and -1000 left.
    payment("H", "2024-01-13", "TARNIJA", {{b, "B-1", "1000", "2100"}}); // a cash receipt names a purchase invoice
    payment("E", "2024-01-14", "TARNIJA", {{b, "B-1", "20", "2100"}});
    // Types E and G are the payments of the purchase ledger: 20 + 25 = 45 of 60 leaves 15, dated
    // by the later one. The 1000 of type H stays out.
    payment("G", "2024-01-20", "TARNIJA", {{b, "B-1", "25", "2100"}});

    // Two receipts in the period summed, dated by the later one. A receipt
    // that names a purchase invoice counts in the sales ledger (under its
    // own client), a cash payment naming a sales invoice in the purchase ledger.
    EXPECT_EQ(listed(january(), ClientLedgerVariant::All),
              QStringList({"OSTJA: A-1 2024-01-12  1200 100,00/25,00/75,00", "OSTJA saldo 100,00/25,00/75,00",
                           "TARNIJA: B-1 2024-01-13  2100 0,00/1000,00/-1000,00", "TARNIJA saldo 0,00/1000,00/-1000,00"}));
    EXPECT_EQ(listed(january("B"), ClientLedgerVariant::All),
              QStringList({"OSTJA: A-1 2024-01-13  1200 0,00/1000,00/-1000,00", "OSTJA saldo 0,00/1000,00/-1000,00",
                           "TARNIJA: B-1 2024-01-20  2100 60,00/45,00/15,00", "TARNIJA saldo 60,00/45,00/15,00"}));
    // With only an end date, everything up to it.
    EXPECT_EQ(listed({"A", {}, QDate(2024, 2, 1), {}, {}}, ClientLedgerVariant::Unpaid),
              QStringList({"OSTJA: A-1 2024-02-01  1200 100,00/45,00/55,00", "OSTJA saldo 100,00/45,00/55,00",
                           "TARNIJA: B-1 2024-01-13  2100 0,00/1000,00/-1000,00", "TARNIJA saldo 0,00/1000,00/-1000,00"}));
}

// A payment joins its invoice's line only when client and account agree too. Otherwise it stands
// as a line of its own, with a total of 0 and the payment's own client, account and date.
TEST_F(ClientLedgerTest, ClientAndAccountFiltersTestThePaymentsOwnClientAndAccount)
{
    const qint64 a = invoice("A", "A-1", "2024-01-10", "OSTJA", "100");
    // Account 12000 begins with 1200, so a filter that matched by prefix would let this invoice
    // through.
    const qint64 b = invoice("A", "A-2", "2024-01-10", "OSTJA", "50", {}, "12000");
    payment("F", "2024-01-11", "TARNIJA", {{a, "A-1", "30"}}); // another client pays
    // The payment row is on account 1210 while its invoice is on 12000, so A-2 shows twice for the
    // same client: 50 open on one account and -5 on the other.
    payment("F", "2024-01-12", "OSTJA", {{b, "A-2", "5", "1210"}});

    EXPECT_EQ(listed(january(), ClientLedgerVariant::All),
              QStringList({"OSTJA: A-1 2024-01-10  1200 100,00/0,00/100,00", "OSTJA: A-2 2024-01-10  12000 50,00/0,00/50,00",
                           "OSTJA: A-2 2024-01-12  1210 0,00/5,00/-5,00", "OSTJA saldo 150,00/5,00/145,00",
                           "TARNIJA: A-1 2024-01-11  1200 0,00/30,00/-30,00", "TARNIJA saldo 0,00/30,00/-30,00"}));
    // Filtering by client leaves the OSTJA section as it was, 150 less 5. The 30 that TARNIJA paid
    // for A-1 drops out and does not lower that invoice's rest.
    ClientLedgerInputs ostja = january();
    ostja.client = QStringLiteral("OSTJA");
    EXPECT_EQ(listed(ostja, ClientLedgerVariant::Unpaid),
              QStringList({"OSTJA: A-1 2024-01-10  1200 100,00/0,00/100,00", "OSTJA: A-2 2024-01-10  12000 50,00/0,00/50,00",
                           "OSTJA: A-2 2024-01-12  1210 0,00/5,00/-5,00", "OSTJA saldo 150,00/5,00/145,00"}));
    // An account is exact: 1200 takes neither 12000 nor 1210.
    ClientLedgerInputs account = january();
    // The filter applies to invoices and payment rows alike. Both lines of A-2 go, which leaves
    // 100 for OSTJA and the lone payment of 30 under TARNIJA.
    account.account = QStringLiteral("1200");
    EXPECT_EQ(listed(account, ClientLedgerVariant::All),
              QStringList({"OSTJA: A-1 2024-01-10  1200 100,00/0,00/100,00", "OSTJA saldo 100,00/0,00/100,00",
                           "TARNIJA: A-1 2024-01-11  1200 0,00/30,00/-30,00", "TARNIJA saldo 0,00/30,00/-30,00"}));
}

// A variant of open lines reads only what it may list: SQL leaves out the
// invoices their payments of the period settle, with those payments. For
// every variant and inputs, read so in slices of any size and handed out in
// parts as the panel does, the body is that of the whole read, byte for byte.
TEST_F(ClientLedgerTest, EachVariantReadForItselfGivesTheTextOfTheWholeRead)
{
    // Writes a payment document with a single row, so each settlement has its own date and client.
    auto settle = [this](const char *type, const QString &date, const QString &client, qint64 id, const QString &no,
                         const QString &sum, const QString &account = QStringLiteral("1200")) {
        payment(QString::fromLatin1(type), date, client, {{id, no, sum, account}});
    };
    const qint64 whole = invoice("A", "A-1", "2024-01-03", "OSTJA", "100", "2024-01-10");
    settle("F", "2024-01-04", "OSTJA", whole, "A-1", "100");
    // Settled by two receipts together, 60 + 40, so the payments have to be summed before the
    // invoice can be left out.
    const qint64 twice = invoice("A", "A-2", "2024-01-03", "OSTJA", "100", "2024-01-20");
    settle("H", "2024-01-05", "OSTJA", twice, "A-2", "60");
    settle("F", "2024-01-06", "OSTJA", twice, "A-2", "40");
    const qint64 partly = invoice("A", "A-3", "2024-01-04", "OSTJA", "100", "2024-01-31");
    settle("F", "2024-01-09", "OSTJA", partly, "A-3", "40");
    // Paid 12 of 10. The rest of -2 is further from zero than half a cent, so the invoice counts
    // as open, not as settled.
    const qint64 over = invoice("A", "A-4", "2024-01-05", "OSTJA", "10", "2024-02-15");
    settle("F", "2024-01-10", "OSTJA", over, "A-4", "12");
    // Open in January, as its payment is of February, and settled when no end date is given. The
    // same invoice thus changes sides between the inputs tried below.
    const qint64 later = invoice("A", "A-5", "2024-01-06", "OSTJA", "50", "2024-01-25");
    settle("F", "2024-02-05", "OSTJA", later, "A-5", "50"); // after the end
    // Paid to less than half a cent, more than half a cent short, and to a
    // hundredth of a cent.
    const qint64 nearPaid = invoice("A", "A-6", "2024-01-07", "OSTJA", "10");
    // Leaves 0.0045, which is under half a cent, so the invoice is settled although the two
    // amounts are not equal.
    settle("H", "2024-01-08", "OSTJA", nearPaid, "A-6", "9.9955");
    const qint64 nearOpen = invoice("A", "A-7", "2024-01-07", "OSTJA", "10");
    // 9.995 has no exact double and is held slightly below, so it rounds to 9,99 and leaves 0,01.
    // The line stays open, right at the edge of the rule.
    settle("H", "2024-01-08", "OSTJA", nearOpen, "A-7", "9.995");
    const qint64 inside = invoice("A", "A-8", "2024-01-07", "OSTJA", "10");
    settle("H", "2024-01-08", "OSTJA", inside, "A-8", "9.9999");
    // Paid whole by another client, on another account; by two clients,
    // the last one the invoice's, and the other way round.
    const qint64 byOther = invoice("A", "A-9", "2024-01-08", "OSTJA", "70");
    // The payment stands under MUU with -70 and the invoice stays open under OSTJA with 70.
    // Neither may be left out, though the invoice is paid in full.
    settle("F", "2024-01-09", "MUU", byOther, "A-9", "70");
    const qint64 otherAccount = invoice("A", "A-10", "2024-01-08", "OSTJA", "80");
    // The same split by account: 80 open on 1200 and -80 on 1210, both under OSTJA.
    settle("F", "2024-01-09", "OSTJA", otherAccount, "A-10", "80", QStringLiteral("1210"));
    // The payments of one invoice go together under the client of the latest one. Here that is
    // OSTJA, so both halves meet the invoice, 45 + 45 = 90, and no open line is left.
    const qint64 lastOwn = invoice("A", "A-11", "2024-01-08", "OSTJA", "90");
    settle("F", "2024-01-09", "MUU", lastOwn, "A-11", "45");
    settle("F", "2024-01-11", "OSTJA", lastOwn, "A-11", "45");
    // With the order of the clients turned round, the whole 90 goes under MUU, dated the 11th, and
    // the invoice stays open with 90 under OSTJA.
    const qint64 lastOther = invoice("A", "A-12", "2024-01-08", "OSTJA", "90");
    settle("F", "2024-01-09", "OSTJA", lastOther, "A-12", "45");
    settle("F", "2024-01-11", "MUU", lastOther, "A-12", "45");
    // No client on the invoice nor on its payment; an invoice of less than
    // half a cent, unpaid; one paid by a cash payment, which is no receipt.
    const qint64 noClient = invoice("A", "A-13", "2024-01-09", {}, "30");
    // Client NULL on both sides has to count as the same client, or this settled invoice would
    // come back as two open lines. A plain comparison of NULL with NULL is not true in SQL.
    settle("H", "2024-01-10", {}, noClient, "A-13", "30");
    invoice("A", "A-14", "2024-01-09", "MUU", "0.004");
    const qint64 byPayment = invoice("A", "A-15", "2024-01-09", "MUU", "20");
    // Type G does not count for sales, so A-15 stays open with 20. The same row shows up in the
    // purchase ledger.
    settle("G", "2024-01-10", "MUU", byPayment, "A-15", "20");
    // Before the period, paid in it; payments naming no invoice, or one the
    // books do not hold.
    const qint64 older = invoice("A", "A-0", "2023-12-20", "OSTJA", "80", "2023-12-31");
    // A-0 is inserted after A-12, so its line stands after that of A-12 in the expected list
    // although its date is older.
    settle("H", "2024-01-12", "OSTJA", older, "A-0", "80");
    // The row without an invoice vanishes, while the one naming the unknown ID 999999 is kept as a
    // line of -25 under the number written on the row.
    payment("F", "2024-01-13", "OSTJA", {{0, "A-1", "500"}, {999999, "A-99", "25"}});
    // Purchases: paid whole, in part.
    const qint64 bought = invoice("B", "B-1", "2024-01-10", "TARNIJA", "60", "2024-01-20", "2100");
    // Settled by its own client on its own account, so a purchase read for open lines leaves B-1
    // out. A read of all lines still brings it.
    settle("E", "2024-01-11", "TARNIJA", bought, "B-1", "60", QStringLiteral("2100"));
    const qint64 owed = invoice("B", "B-2", "2024-01-10", "TARNIJA", "60", "2024-01-20", "2100");
    settle("G", "2024-01-12", "TARNIJA", owed, "B-2", "25", QStringLiteral("2100"));

    // What the panel shows of January, its lines and balances.
    EXPECT_EQ(listed(january(), ClientLedgerVariant::Unpaid),
              QStringList({"MUU: A-9 2024-01-09  1200 0,00/70,00/-70,00", "MUU: A-12 2024-01-11  1200 0,00/90,00/-90,00",
                           "MUU: A-15 2024-01-09  1200 20,00/0,00/20,00", "MUU saldo 20,00/160,00/-140,00",
                           "OSTJA: A-3 2024-01-09 2024-01-31 1200 100,00/40,00/60,00",
                           "OSTJA: A-4 2024-01-10 2024-02-15 1200 10,00/12,00/-2,00",
                           "OSTJA: A-5 2024-01-06 2024-01-25 1200 50,00/0,00/50,00",
                           "OSTJA: A-7 2024-01-08  1200 10,00/9,99/0,01", "OSTJA: A-9 2024-01-08  1200 70,00/0,00/70,00",
                           "OSTJA: A-10 2024-01-08  1200 80,00/0,00/80,00", "OSTJA: A-10 2024-01-09  1210 0,00/80,00/-80,00",
                           "OSTJA: A-12 2024-01-08  1200 90,00/0,00/90,00", "OSTJA: A-0 2024-01-12  1200 0,00/80,00/-80,00",
                           "OSTJA: A-99 2024-01-13  1200 0,00/25,00/-25,00", "OSTJA saldo 410,00/246,99/163,01"}));
    // What the read for the open lines leaves out in SQL: the invoices
    // settled by their own client on their own account, with their
    // payments, by the one rule of settlement (the one paid to less than
    // half a cent among them); not the one another client paid a part of.
    auto read = [this](const ClientLedgerInputs &in, ClientLedgerVariant variant) {
        // Loads for the given variant but lists with All, so Figures drops nothing and the numbers
        // returned are what the read itself let in.
        ClientLedger ledger(companyDb());
        EXPECT_TRUE(ledger.Load(
            in, [] { return true; }, {}, variant))
            << ledger.error().toStdString();
        ClientLedgerFigures figures;
        ledger.Figures(ClientLedgerVariant::All, {}, figures);
        QStringList numbers;
        for (const ClientLedgerSection &s : std::as_const(figures.sections))
            for (const ClientLedgerLine &l : s.lines)
                numbers << l.docNo;
        return numbers;
    };
    // A-11 and A-14 are read although neither is open: the first had another client pay a part,
    // the second is 0.004 with no payment. The read may bring too much, and the listing removes
    // it. It must not bring too little.
    EXPECT_EQ(read(january(), ClientLedgerVariant::Unpaid),
              QStringList({"A-9", "A-12", "A-14", "A-15", "A-3", "A-4", "A-5", "A-7", "A-9", "A-10", "A-10", "A-11", "A-12",
                           "A-0", "A-99"}));
    // The due date has no part in the read. It is applied when the lines are listed, so one read
    // serves any due date.
    EXPECT_EQ(read(january(), ClientLedgerVariant::Due), read(january(), ClientLedgerVariant::Unpaid));
    // The purchases: the cash payment naming a sales invoice is a payment there.
    EXPECT_EQ(read(january(QStringLiteral("B")), ClientLedgerVariant::Unpaid), QStringList({"A-15", "B-2"}));
    EXPECT_EQ(read(january(QStringLiteral("B")), ClientLedgerVariant::All), QStringList({"A-15", "B-1", "B-2"}));

    // These inputs set the client, the account and the dates apart from each other, so an error in
    // one filter shows under its own trace.
    ClientLedgerInputs ostja = january(), account = january(), upTo = january(), purchases = january(QStringLiteral("B"));
    ostja.client = QStringLiteral("OSTJA");
    account.account = QStringLiteral("1200");
    upTo.from = {};
    const ClientLedgerInputs anyDate{QStringLiteral("A"), {}, {}, {}, {}};
    // Each input is taken by value, so the names can be filled in on the copy. Body and AppendRows
    // need them to print a client's name.
    for (ClientLedgerInputs in : {january(), ostja, account, upTo, anyDate, purchases}) {
        in.names = lookupLedgerNames();
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(in.mode, SqlDateText(in.from), SqlDateText(in.to), in.client, in.account)
                         .toStdString());
        // The measure for this input: one whole read, listed afterwards by each variant. The reads
        // made for one variant alone have to give the same text.
        ClientLedger all(companyDb());
        ASSERT_TRUE(all.Load(in, [] { return true; })) << all.error().toStdString();
        // The first pair is written out in full to give the list its element type. The last entry
        // asks for a due list without a date, which holds only lines that have no due date.
        for (const auto &[variant, due] : {std::pair{ClientLedgerVariant::Unpaid, QString()},
                                           {ClientLedgerVariant::All, QString()},
                                           {ClientLedgerVariant::Due, QStringLiteral("2024-01-20")},
                                           {ClientLedgerVariant::Due, QString()}}) {
            SCOPED_TRACE(QStringLiteral("variant %1, due %2").arg(int(variant)).arg(due).toStdString());
            ClientLedgerFigures figures;
            all.Figures(variant, due, figures);
            const QString body = ClientLedger::Body(figures, in.names);
            // Slices this small put their borders between the payments of one invoice and between
            // the lines of one client, where a row is most easily lost or repeated. The last size
            // is the ledger's own constant.
            for (const qint64 slice : {qint64(1), qint64(2), qint64(3), qint64(5), kLedgerSliceRows}) {
                SCOPED_TRACE(slice);
                ClientLedger own(companyDb(), slice);
                int steps = 0;
                // The callback counts its calls and lets the load go on, as the count is above 0
                // from the first call.
                ASSERT_TRUE(own.Load(
                    in, [&steps] { return ++steps > 0; }, {}, variant))
                    << own.error().toStdString();
                // The number of polls does not depend on the slice size or the variant, so a
                // progress display can rely on a fixed total.
                EXPECT_EQ(steps, 3);
                // List sets the variant and due date for the parts that follow, so it has to come
                // after the load and before the first Next.
                own.List(variant, due);
                QString inParts;
                // One list is reused for each part. A client can be split between parts, so
                // AppendRows has to go on with a section that is already begun without printing
                // its heading again.
                for (QList<ClientLedgerSection> sections; !own.atEnd();) {
                    own.Next(sections, 2);
                    ClientLedger::AppendRows(sections, in.names, inParts);
                }
                // What closes the last table and adds the grand total comes from BodyEnd, once no
                // part is left.
                inParts += own.BodyEnd();
                EXPECT_EQ(inParts, body);

                // Read as it is handed out, slice by slice.
                ClientLedger streamed(companyDb(), slice);
                // Begin replaces Load here: the rows are read while the parts are handed out. Next
                // can therefore fail, and its result is checked, unlike in the loop above.
                ASSERT_TRUE(streamed.Begin(in, variant)) << streamed.error().toStdString();
                streamed.List(variant, due);
                QString asRead;
                for (QList<ClientLedgerSection> sections; !streamed.atEnd();) {
                    ASSERT_TRUE(streamed.Next(sections, 2)) << streamed.error().toStdString();
                    ClientLedger::AppendRows(sections, in.names, asRead);
                }
                asRead += streamed.BodyEnd();
                EXPECT_EQ(asRead, body);
            }
        }
    }

    // Of one moment too: a receipt that settles an open invoice, saved
    // between the read of the invoices and that of the payments, fails it.
    int steps = 0;
    // Slices of one row, so that the read is still under way when the callback changes the books.
    ClientLedger ledger(companyDb(), 1);
    EXPECT_FALSE(ledger.Load(
        january(),
        [&] {
            // Saves the missing 60 of A-3 at the first poll, which makes the invoice settled: 40 +
            // 60 = 100. The callback still returns true, so the failure comes from the changed
            // books and not from a cancel.
            if (++steps == 1)
                settle("F", "2024-01-20", "OSTJA", partly, "A-3", "60");
            return true;
        },
        {}, ClientLedgerVariant::Unpaid));
    // The load stops before a second poll. Had it gone on, invoices from before the change would
    // be joined with payments from after it.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(ledger.error(), booksChangedText());
}

// The open lines of the clients after the first few are read by their
// payments: a group left open brings its invoice's line, and the invoices
// no payment names are read for themselves. Over books from elsewhere,
// where the first clients' invoices are all settled and the rest's are paid
// across the first clients and the rest, read in slices of any size and
// handed out in parts of any size, the text of the open lines is that of
// the whole read of every line, byte for byte.
TEST_F(ClientLedgerTest, TheOpenLinesOfBooksFromElsewhereAreThoseOfTheWholeReadInAnySlices)
{
    auto settle = [this](const char *type, const QString &date, const QString &client, qint64 id, const QString &sum,
                         const QString &account = QStringLiteral("1200")) {
        // The rows bear the number N whatever the invoice. The test compares two reads with each
        // other, so the number only has to come out the same in both.
        payment(QString::fromLatin1(type), date, client, {{id, QStringLiteral("N"), sum, account}});
    };
    // The first clients: every invoice settled by its own client.
    for (const char *client : {"A01", "A02", "A03"}) {
        // Each of the three clients gets a settled sale of 100 and a settled purchase of 40, so
        // both ledgers begin with clients whose own invoices give no open line.
        const qint64 paid = invoice("A", QStringLiteral("%1-1").arg(QLatin1String(client)), "2024-01-03", client, "100");
        settle("F", "2024-01-04", client, paid, "100");
        const qint64 bought = invoice("B", QStringLiteral("%1-2").arg(QLatin1String(client)), "2024-01-03", client, "40", {},
                                      QStringLiteral("2100"));
        settle("E", "2024-01-04", client, bought, "40", QStringLiteral("2100"));
    }
    // A first client's invoice paid in part by a later client, and a later
    // client's paid in part by a first one.
    const qint64 early = invoice("A", "A01-3", "2024-01-05", "A01", "80", "2024-01-15");
    // Gives a line to the last client, Z9, from an invoice of the first, A01. The reverse follows:
    // A02 pays 20 for K1, so A02 has an open line though its own invoices are settled.
    settle("H", "2024-01-06", "Z9", early, "30");
    const qint64 late = invoice("A", "K1-1", "2024-01-05", "K1", "90", "2024-01-25");
    settle("H", "2024-01-06", "A02", late, "20");
    // Three decimals settled by the rule and left a cent short; a payment
    // row naming no invoice; a credit note, settled and open; an invoice
    // paid from both sides; a total that is no number; huge sums.
    const qint64 threeDecimals = invoice("A", "K2-1", "2024-01-07", "K2", "10.006");
    // The two payments make 10.003 of 10.006. The rest of 0.003 is below half a cent, so the
    // invoice is settled.
    settle("F", "2024-01-08", "K2", threeDecimals, "5.003");
    settle("F", "2024-01-09", "K2", threeDecimals, "5.0");
    const qint64 short3 = invoice("A", "K2-2", "2024-01-07", "K2", "10.014", "2024-01-10");
    // 10.014 less 10.004 leaves 0.010, a whole cent, so the invoice stays open.
    settle("F", "2024-01-08", "K2", short3, "10.004");
    payment("F", "2024-01-10", "K3", {{0, "K3-0", "12.5"}});
    const qint64 credit = invoice("A", "K3-1", "2024-01-10", "K3", "-25");
    // A credit note is settled by a negative payment: -25 less -25 is 0. The next one, -7.5
    // without a payment, stays open with a negative rest.
    settle("H", "2024-01-11", "K3", credit, "-25");
    invoice("A", "K3-2", "2024-01-10", "K3", "-7.5", "2024-01-12");
    const qint64 bothSides = invoice("A", "K4-1", "2024-01-11", "K4", "60", "2024-01-31", QStringLiteral("1200"));
    settle("F", "2024-01-12", "K4", bothSides, "30");
    // The G row does not count for sales, so 30 of the 60 is still open there. The purchase ledger
    // sees the same row as a payment without an invoice of its own.
    settle("G", "2024-01-13", "K4", bothSides, "30");
    // The total goes into the SQL as it stands, so this stores an empty string in TOTALSUM. The
    // sliced read has to treat it just as the whole read does.
    const qint64 noNumber = invoice("A", "K5-1", "2024-01-12", "K5", "''");
    settle("F", "2024-01-13", "K5", noNumber, "0");
    // The amount itself is exact in a double, but its cents, 180000000000000025, are above 2^53
    // and are not. They still fit a 64-bit integer.
    const qint64 hugePaid = invoice("A", "K6-1", "2024-01-13", "K6", "1800000000000000.25");
    settle("F", "2024-01-14", "K6", hugePaid, "1800000000000000.25");
    const qint64 hugeOpen = invoice("A", "K6-2", "2024-01-13", "K6", "900000000000000.5", "2024-01-20");
    settle("F", "2024-01-14", "K6", hugeOpen, "100000000000000");
    invoice("A", "K7-1", "2024-01-14", "K7", "33.335", "2024-01-18");
    invoice("B", "K7-2", "2024-01-14", "K7", "12.345", "2024-01-18", QStringLiteral("2100"));
    // The invoice to settle is found as the highest ID of type B, which is K7-2 from the line
    // above. Another purchase inserted in between would take its place. 12.34 of 12.345 is again
    // half a cent short, the edge of the rule.
    settle("G", "2024-01-15", "K7", value(QStringLiteral("select max(ID) from DOCHEADER where DOCTYPE = 'B'")).toLongLong(),
           "12.34", QStringLiteral("2100"));
    // Z9 comes last in client order. Its ID is also used further down for the receipt saved in the
    // middle of a read.
    const qint64 lastPaid = invoice("A", "Z9-1", "2024-01-15", "Z9", "15");
    settle("F", "2024-01-16", "Z9", lastPaid, "15");

    const ClientLedgerInputs anyDate{QStringLiteral("A"), {}, {}, {}, {}};
    const ClientLedgerInputs purchases{QStringLiteral("B"), {}, {}, {}, {}};
    for (ClientLedgerInputs in : {january(), anyDate, purchases}) {
        in.names = lookupLedgerNames();
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(in.mode, SqlDateText(in.from)).toStdString());
        // The whole read of every line, listed by each variant.
        ClientLedger all(companyDb());
        ASSERT_TRUE(all.Load(in, [] { return true; })) << all.error().toStdString();
        for (const auto &[variant, due] : {std::pair{ClientLedgerVariant::Unpaid, QString()},
                                           {ClientLedgerVariant::Due, QStringLiteral("2024-01-15")},
                                           {ClientLedgerVariant::Due, QString()}}) {
            ClientLedgerFigures figures;
            all.Figures(variant, due, figures);
            const QString body = ClientLedger::Body(figures, in.names);
            // Two empty texts would compare as equal, so each case must have something to list.
            ASSERT_FALSE(figures.sections.isEmpty());
            // Seven slice sizes with three part sizes make 21 reads for each variant and input. A
            // slice counts what is read at once and a part what is handed out at once, and their
            // borders need not fall together.
            for (const qint64 slice : {qint64(1), qint64(2), qint64(3), qint64(4), qint64(6), qint64(9), kLedgerSliceRows}) {
                for (const qsizetype part : {qsizetype(1), qsizetype(3), kLedgerPartRows}) {
                    SCOPED_TRACE(QStringLiteral("variant %1, due %2, slice %3, part %4")
                                     .arg(int(variant))
                                     .arg(due)
                                     .arg(slice)
                                     .arg(part)
                                     .toStdString());
                    ClientLedger streamed(companyDb(), slice);
                    ASSERT_TRUE(streamed.Begin(in, variant)) << streamed.error().toStdString();
                    streamed.List(variant, due);
                    QString asRead;
                    // Once the first clients are read, they stay read.
                    bool firstRead = false;
                    for (QList<ClientLedgerSection> sections; !streamed.atEnd();) {
                        ASSERT_TRUE(streamed.Next(sections, part)) << streamed.error().toStdString();
                        ClientLedger::AppendRows(sections, in.names, asRead);
                        // True once and then false again is what this rules out: if the flag was
                        // set after the previous part, it must still be set after this one.
                        EXPECT_TRUE(streamed.firstClientsRead() || !firstRead);
                        firstRead = streamed.firstClientsRead();
                    }
                    // The flag must also be set when the end is reached, so a ledger that finishes
                    // early cannot leave it unset.
                    EXPECT_TRUE(streamed.firstClientsRead());
                    asRead += streamed.BodyEnd();
                    EXPECT_EQ(asRead, body);
                }
            }
        }
    }

    // Of one moment: a receipt saved while the rest is read fails the read.
    for (const ClientLedgerVariant variant : {ClientLedgerVariant::Unpaid, ClientLedgerVariant::Due}) {
        SCOPED_TRACE(int(variant));
        ClientLedger streamed(companyDb(), 1);
        // Begin starts from the books as they are now, so the receipt saved during the first
        // variant does not disturb the second.
        ASSERT_TRUE(streamed.Begin(anyDate, variant));
        streamed.List(variant, QStringLiteral("2024-01-15"));
        QList<ClientLedgerSection> sections;
        // Twelve parts of one row take the reading well on its way. The check after the loop makes
        // sure some rows are still to come, or the change below could not be noticed.
        for (int part = 0; part < 12; ++part)
            ASSERT_TRUE(streamed.Next(sections, 1)) << streamed.error().toStdString();
        ASSERT_FALSE(streamed.atEnd());
        // The receipt comes from K9, a client the books did not have when the first variant began,
        // and names an invoice that was already settled.
        payment("F", "2024-01-20", "K9", {{lastPaid, "Z9-1", "1"}});
        bool failed = false;
        // Which call notices the change is left open. It is enough that one of them fails before
        // the end, so the text is not finished with rows from two states of the books.
        while (!failed && !streamed.atEnd())
            failed = !streamed.Next(sections, 1);
        EXPECT_TRUE(failed);
        EXPECT_EQ(streamed.error(), booksChangedText());
    }
}

// Tests the text-building functions alone: Header and Body get their values by hand, with no load.
// The result is checked as markup first and then as parsed plain text.
TEST_F(ClientLedgerTest, TitlesVariantLinesAndTotals)
{
    ClientLedgerInputs in = january(QStringLiteral("B"));
    in.client = QStringLiteral("TARNIJA");
    in.names = lookupLedgerNames();
    // The period text arrives ready-made and goes in unchanged, its line end included. The
    // client's name comes from the lookup in the inputs.
    const QString due = ClientLedger::Header(in, ClientLedgerVariant::Due, QStringLiteral("Periood: 01.01.2024 kuni 31.01.2024&"),
                                             QDate(2024, 1, 31));
    EXPECT_TRUE(due.contains(QStringLiteral("[* Ostuarved ]")));
    EXPECT_TRUE(due.contains(QStringLiteral("Arved tasumistähtajal&Periood: 01.01.2024 kuni 31.01.2024&Tasumistähtaeg: "
                                            "2024-01-31&Klient: TARNIJA Tarnija OÜ &")))
        << due.toStdString();
    EXPECT_TRUE(due.contains(QStringLiteral("Dok.nr:: Kuupäev:: Tähtaeg:: Konto:: [> Summa]:: [> Tasutud]:: [> Jääk]")));
    // A due date is passed here on purpose: the header must leave it out when the variant does not
    // use it.
    const QString unpaid = ClientLedger::Header({"A", {}, {}, {}, {}}, ClientLedgerVariant::Unpaid, {}, QDate(2024, 1, 31));
    EXPECT_TRUE(unpaid.contains(QStringLiteral("[* Müügiarved ]")));
    EXPECT_TRUE(unpaid.contains(QStringLiteral("[2 Tasumata arved&]")));
    EXPECT_FALSE(unpaid.contains(QStringLiteral("Tasumistähtaeg")));
    EXPECT_TRUE(
        ClientLedger::Header({"A", {}, {}, {}, {}}, ClientLedgerVariant::All, {}, {}).contains(QStringLiteral("Kõik arved&")));

    // With no sections there is no grand total either, so the body is empty and not a table of
    // zeros.
    EXPECT_TRUE(ClientLedger::Body({}, lookupLedgerNames()).isEmpty());
    // What is left: 60,00 of the first invoice, nothing of one of 0,004.
    ClientLedgerSection s{
        QStringLiteral("OSTJA"), {{"A[1]", "2024-01-10", "", "1200", 100, 4000}}, 10000, 4000, true, true, 6000};
    // The units differ within a line: the total is an amount (100 or 0.004), while the paid sum is
    // in cents (4000). Section and overall totals are in cents too, so 10000 less 4000 leaves
    // 6000. X&Y has no name in the lookup, so its code is printed in place of one.
    const QString body = ClientLedger::Body(
        {{s, {QStringLiteral("X&Y"), {{"B", "2024-01-11", "2024-01-12", "1200", 0.004, 0}}, 0, 0}}, 10000, 4000, 6000},
        lookupLedgerNames());
    // The backtick keeps brackets and dots from being read as markup. The date is turned from
    // 2024-01-10 into 10.01.2024, and the missing due date leaves its cell empty.
    EXPECT_TRUE(body.startsWith(QStringLiteral("[2* Ostja AS]&[1 {{1:1:1:1:1:1:1~; A`[1`]:: 10`.01`.2024:: :: 1200:: [> "
                                               "100,00]:: [> 40,00]:: [> 60,00]::-3 [* Ostja AS saldo :: :: :: :: [> 100,00]:: "
                                               "[> 40,00]:: [> 60,00]]}}]&&")))
        << body.toStdString();
    // A bare & ends a line in this markup, so the one in the client's code has to be escaped or
    // the heading would break in two.
    EXPECT_TRUE(body.contains(QStringLiteral("[2* X`&Y]&")));
    // The rich text reads back as the tables meant: a line, the balance over the first four columns (the
    // covered cells drop out), "Kokku".
    const qtf::Document doc = qtf::parse(body);
    EXPECT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    const QString plain = qtf::plainText(doc);
    // After parsing, the escapes are gone and the cells stand between tabs; the two tabs in a row
    // are the empty due date.
    EXPECT_TRUE(plain.contains(QStringLiteral("A[1]\t10.01.2024\t\t1200\t100,00\t40,00\t60,00\n")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Ostja AS saldo \t100,00\t40,00\t60,00\n"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("X&Y saldo \t0,00\t0,00\t0,00\n"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Kokku \t100,00\t40,00\t60,00\n"))) << plain.toStdString();
    const qtf::Document head = qtf::parse(due);
    EXPECT_TRUE(head.error.isEmpty()) << head.error.toStdString();
    EXPECT_TRUE(qtf::plainText(head).contains(QStringLiteral("Dok.nr\tKuupäev\tTähtaeg\tKonto\tSumma\tTasutud\tJääk\n")))
        << qtf::plainText(head).toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("{{1:1:1:1:1:1:1~;-3 [2* Kokku :: :: :: :: [> 100,00]:: [> 40,00]:: [> 60,00]]}}")));
}

// ---- the panel -------------------------------------------------------------------

TEST_F(ClientLedgerTest, SaleAndPurchaseOfTheSmallCompanyStandOpen)
{
    // These documents go through finish and the store's save, not through the fixture's inserts,
    // so the ledger is tried on headers as the program writes them. save needs the totals that
    // finish works out.
    TradeDocument buy = newDoc(QStringLiteral("B"), QStringLiteral("TARNIJA"), QStringLiteral("2100"), QStringLiteral("O-1"));
    buy.rows.push_back(itemRow(buy.docType, QStringLiteral("KAUP"), 10, 6.0));
    finish(buy);
    QString error;
    ASSERT_TRUE(store->save(buy, &error)) << error.toStdString();
    TradeDocument sale = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"), QStringLiteral("M-1"));
    sale.rows.push_back(itemRow(sale.docType, QStringLiteral("KAUP"), 4));
    sale.rows.push_back(itemRow(sale.docType, QStringLiteral("TEENUS"), 1));
    finish(sale);
    ASSERT_TRUE(store->save(sale, &error)) << error.toStdString();
    // The totals are read back from the database, so the test does not repeat how prices and taxes
    // make them up.
    const QString saleTotal = AmountText(value(QStringLiteral("select TOTALSUM from DOCHEADER where DOCTYPE = 'A'")));
    const QString buyTotal = AmountText(value(QStringLiteral("select TOTALSUM from DOCHEADER where DOCTYPE = 'B'")));

    struct Case {
        const char *mode, *title, *name, *docNo;
        QString total;
    };
    for (const Case &c : {Case{"A", "[* Müügiarved ]", "Ostja AS", "M-1", saleTotal},
                          Case{"B", "[* Ostuarved ]", "Tarnija OÜ", "O-1", buyTotal}}) {
        ClientLedgerReport p{QString::fromUtf8(c.mode)};
        // A new panel starts on the first variant, which the header below shows to be the unpaid
        // invoices.
        ASSERT_EQ(p.gridCtrl.GetCursor(), 0);
        Shown shown;
        // Has to be set before the key press, as the report is shown and closed within that call.
        closeReportWhenShown(&p, shown);
        // Ctrl+Enter in an input field must start the report just as the panel's own run does.
        QTest::keyClick(&p.clientEdit, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.header.contains(QString::fromUtf8(c.title)));
        EXPECT_TRUE(shown.header.contains(QStringLiteral("Tasumata arved&")));
        EXPECT_EQ(shown.body.count(QStringLiteral("[2* ")), 2) << shown.body.toStdString(); // the client and "Kokku"
        EXPECT_TRUE(shown.body.startsWith(QStringLiteral("[2* %1]&").arg(qtfEscape(QString::fromUtf8(c.name)))));
        // Looks for the number in its escaped form: M-1 is printed as M`-1, because a hyphen too
        // is markup here.
        EXPECT_TRUE(shown.body.contains(QStringLiteral(" %1`-1:: 01`.03`.2015:: ").arg(QString::fromUtf8(c.docNo).left(1))))
            << shown.body.toStdString();
        EXPECT_TRUE(shown.body.contains(QStringLiteral("[> %1]:: [> 0,00]:: [> %1]::").arg(c.total)));
        EXPECT_TRUE(shown.body.contains(QStringLiteral("Kokku :: :: :: :: [> %1]:: [> 0,00]:: [> %1]]").arg(c.total)));
        // The inputs are locked during a run, so this checks that they were released once the
        // report was closed.
        EXPECT_TRUE(p.clientEdit.IsEditable());
        EXPECT_TRUE(p.gridCtrl.isEnabled());
        EXPECT_FALSE(p.dueDateEdit.isReadOnly());
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// Runs both ledgers with different inputs, lets those panels go and opens new ones, which must
// find what was stored for their own mode.
TEST_F(ClientLedgerTest, EachLedgerRestoresItsOwnInputs)
{
    {
        ClientLedgerReport sales(QStringLiteral("A"));
        sales.dateFromEdit.SetData(QDate(2015, 1, 1));
        sales.dateToEdit.SetData(QDate(2015, 12, 31));
        sales.clientEdit.SetData(QStringLiteral("OSTJA"));
        sales.dueDateEdit.SetData(QDate(2015, 6, 30));
        sales.accountEdit.SetData(QStringLiteral("1200"));
        sales.gridCtrl.SetCursor(2);
        Shown shown;
        closeReportWhenShown(&sales, shown);
        // The run stores the inputs. Setting the fields alone would leave nothing for the later
        // panels to restore.
        sales.frame().Run();
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.header.contains(QStringLiteral("Arved tasumistähtajal&Periood: 01.01.2015 kuni 31.12.2015&"
                                                         "Tasumistähtaeg: 2015-06-30&Klient: OSTJA Ostja AS &Konto: 1200 ")))
            << shown.header.toStdString();
        EXPECT_TRUE(shown.body.isEmpty()); // nothing listed: no section, no "Kokku"

        // Created while the sales panel still exists and run after it, so inputs stored in one
        // shared place would be overwritten here and show up in the checks below.
        ClientLedgerReport purchases(QStringLiteral("B"));
        purchases.dateToEdit.SetData(QDate(2016, 1, 31));
        purchases.gridCtrl.SetCursor(1);
        Shown shownB;
        closeReportWhenShown(&purchases, shownB);
        purchases.frame().Run();
        ASSERT_EQ(shownB.windows, 1);
    }
    ClientLedgerReport sales(QStringLiteral("A"));
    EXPECT_EQ(sales.dateFromEdit.GetData().toDate(), QDate(2015, 1, 1));
    EXPECT_EQ(sales.dateToEdit.GetData().toDate(), QDate(2015, 12, 31));
    EXPECT_EQ(sales.clientEdit.GetData().toString(), QStringLiteral("OSTJA"));
    EXPECT_EQ(sales.dueDateEdit.GetData().toDate(), QDate(2015, 6, 30));
    EXPECT_EQ(sales.accountEdit.GetData().toString(), QStringLiteral("1200"));
    EXPECT_EQ(sales.gridCtrl.GetCursor(), 2);
    // The report type follows the cursor of the grid: row 2 is the due list, and clearing takes
    // both back to 0.
    EXPECT_EQ(sales.reportType(), 2);
    ClientLedgerReport purchases(QStringLiteral("B"));
    EXPECT_TRUE(purchases.dateFromEdit.GetText().isEmpty());
    EXPECT_EQ(purchases.dateToEdit.GetData().toDate(), QDate(2016, 1, 31));
    EXPECT_TRUE(purchases.clientEdit.GetText().isEmpty());
    EXPECT_EQ(purchases.gridCtrl.GetCursor(), 1);

    // "&Puhasta" empties the inputs and goes back to the first variant.
    QTest::mouseClick(&sales.clearBtn, Qt::LeftButton);
    EXPECT_TRUE(sales.dateFromEdit.GetText().isEmpty());
    EXPECT_TRUE(sales.clientEdit.GetText().isEmpty());
    EXPECT_TRUE(sales.dueDateEdit.GetText().isEmpty());
    EXPECT_TRUE(sales.accountEdit.GetText().isEmpty());
    EXPECT_EQ(sales.gridCtrl.GetCursor(), 0);
    EXPECT_EQ(sales.reportType(), 0);
}

TEST_F(ClientLedgerTest, WithoutAVariantNothingIsShownAndTheFirstIsKept)
{
    {
        ClientLedgerReport p(QStringLiteral("A"));
        p.gridCtrl.SetCursor(2);
        // The cursor is first set to another row and then removed, so the 0 found later is not
        // just a row left untouched.
        p.gridCtrl.KillCursor();
        Shown shown;
        closeReportWhenShown(&p, shown);
        p.frame().Run();
        EXPECT_EQ(shown.windows, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Reportit pole valitud")});
        EXPECT_TRUE(p.gridCtrl.isEnabled());
    }
    ClientLedgerReport again(QStringLiteral("A"));
    // The run without a variant did not show a report, yet it leaves a valid choice behind: a new
    // panel stands on the first row and can run at once.
    EXPECT_EQ(again.gridCtrl.GetCursor(), 0);
}

TEST_F(ClientLedgerTest, ACancelAtAnyStepShowsNothingAndTheNextRunGivesTheSameFigures)
{
    const qint64 a = invoice("A", "A-1", "2024-01-10", "OSTJA", "100", "2024-01-31");
    invoice("A", "A-2", "2024-01-12", "TARNIJA", "0.004");
    payment("F", "2024-01-15", "OSTJA", {{a, "A-1", "40"}});
    ClientLedgerReport p(QStringLiteral("A"));
    p.gridCtrl.SetCursor(1);
    Shown shown;
    closeReportWhenShown(&p, shown);
    p.frame().Run();
    ASSERT_EQ(shown.windows, 1);
    // Copies are kept because shown is reset in the loop; each later report has to match this
    // first one exactly.
    const QString header = shown.header, body = shown.body;
    EXPECT_TRUE(
        body.contains(QStringLiteral(" A`-1:: 15`.01`.2024:: 31`.01`.2024:: 1200:: [> 100,00]:: [> 40,00]:: [> 60,00]::")))
        << body.toStdString();
    // Tries the cancel at each of the 6 positions of the run, so no step can let a cancelled
    // report through.
    for (int cancelAt = 1; cancelAt <= 6; ++cancelAt) {
        // The hook returns true to cancel, the opposite of the load's callback, where true means
        // go on. With >= the cancel also holds if the run polls again at a later position.
        reportprogress::setTestHook([cancelAt, &p](int position, int total) {
            EXPECT_EQ(total, 6);
            // Read-only while the run polls.
            EXPECT_FALSE(p.gridCtrl.isEnabled());
            EXPECT_TRUE(p.dueDateEdit.isReadOnly());
            EXPECT_FALSE(p.clientEdit.IsEditable());
            EXPECT_FALSE(p.accountEdit.IsEditable());
            return position >= cancelAt;
        });
        // Resets the count and texts only. The closing hook set before the first run stays in
        // force, so the second run in each round is recorded as well.
        shown = Shown{};
        p.frame().Run();
        EXPECT_EQ(shown.windows, 0) << cancelAt;
        EXPECT_TRUE(p.gridCtrl.isEnabled());
        EXPECT_TRUE(p.accountEdit.IsEditable());
        // The cancelling hook would stop the next run too, so it is replaced by one that lets the
        // run go through. That run shows that nothing half-read was left behind.
        reportprogress::setTestHook([](int, int) { return false; });
        p.frame().Run();
        ASSERT_EQ(shown.windows, 1) << cancelAt;
        EXPECT_EQ(shown.header, header);
        EXPECT_EQ(shown.body, body);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ClientLedgerTest, InputsThatDoNotReadStopTheRunAndStoreNothing)
{
    struct Case {
        const char *client;
        const char *due;
        const char *account;
        const char *from;
        const char *to;
        const char *message;
    };
    // A start date without an end date is refused with the same message as one after the end date.
    // A null message means that only the number of messages is checked.
    const Case cases[] = {
        {"", "31.02.2024", "", "", "", nullptr}, // the date field's own error
        {"ZZZZ", "", "", "", "", "Sisestatud vigane väärtus!"},
        {"", "", "ZZZZ", "", "", "Sisestatud vigane väärtus!"},
        {"", "", "", "01.02.2024", "", "Alguskuupäev on suurem lõppkuupäevast!"},
        {"", "", "", "01.02.2024", "31.01.2024", "Alguskuupäev on suurem lõppkuupäevast!"},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        // A new panel for each case, so a wrong text from one case cannot stop the next.
        ClientLedgerReport p(QStringLiteral("A"));
        for (auto [field, text] : {std::pair<EditField *, const char *>{&p.clientEdit, c.client},
                                   {&p.dueDateEdit, c.due},
                                   {&p.accountEdit, c.account},
                                   {&p.dateFromEdit, c.from},
                                   {&p.dateToEdit, c.to}}) {
            field->setText(QString::fromUtf8(text));
            // The text is put in raw and the field marked as changed, as after typing, so the run
            // has to read and check it.
            field->SetModified();
        }
        Shown shown;
        closeReportWhenShown(&p, shown);
        p.frame().Run();
        EXPECT_EQ(shown.windows, 0) << c.due << c.client << c.account << c.from;
        // Exactly one message: the run stops at the first bad input and does not go on to complain
        // about the rest.
        ASSERT_EQ(dialogs.count(), 1) << dialogs.texts().join(u'|').toStdString();
        if (c.message) {
            EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message));
        }
        // A run that stops on its inputs must not store them, or the next panel would open with
        // the bad values.
        EXPECT_TRUE(ParamsLocal().slot(19).isEmpty());
    }
}

TEST_F(ClientLedgerTest, ADatabaseErrorIsShownInBoldAndNoReport)
{
    // The table is still in the file but under another name, so the statement that reads the
    // payment rows fails in the database itself.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCROW rename to DOCROW_OLD")));
    ClientLedgerReport p(QStringLiteral("B"));
    Shown shown;
    closeReportWhenShown(&p, shown);
    p.frame().Run();
    EXPECT_EQ(shown.windows, 0);
    ASSERT_EQ(dialogs.count(), 1);
    // The text is wrapped in markup for bold and has to be closed by its bracket. The database's
    // own message is kept inside, which is why the table's name can be found in it.
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("[* "))) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("DOCROW"))) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().endsWith(u']'));
}

TEST_F(ClientLedgerTest, TheReportsColumnRunsBothLedgers)
{
    // Registering is what ties the two buttons to the ledgers. Without it the columns would have
    // titles but no handler.
    registerLedgerButtons();
    EXPECT_TRUE(hasColumnHandler(ColumnButton::InvRecLedgerReport));
    EXPECT_TRUE(hasColumnHandler(ColumnButton::InvPayLedgerReport));
    EXPECT_EQ(QString::fromUtf8(columnButtonInfo(ColumnButton::InvRecLedgerReport).titleName), QStringLiteral("Müügireskontro"));
    EXPECT_EQ(QString::fromUtf8(columnButtonInfo(ColumnButton::InvPayLedgerReport).titleName), QStringLiteral("Ostureskontro"));
    // The handlers are shared by the whole process, so they are removed for the tests that run
    // after this one.
    clearColumnHandlers();
}
