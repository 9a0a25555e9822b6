// The client ledgers and the cash book read the documents in slices of a
// bounded number of rows, the window answering between two: the figures are
// those of one read, and a write to the books between any two reads fails the
// report rather than show figures of two moments.

#include "ledgerfixture.h"

#include "data/globals.h"
#include "data/values.h"
#include "ledgers/cashbook.h"
#include "ledgers/clientledger.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "reports/entryslices.h"

#include <QRandomGenerator>
#include <functional>
#include <limits>

namespace {

constexpr qint64 kSliceRows = 3;
constexpr qint64 kWhole = std::numeric_limits<int>::max();

// A write to the books: an invoice and the receipt that settles it, saved by
// another program between two reads.
void writeInvoiceAndReceipt(const TempCompany &company)
{
    ASSERT_TRUE(company.execAll(
        {QStringLiteral("begin"),
         QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                        "values ('A', 'X1', '2024-03-01', '2024-03-01', 'K1', '1200', 1000)"),
         QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                        "values ('H', 'L1', '2024-03-02', '2024-03-02', 'K1', '1000', 1000)"),
         QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) select max(ID), 'R', max(ID) - 1, "
                        "'X1', '1200', 1000 from DOCHEADER"),
         QStringLiteral("commit")}));
}

class LedgerSlicesTest : public LedgerCompanyTest {
protected:
    void SetUp() override
    {
        LedgerCompanyTest::SetUp();
        // Invoices of both kinds over a year, settled by receipts and
        // payments (some in two, some by another client, some in part), and
        // cash documents on account 1000 around them, at random (fixed seed).
        QRandomGenerator rng(85);
        QStringList inserts{QStringLiteral("begin")};
        const QString clients[] = {QStringLiteral("NULL"), QStringLiteral("'K1'"), QStringLiteral("'K2'"),
                                   QStringLiteral("'K3'")};
        auto day = [&rng] { return SqlDateText(QDate(2023, 12, 1).addDays(int(rng.bounded(400)))); };
        qint64 id = company->scalar(QStringLiteral("select coalesce(max(ID), 0) from DOCHEADER")).toLongLong();
        for (int i = 0; i < 60; ++i) {
            const bool sale = i % 2 == 0;
            const QString client = clients[rng.bounded(4)];
            const QString date = day();
            const double total = double(rng.bounded(1, 100000)) / 100.0;
            const qint64 invoice = ++id;
            inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, "
                                      "TOTALSUM) values (%1, '%2', 'N%3', '%4', '%4', '%5', %6, '%7', %8)")
                           .arg(invoice)
                           .arg(sale ? "A" : "B")
                           .arg(i)
                           .arg(date, day(), client, rng.bounded(2) ? QStringLiteral("1200") : QStringLiteral("2100"))
                           .arg(total);
            for (int p = int(rng.bounded(3)); p > 0; --p) {
                const QString payer = rng.bounded(4) == 0 ? clients[rng.bounded(4)] : client;
                const QString type = sale ? (rng.bounded(2) ? "H" : "F") : (rng.bounded(2) ? "G" : "E");
                inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                          "TOTALSUM) values (%1, '%2', 'P%1', '%3', '%3', %4, '1000', %5)")
                               .arg(++id)
                               .arg(type, day(), payer)
                               .arg(total / 2);
                inserts << QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) values "
                                          "(%1, 'R', %2, 'N%3', '1200', %4)")
                               .arg(id)
                               .arg(invoice)
                               .arg(i)
                               .arg(total / 2);
            }
        }
        for (int i = 0; i < 40; ++i)
            inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                      "TOTALSUM) values (%1, '%2', %3, 'K%3', '%4', '%4', %5, '1000', %6)")
                           .arg(++id)
                           .arg(i % 3 ? "H" : "G")
                           .arg(i)
                           .arg(day(), clients[rng.bounded(4)])
                           .arg(double(rng.bounded(1, 50000)) / 100.0);
        inserts << QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (900, '2023-11-30')")
                << QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM) values (900, '1000', 500, NULL)")
                << QStringLiteral("commit");
        ASSERT_TRUE(company->execAll(inserts));
    }

    qint64 count(const QString &select) const { return company->scalar(select).toLongLong(); }
};

// ---- client ledgers ---------------------------------------------------------------

ClientLedgerInputs ledgerInputs(const char *mode)
{
    return {QString::fromLatin1(mode), QDate(2024, 1, 1), QDate(2024, 12, 31), {}, {}, lookupLedgerNames()};
}

// The ledger's figures as text: every line and section sum, the totals.
QStringList ledgerTexts(const ClientLedgerFigures &f)
{
    QStringList out;
    for (const ClientLedgerSection &s : f.sections) {
        for (const ClientLedgerLine &l : s.lines)
            out << QStringLiteral("%1: %2 %3 %4 %5 %6/%7/%8")
                       .arg(s.client, l.docNo, l.date, l.dueDate, l.account, QString::number(l.invoiceTotal, 'g', 17))
                       .arg(l.paidCents)
                       .arg(l.unpaidCents());
        out << QStringLiteral("%1 saldo %2/%3/%4").arg(s.client).arg(s.totalCents).arg(s.paidCents).arg(s.unpaidCents);
    }
    out << QStringLiteral("Kokku %1/%2/%3").arg(f.totalCents).arg(f.paidCents).arg(f.unpaidCents);
    return out;
}

} // namespace

TEST_F(LedgerSlicesTest, TheClientLedgersInSlicesGiveTheFiguresAndTextOfOneRead)
{
    for (const char *mode : {"A", "B"}) {
        SCOPED_TRACE(mode);
        const ClientLedgerInputs in = ledgerInputs(mode);
        ClientLedger whole(companyDb(), kWhole);
        ASSERT_TRUE(whole.Load(in, [] { return true; })) << whole.error().toStdString();
        int polls = 0;
        ClientLedger sliced(companyDb(), kSliceRows);
        ASSERT_TRUE(sliced.Load(
            in, [] { return true; }, [&polls] { return ++polls > 0; }))
            << sliced.error().toStdString();
        for (const ClientLedgerVariant variant : {ClientLedgerVariant::All, ClientLedgerVariant::Unpaid}) {
            ClientLedgerFigures one, parts;
            whole.Figures(variant, {}, one);
            sliced.Figures(variant, {}, parts);
            EXPECT_EQ(ledgerTexts(parts), ledgerTexts(one));
            ASSERT_GT(one.sections.size(), 2);
        }
        // The window answered after every slice: the invoices in runs of
        // kSliceRows, the payment rows of whole invoices, at least two a slice.
        const qint64 invoices = count(QStringLiteral("select count(*) from DOCHEADER where DOCTYPE = '%1'").arg(mode));
        const qint64 settled = count(QStringLiteral("select count(distinct IDOCID) from DOCROW"));
        ASSERT_GT(invoices, 8 * kSliceRows);
        EXPECT_GE(polls, invoices / kSliceRows + settled / 2) << invoices << " invoices, " << settled << " settled";

        // The text in parts of two lines is the text of the whole.
        ClientLedgerFigures all;
        whole.Figures(ClientLedgerVariant::All, {}, all);
        const QString body = ClientLedger::Body(all, in.names);
        sliced.List(ClientLedgerVariant::All, {});
        QString inParts;
        int parts = 0;
        for (QList<ClientLedgerSection> sections; !sliced.atEnd(); ++parts) {
            sliced.Next(sections, 2);
            qsizetype lines = 0;
            for (const ClientLedgerSection &s : std::as_const(sections))
                lines += s.lines.size();
            EXPECT_LE(lines, 2);
            ClientLedger::AppendRows(sections, in.names, inParts);
        }
        inParts += sliced.BodyEnd();
        EXPECT_EQ(inParts, body);
        EXPECT_GE(parts, 10);
    }
}

// Read as it is handed out, each part reads one slice at most (here a
// document or two, the first clients' by client, then the rest's invoices
// and payments of an invoice): the first client's lines come while most of
// the documents are still to be read, and the text is that of one read.
TEST_F(LedgerSlicesTest, TheClientLedgersReadAsHandedOutReadASliceAPart)
{
    for (const char *mode : {"A", "B"}) {
        for (const ClientLedgerVariant variant : {ClientLedgerVariant::All, ClientLedgerVariant::Unpaid}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(mode)).arg(int(variant)).toStdString());
            const ClientLedgerInputs in = ledgerInputs(mode);
            ClientLedger whole(companyDb(), kWhole);
            ASSERT_TRUE(whole.Load(
                in, [] { return true; }, {}, variant))
                << whole.error().toStdString();
            ClientLedgerFigures all;
            whole.Figures(variant, {}, all);
            ASSERT_GT(all.sections.size(), 2);

            ClientLedger parts(companyDb(), kSliceRows);
            ASSERT_TRUE(parts.Begin(in, variant)) << parts.error().toStdString();
            parts.List(variant, {});
            QString text;
            int calls = 0, firstLines = 0;
            for (QList<ClientLedgerSection> sections; !parts.atEnd();) {
                ASSERT_TRUE(parts.Next(sections, 2)) << parts.error().toStdString();
                ++calls;
                if (firstLines == 0 && !sections.isEmpty())
                    firstLines = calls;
                ClientLedger::AppendRows(sections, in.names, text);
            }
            text += parts.BodyEnd();
            EXPECT_EQ(text, ClientLedger::Body(all, in.names));
            // As many parts as slices read whole: the invoices in runs of
            // kSliceRows, the payment rows of whole invoices, at least two a slice.
            const qint64 invoices = count(QStringLiteral("select count(*) from DOCHEADER where DOCTYPE = '%1'").arg(mode));
            const qint64 settled = count(QStringLiteral("select count(distinct IDOCID) from DOCROW"));
            EXPECT_GE(calls, invoices / kSliceRows + settled / 2);
            EXPECT_GT(firstLines, 0);
            EXPECT_LT(firstLines, calls / 2) << calls << " parts";
        }
    }
}

// A write to the books after the first part fails the next part read.
TEST_F(LedgerSlicesTest, AWriteWhileTheClientLedgerIsHandedOutFailsTheNextRead)
{
    ClientLedger parts(companyDb(), kSliceRows);
    ASSERT_TRUE(parts.Begin(ledgerInputs("A")));
    parts.List(ClientLedgerVariant::All, {});
    QList<ClientLedgerSection> sections;
    ASSERT_TRUE(parts.Next(sections, 2));
    writeInvoiceAndReceipt(*company);
    bool failed = false;
    while (!failed && !parts.atEnd())
        failed = !parts.Next(sections, 2);
    EXPECT_TRUE(failed);
    EXPECT_EQ(parts.error(), booksChangedText());
    EXPECT_TRUE(parts.atEnd());
}

namespace {

// The client ledgers in turn on one company: the sales invoices', then the
// purchase invoices' on the books the writes below left. Each is a case of
// its own; the second writes first what the first wrote.
const char *const kLedgerModes[] = {"A", "B"};

class ClientLedgerWrittenBetweenReads : public LedgerSlicesTest, public testing::WithParamInterface<int> {
protected:
    // How often the ledger of the mode, read in slices, lets the window answer.
    int slicePolls(const char *mode)
    {
        int polls = 0;
        ClientLedger counting(companyDb(), kSliceRows);
        EXPECT_TRUE(counting.Load(
            ledgerInputs(mode), [] { return true; }, [&polls] { return ++polls > 0; }));
        return polls;
    }
};

std::string ledgerModeName(const testing::TestParamInfo<int> &info)
{
    return info.param == 0 ? "SalesInvoices" : "PurchaseInvoices";
}

} // namespace

TEST_P(ClientLedgerWrittenBetweenReads, AWriteBetweenAnyTwoReadsFailsTheClientLedger)
{
    // What the ledgers before this one wrote: a write after each of their
    // slices and one at their step.
    for (int earlier = 0; earlier < GetParam(); ++earlier) {
        const int writes = slicePolls(kLedgerModes[earlier]) + 1;
        for (int w = 0; w < writes; ++w)
            writeInvoiceAndReceipt(*company);
    }
    const char *mode = kLedgerModes[GetParam()];
    const int polls = slicePolls(mode);
    ASSERT_GT(polls, 20);
    // A write after any slice, of the invoices or of the payments.
    for (int at = 1; at <= polls; ++at) {
        SCOPED_TRACE(at);
        int calls = 0;
        bool written = false;
        ClientLedger ledger(companyDb(), kSliceRows);
        EXPECT_FALSE(ledger.Load(
            ledgerInputs(mode), [] { return true; },
            [&] {
                if (++calls == at) {
                    writeInvoiceAndReceipt(*company);
                    written = true;
                }
                return true;
            }));
        ASSERT_TRUE(written);
        EXPECT_EQ(ledger.error(), booksChangedText());
    }
    // A write at the step between the invoices and the payments.
    int steps = 0;
    ClientLedger ledger(companyDb(), kSliceRows);
    EXPECT_FALSE(ledger.Load(ledgerInputs(mode), [&] {
        if (++steps == 1)
            writeInvoiceAndReceipt(*company);
        return true;
    }));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(ledger.error(), booksChangedText());
}

INSTANTIATE_TEST_SUITE_P(EachLedger, ClientLedgerWrittenBetweenReads, testing::Range(0, int(std::size(kLedgerModes))),
                         ledgerModeName);

// ---- cash book --------------------------------------------------------------------

namespace {

// The cash book's figures as text: its balances, sums and lines.
QStringList cashTexts(const CashBookFigures &f)
{
    QStringList out{QStringLiteral("algsaldo %1").arg(f.opening, 0, 'g', 17)};
    for (const CashBookLine &l : f.lines)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(l.receipt ? QStringLiteral("H") : QStringLiteral("G"),
                        l.entryNo ? QString::number(*l.entryNo) : QString(), l.docNo, l.date, l.client)
                   .arg(l.amount, 0, 'g', 17);
    out << QStringLiteral("kokku %1 %2 lõppsaldo %3")
               .arg(f.receipts, 0, 'g', 17)
               .arg(f.payments, 0, 'g', 17)
               .arg(f.closing, 0, 'g', 17);
    return out;
}

// The cash book of 2024 read in parts of `rows` document rows, its balance
// before in slices of sliceRows; between(), when set, after every read.
struct CashRun {
    bool ok = false;
    QString error;
    CashBookFigures figures;
    int polls = 0, parts = 0;
};
CashRun cashInParts(qint64 sliceRows, qsizetype rows, const std::function<void()> &between = {})
{
    CashRun r;
    CashBook book(companyDb(), sliceRows);
    auto poll = [&] {
        ++r.polls;
        if (between)
            between();
        return true;
    };
    r.ok = book.Begin(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("1000"), poll, poll);
    QList<CashBookLine> lines;
    while (r.ok && !book.atEnd()) {
        r.ok = book.Next(lines, rows);
        r.figures.lines += lines;
        ++r.parts;
        if (r.ok && !book.atEnd() && between)
            between();
    }
    const QList<CashBookLine> read = r.figures.lines;
    r.figures = book.figures();
    r.figures.lines = read;
    r.error = book.error();
    return r;
}

} // namespace

TEST_F(LedgerSlicesTest, TheCashBookInSlicesGivesTheFiguresOfOneRead)
{
    CashBookFigures one;
    CashBook whole(companyDb());
    ASSERT_TRUE(whole.Load(
        QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("1000"), [] { return true; }, one));
    ASSERT_GT(one.lines.size(), 20);
    ASSERT_NE(CentsOf(one.opening), 50000); // documents before the period count in it

    const CashRun parts = cashInParts(2, 2);
    ASSERT_TRUE(parts.ok) << parts.error.toStdString();
    EXPECT_EQ(cashTexts(parts.figures), cashTexts(one));
    // Every two document rows of the date index a part; the window answered
    // after every slice of the balance before the period, of two rows and
    // that date's (no more than twice that).
    const qint64 period =
        count(QStringLiteral("select count(*) from DOCHEADER where TRDATE between '2024-01-01' and '2024-12-31'"));
    const qint64 before =
        count(QStringLiteral("select count(*) from DOCHEADER where TRDATE > '2023-11-30' and TRDATE < '2024-01-01'"));
    ASSERT_GT(before, 8);
    EXPECT_GE(parts.parts, period / 4) << period << " documents of the period";
    EXPECT_GE(parts.polls, before / 4) << before << " documents before it";
    // The body in parts is the body of one read.
    EXPECT_EQ(CashBook::Body(parts.figures, lookupLedgerNames()), CashBook::Body(one, lookupLedgerNames()));
}

TEST_F(LedgerSlicesTest, AWriteBetweenAnyTwoReadsFailsTheCashBook)
{
    // A payment of 200 re-dated from inside the period to before it: were it
    // read in neither the balance before nor the period, the closing balance
    // would be one the account never held.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, ACCOUNT, TOTALSUM) values "
                                             "('G', 'R1', '2024-06-01', '2024-06-01', '1000', 200)")));
    const qint64 moved = count(QStringLiteral("select max(ID) from DOCHEADER"));
    const CashRun counting = cashInParts(2, 2);
    ASSERT_TRUE(counting.ok);
    const int reads = counting.polls + counting.parts - 1;
    ASSERT_GT(reads, 20);
    for (int at = 1; at <= reads; ++at) {
        SCOPED_TRACE(at);
        int calls = 0;
        bool written = false;
        const CashRun r = cashInParts(2, 2, [&] {
            if (++calls != at)
                return;
            written = company->exec(QStringLiteral("update DOCHEADER set TRDATE = case when TRDATE = '2024-06-01' then "
                                                   "'2023-12-15' else '2024-06-01' end where ID = %1")
                                        .arg(moved));
        });
        ASSERT_TRUE(written);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, booksChangedText());
    }
}
