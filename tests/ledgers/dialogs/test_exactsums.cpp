// Books with amounts of three decimals, as converted books hold them, read
// by the fixed-asset register, the cash book, the client ledger and the
// general ledger in slices of 1, 2 and 3 and of the default size: each
// printed figure is the exact decimal sum of its rows rounded once, whatever
// the slices, and a figure made of others (a residual value, a closing
// balance, a total of lines) is made of their exact sums; but for the
// invoice ledgers, whose every figure is the rule of settlement's, in cents,
// so that each line foots as printed and each total is the sum of the
// figures above it.

#include "ledgerfixture.h"

#include "data/globals.h"
#include "data/values.h"
#include "ledgers/cashbook.h"
#include "ledgers/clientledger.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ledgers/fixassetsreport.h"
#include "qtf/qtf.h"
#include "support/exactmoney.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <numeric>

using namespace exactmoney;

namespace {

struct Books {
    const char *name = "";
    std::vector<qint64> amounts; // thousandths
};

std::vector<Books> books()
{
    // Six amounts whose sum lies on half a cent: 35,005.
    std::vector<Books> out{
        {"half a cent in six rows", {9331, 6648, 2846, 5509, 8516, 2155}},
        // Large amounts whose sums by two end on half a cent:
        // their doubles, and amounts read to the millionth of
        // their doubles, add up to the other cent.
        {"large amounts on half a cent", {82140099606506, 10398499, 41985499540003, 60760312, 10198074726946, 30844459}}};
    for (quint32 seed : {31u, 32u, 33u})
        out.push_back({"random", randomAmounts(seed, 30)});
    return out;
}

const QDate kFrom(2025, 5, 5), kTo(2025, 5, 31);

// The day of the i-th amount: the first of each four before the period.
QString dayOf(size_t i) { return SqlDateText(QDate(2025, 5, 4).addDays(int(i % 4))); }

qint64 sliceOr(qint64 size, qint64 whole) { return size > 0 ? size : whole; }

// The general ledger of the cash account in the period, read in slices of
// `size` entry rows (0: the default), as printed.
QString generalLedgerBody(qint64 size)
{
    GeneralLedger gl(companyDb(), sliceOr(size, kLedgerSliceRows));
    QList<LedgerAccount> accounts;
    EXPECT_TRUE(gl.Load(
        {kFrom, kTo, QStringLiteral("1000"), {}, {}, lookupLedgerNames()}, [] { return true; }, accounts))
        << gl.error().toStdString();
    QString body;
    GeneralLedger::AppendRows(accounts, lookupLedgerNames(), body);
    return body;
}

class ExactLedgerSums : public LedgerCompanyTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        LedgerCompanyTest::SetUp();
        b = books().at(GetParam());
    }
    qint64 at(size_t i) const { return b.amounts[i % b.amounts.size()]; }
    size_t count() const { return b.amounts.size(); }

    Books b;
};

} // namespace

// One asset depreciated by documents after the date, one row each: its
// depreciation on the date is its accumulated depreciation less their exact
// sum, its residual value of its exact cost and depreciation, and the total
// line the exact sum of the lines.
TEST_P(ExactLedgerSums, FixedAssetRegister)
{
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, PRICE, DEPREC, PDATE) values "
                                             "('F1', 'Treipink', 100, 50, '2024-01-10'), "
                                             "('F2', 'Puur', 12.345, 1.005, '2024-01-10')")));
    for (size_t i = 0; i < count(); ++i) {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE) values "
                                                 "(%1, 'L', 'K%1', '%2', '%2')")
                                      .arg(700 + i)
                                      .arg(SqlDateText(kTo.addDays(int(1 + i))))));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (%1, 'D', 'F1', %2)")
                                      .arg(700 + i)
                                      .arg(sqlText(at(i)))));
    }
    const qint64 later = std::accumulate(b.amounts.begin(), b.amounts.end(), qint64(0));
    const qint64 cost[] = {100000, 12345}, depreciation[] = {50000 - later, 1005};
    QStringList expected;
    for (int a = 0; a < 2; ++a)
        expected << QStringLiteral("%1\t%2\t%3\t%4")
                        .arg(a == 0 ? QStringLiteral("F1\tTreipink") : QStringLiteral("F2\tPuur"), figureText(cost[a]),
                             figureText(depreciation[a]), figureText(cost[a] - depreciation[a]));
    expected << QStringLiteral("Kokku\t\t%1\t%2\t%3")
                    .arg(figureText(cost[0] + cost[1]), figureText(depreciation[0] + depreciation[1]),
                         figureText(cost[0] + cost[1] - depreciation[0] - depreciation[1]));
    // Read at once, and in parts with F1's line first through the code index.
    for (const qint64 size : kSliceSizes)
        for (const bool inParts : {false, true}) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(inParts);
            sql::ScratchDatabase scratch;
            ASSERT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
            FixAssetRegister reg(companyDb(), scratch.db(), sliceOr(size, kLedgerSliceRows), 1);
            QString body = FixAssetRegister::BodyStart();
            FixAssetFigures figures;
            if (inParts) {
                ASSERT_TRUE(reg.Begin({kTo, {}, {}, {}, {}}, [] { return true; })) << reg.error().toStdString();
                const qsizetype first = reg.atEnd() ? 0 : reg.firstLines().lineCount();
                if (!reg.atEnd())
                    FixAssetRegister::AppendRows(reg.firstLines(), false, 0, first, false, body);
                while (!reg.atEnd())
                    ASSERT_TRUE(reg.Next()) << reg.error().toStdString();
                ASSERT_TRUE(reg.Figures(figures)) << reg.error().toStdString();
                FixAssetRegister::AppendRows(figures, false, first, figures.lineCount(), true, body);
            } else {
                ASSERT_TRUE(reg.Load({kTo, {}, {}, {}, {}}, [] { return true; })) << reg.error().toStdString();
                ASSERT_TRUE(reg.Figures(figures)) << reg.error().toStdString();
                body += FixAssetRegister::BodyRows(figures, false);
            }
            const qtf::Document doc = qtf::parse(body + QStringLiteral("]"));
            ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
            // The lines of the assets and the total, their empty cells at the end left out.
            QStringList lines;
            for (const QString &line : qtf::plainText(doc).split(u'\n')) {
                qsizetype end = line.size();
                while (end > 0 && line.at(end - 1).isSpace())
                    --end;
                if (end > 0)
                    lines << line.left(end);
            }
            EXPECT_EQ(lines.mid(1), expected);
        }
}

// Receipts and payments on the cash account, some before the period, and an
// opening document of two rows: the balances and the totals of the exact
// sums, the closing balance of the exact opening, receipts and payments.
TEST_P(ExactLedgerSums, CashBook)
{
    SCOPED_TRACE(b.name);
    openingDoc(900, QStringLiteral("2025-04-30"));
    openingRow(900, QStringLiteral("1000"), sqlText(at(1)), QStringLiteral("NULL"));
    openingRow(900, QStringLiteral("1000"), sqlText(at(2)), sqlText(at(3)));
    qint64 opening = at(1) + at(2) - at(3), receipts = 0, payments = 0;
    for (size_t i = 0; i < count(); ++i) {
        const bool receipt = i % 3 != 0;
        cashDoc(receipt ? QStringLiteral("H") : QStringLiteral("G"), dayOf(i), QStringLiteral("1000"), sqlText(at(i)),
                QStringLiteral("K%1").arg(i));
        qint64 &sum = dayOf(i) < SqlDateText(kFrom) ? opening : receipt ? receipts : payments;
        sum += dayOf(i) < SqlDateText(kFrom) && !receipt ? -at(i) : at(i);
    }
    for (const qint64 size : kSliceSizes) {
        SCOPED_TRACE(size);
        CashBook book(companyDb(), sliceOr(size, kLedgerSliceRows));
        ASSERT_TRUE(book.Begin(kFrom, kTo, QStringLiteral("1000"), [] { return true; })) << book.error().toStdString();
        QString body = CashBook::BodyStart(book.figures().opening);
        QList<CashBookLine> lines;
        while (!book.atEnd()) {
            ASSERT_TRUE(book.Next(lines, sliceOr(size, CashBook::kRestRows))) << book.error().toStdString();
            CashBook::AppendRows(lines, lookupLedgerNames(), body);
        }
        body += CashBook::BodyEnd(book.figures());
        EXPECT_TRUE(body.contains(QStringLiteral("Algsaldo:: :: :: :: [> %1]").arg(figureText(opening)))) << body.toStdString();
        EXPECT_TRUE(
            body.contains(QStringLiteral("Kokku :: :: :: :: [> %1]:: [> %2]:: Lõppsaldo :: :: :: :: [> %3]")
                              .arg(figureText(receipts), figureText(payments), figureText(opening + receipts - payments))))
            << body.toStdString();
    }
}

// Sales invoices, each paid by two receipts, and purchase invoices, each
// paid by two payments: a line's figures by the rule of settlement (the
// total in cents, the payment rows each in cents, the one less the other);
// the client's "saldo" and the "Kokku" the sums of its lines', in the sales
// and the purchase ledger.
TEST_P(ExactLedgerSums, ClientLedger)
{
    SCOPED_TRACE(b.name);
    const struct {
        const char *mode, *payment, *account;
        qint64 firstId;
    } sides[] = {{"A", "H", "1200", 5000}, {"B", "G", "2100", 7000}};
    for (const auto &side : sides) {
        SCOPED_TRACE(side.mode);
        QStringList inserts{QStringLiteral("begin")};
        qint64 id = side.firstId, total = 0, paid = 0, left = 0;
        QStringList lines;
        for (size_t i = 0; i < count(); ++i) {
            const qint64 invoice = ++id;
            inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                                      "ACCOUNT, TOTALSUM) values (%1, '%5', 'N%2', '%3', '%3', '%3', 'K1', '%6', %4)")
                           .arg(invoice)
                           .arg(i)
                           .arg(SqlDateText(kFrom), sqlText(at(i)), QLatin1String(side.mode), QLatin1String(side.account));
            qint64 linePaid = 0;
            // What is left by the rule of settlement: the total in cents
            // less each payment row in cents.
            const qint64 lineTotal = CentsOf(amount(at(i)));
            qint64 lineLeft = lineTotal;
            for (size_t p = 1; p <= 2; ++p) {
                inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                          "TOTALSUM) values (%1, '%4', 'P%1', '%2', '%2', 'K1', '1000', %3)")
                               .arg(++id)
                               .arg(SqlDateText(kFrom.addDays(int((i + p) % 4))), sqlText(at(i + p)),
                                    QLatin1String(side.payment));
                inserts << QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) values "
                                          "(%1, 'R', %2, 'N%3', '%5', %4)")
                               .arg(id)
                               .arg(invoice)
                               .arg(i)
                               .arg(sqlText(at(i + p) / 2), QLatin1String(side.account));
                linePaid += CentsOf(amount(at(i + p) / 2));
                lineLeft -= CentsOf(amount(at(i + p) / 2));
            }
            lines << QStringLiteral(" N%1:: ").arg(i)
                    + QStringLiteral("[> %1]:: [> %2]:: [> %3]::")
                          .arg(AmountText(CentsMoney(lineTotal)), AmountText(CentsMoney(linePaid)),
                               AmountText(CentsMoney(lineLeft)));
            total += lineTotal;
            paid += linePaid;
            left += lineLeft;
        }
        inserts << QStringLiteral("commit");
        ASSERT_TRUE(company->execAll(inserts));
        const QString totals =
            QStringLiteral("[> %1]:: [> %2]:: [> %3]]")
                .arg(AmountText(CentsMoney(total)), AmountText(CentsMoney(paid)), AmountText(CentsMoney(left)));
        for (const qint64 size : kSliceSizes) {
            SCOPED_TRACE(size);
            ClientLedger ledger(companyDb(), sliceOr(size, kLedgerSliceRows));
            const ClientLedgerInputs in{QLatin1String(side.mode), QDate(2025, 5, 1), kTo, {}, {}, lookupLedgerNames()};
            ASSERT_TRUE(ledger.Load(in, [] { return true; })) << ledger.error().toStdString();
            ClientLedgerFigures figures;
            ledger.Figures(ClientLedgerVariant::All, {}, figures);
            const QString body = ClientLedger::Body(figures, in.names);
            for (const QString &line : std::as_const(lines)) {
                // The invoice's line: its number, dates and account, then its amounts.
                const qsizetype from = body.indexOf(line.section(u':', 0, 0) + u':');
                ASSERT_GE(from, 0) << line.toStdString();
                EXPECT_TRUE(body.mid(from, 160).contains(line.section(QStringLiteral(":: "), 1)))
                    << line.toStdString() << "\n"
                    << body.mid(from, 160).toStdString();
            }
            EXPECT_TRUE(body.contains(QStringLiteral("saldo :: :: :: :: ") + totals)) << body.toStdString();
            EXPECT_TRUE(body.contains(QStringLiteral("Kokku :: :: :: :: ") + totals)) << body.toStdString();
        }
    }
}

// Entries on the cash account, two rows to a posting line, some before the
// period: the opening balance, each line, the turnover and the closing
// balance of the exact sums.
TEST_P(ExactLedgerSums, GeneralLedger)
{
    SCOPED_TRACE(b.name);
    qint64 opening = 0, debit = 0, credit = 0;
    QStringList postings;
    for (size_t i = 0; i < count(); ++i) {
        const QString docNo = QStringLiteral("M%1").arg(i);
        const bool before = dayOf(i) < SqlDateText(kFrom);
        entry(int(i + 1), QString::number(i + 1), "I", docNo, dayOf(i), "1000", sqlText(at(i)), "NULL");
        entry(int(i + 1), QString::number(i + 1), "I", docNo, dayOf(i), "1000", sqlText(at(i + 1)), "NULL");
        entry(int(i + 1), QString::number(i + 1), "I", docNo, dayOf(i), "1000", "NULL", sqlText(at(i + 2) / 3));
        const qint64 d = at(i) + at(i + 1), c = at(i + 2) / 3;
        if (before) {
            opening += d - c;
            continue;
        }
        debit += d;
        credit += c;
        postings
            << QStringLiteral("%1:: %2:: [> %3]:: [> %4]:: ").arg(docNo).arg(QStringLiteral("*"), figureText(d), figureText(c));
    }
    for (const qint64 size : kSliceSizes) {
        SCOPED_TRACE(size);
        const QString body = generalLedgerBody(size);
        EXPECT_TRUE(body.contains(QStringLiteral("algsaldo:: :: :: [> %1]").arg(figureText(opening)))) << body.toStdString();
        for (const QString &p : std::as_const(postings)) {
            const qsizetype from = body.indexOf(p.section(QStringLiteral(":: "), 0, 0) + QStringLiteral(":: "));
            ASSERT_GE(from, 0) << p.toStdString();
            EXPECT_TRUE(body.mid(from, 300).contains(p.section(QStringLiteral(":: "), 2, 3) + QStringLiteral(":: ")))
                << p.toStdString() << "\n"
                << body.mid(from, 300).toStdString();
        }
        EXPECT_TRUE(
            body.contains(QStringLiteral("Käive kokku:: :: :: [> %1]:: [> %2]").arg(figureText(debit), figureText(credit))))
            << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("lõppsaldo:: :: :: [> %1]").arg(figureText(opening + debit - credit))))
            << body.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Books, ExactLedgerSums, ::testing::Range(size_t(0), books().size()));

namespace {

// Cases whose figures a cent off show: the double sums of their rows in the
// order read land on the other side of half a cent.
class ExactLedgerCases : public LedgerCompanyTest {};

} // namespace

namespace {

// An opening balance, then a cash document a day (a receipt when positive,
// a payment when negative), in thousandths; and the closing balance as
// printed.
struct CashDays {
    const char *name;
    qint64 opening;
    std::vector<qint64> documents;
    const char *closing;
};

class ExactCashBook : public LedgerCompanyTest, public ::testing::WithParamInterface<CashDays> {};

std::string cashDaysName(const ::testing::TestParamInfo<CashDays> &info) { return info.param.name; }

} // namespace

// The totals and the closing balance are the exact sums of the documents.
TEST_P(ExactCashBook, OfDocumentsAddedOneByOne)
{
    const CashDays c = GetParam();
    openingDoc(900, QStringLiteral("2025-04-30"));
    openingRow(900, QStringLiteral("1000"), sqlText(c.opening), QStringLiteral("NULL"));
    qint64 receipts = 0, payments = 0;
    for (size_t i = 0; i < c.documents.size(); ++i) {
        const qint64 d = c.documents[i];
        cashDoc(d > 0 ? QStringLiteral("H") : QStringLiteral("G"), SqlDateText(kFrom.addDays(int(i))), QStringLiteral("1000"),
                sqlText(d > 0 ? d : -d), QStringLiteral("K%1").arg(i));
        (d > 0 ? receipts : payments) += d > 0 ? d : -d;
    }
    for (const qint64 size : kSliceSizes) {
        SCOPED_TRACE(size);
        CashBook book(companyDb(), sliceOr(size, kLedgerSliceRows));
        CashBookFigures figures;
        ASSERT_TRUE(book.Load(
            kFrom, kTo, QStringLiteral("1000"), [] { return true; }, figures))
            << book.error().toStdString();
        const QString end = CashBook::BodyEnd(figures);
        EXPECT_TRUE(
            end.contains(QStringLiteral("Kokku :: :: :: :: [> %1]:: [> %2]:: Lõppsaldo :: :: :: :: [> %3]")
                             .arg(figureText(receipts), figureText(payments), figureText(c.opening + receipts - payments))))
            << end.toStdString();
        EXPECT_TRUE(end.contains(QStringLiteral("[> %1]").arg(QLatin1String(c.closing)))) << end.toStdString();
    }
}

// After an opening of 22,853 the closing balance is 71,785, the receipts
// 155,585; two large receipts end on half a cent, 82140110005,005, and two
// large payments, 41985560300,315.
INSTANTIATE_TEST_SUITE_P(
    Days, ExactCashBook,
    ::testing::Values(CashDays{"Small", 22853, {76327, 55926, -25537, -17000, 23332, -64116}, "71,79"},
                      CashDays{"Large", 0, {82140099606506, 10398499, -41985499540003, -60760312}, "40154549704,69"}),
    cashDaysName);

// Four posting lines of two debit rows each: the turnover is 455,425.
TEST_F(ExactLedgerCases, GeneralLedgerTurnoverOfLinesOfTwoRows)
{
    const qint64 rows[] = {32404, 7573, 95244, 51975, 97693, 55983, 68963, 45590};
    qint64 debit = 0;
    for (int i = 0; i < 8; ++i) {
        const int doc = i / 2 + 1;
        entry(doc, QString::number(doc), "I", QStringLiteral("M%1").arg(doc), SqlDateText(kFrom.addDays(doc)), "1000",
              sqlText(rows[i]), "NULL");
        debit += rows[i];
    }
    for (const qint64 size : kSliceSizes) {
        SCOPED_TRACE(size);
        const QString body = generalLedgerBody(size);
        EXPECT_TRUE(body.contains(QStringLiteral("Käive kokku:: :: :: [> %1]:: [> ]").arg(figureText(debit))))
            << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("Käive kokku:: :: :: [> 455,43]"))) << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("lõppsaldo:: :: :: [> 455,43]"))) << body.toStdString();
    }
}

namespace {

// A printed line of an invoice ledger's body: what it is ('i' an invoice,
// 's' a client's "saldo", 'k' "Kokku") and its "Summa", "Tasutud" and
// "Jääk" in cents as printed.
struct PrintedLine {
    char kind;
    qint64 total, paid, left;
};

qint64 printedCents(const QString &figure)
{
    QString digits;
    for (const QChar c : figure)
        if (c.isDigit() || c == u'-')
            digits += c;
    return digits.toLongLong();
}

std::vector<PrintedLine> printedLines(const QString &body)
{
    static const QRegularExpression figures(QStringLiteral("\\[> ([^\\]]*)\\]:: \\[> ([^\\]]*)\\]:: \\[> ([^\\]]*)\\]"));
    std::vector<PrintedLine> out;
    qsizetype last = 0;
    for (auto it = figures.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString before = body.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const char kind = before.contains(QStringLiteral("saldo")) ? 's' : before.contains(QStringLiteral("Kokku")) ? 'k' : 'i';
        out.push_back({kind, printedCents(m.captured(1)), printedCents(m.captured(2)), printedCents(m.captured(3))});
    }
    return out;
}

// Every line foots as printed ("Summa" less "Tasutud" is "Jääk"), each
// client's "saldo" is the sum of its lines above it and "Kokku" the sum of
// the clients'.
void expectFooting(const QString &body)
{
    PrintedLine client{'s', 0, 0, 0}, all{'k', 0, 0, 0};
    int totals = 0;
    for (const PrintedLine &l : printedLines(body)) {
        EXPECT_EQ(l.total - l.paid, l.left) << body.toStdString();
        const auto same = [&](const PrintedLine &sum) {
            EXPECT_EQ(l.total, sum.total) << body.toStdString();
            EXPECT_EQ(l.paid, sum.paid) << body.toStdString();
            EXPECT_EQ(l.left, sum.left) << body.toStdString();
        };
        switch (l.kind) {
        case 'i':
            client.total += l.total;
            client.paid += l.paid;
            client.left += l.left;
            break;
        case 's':
            same(client);
            all.total += l.total;
            all.paid += l.paid;
            all.left += l.left;
            client = {'s', 0, 0, 0};
            break;
        default:
            same(all);
            ++totals;
        }
    }
    EXPECT_EQ(totals, 1) << body.toStdString();
}

// The body of the invoice ledger of the mode and variant, of May.
QString invoiceLedgerBody(const char *mode, ClientLedgerVariant variant)
{
    ClientLedger ledger(companyDb());
    const ClientLedgerInputs in{QLatin1String(mode), QDate(2025, 5, 1), kTo, {}, {}, lookupLedgerNames()};
    EXPECT_TRUE(ledger.Load(
        in, [] { return true; }, {}, variant))
        << ledger.error().toStdString();
    ClientLedgerFigures figures;
    ledger.Figures(variant, QStringLiteral("2025-12-31"), figures);
    return ClientLedger::Body(figures, in.names);
}

} // namespace

// Unpaid invoices whose totals end in half a cent: the client's and the
// grand total are the sums of the totals printed, as is what is left.
TEST_F(ExactLedgerCases, InvoiceLedgerTotalsAreTheSumsOfTheLinesPrinted)
{
    const struct {
        const char *client;
        qint64 total; // thousandths
        int count;
        const char *saldo;
    } cases[] = {{"K1", 10125, 2, "[> 20,26]:: [> 0,00]:: [> 20,26]]"}, {"K2", 5, 3, "[> 0,03]:: [> 0,00]:: [> 0,03]]"}};
    qint64 id = 5000;
    QStringList inserts;
    for (const auto &c : cases)
        for (int i = 0; i < c.count; ++i) {
            ++id;
            inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                                      "values (%1, 'A', 'N%1', '2025-05-10', '2025-05-10', '%2', '1200', %3)")
                           .arg(id)
                           .arg(QLatin1String(c.client), sqlText(c.total));
        }
    ASSERT_TRUE(company->execAll(inserts));
    for (const ClientLedgerVariant variant : {ClientLedgerVariant::Unpaid, ClientLedgerVariant::All, ClientLedgerVariant::Due}) {
        SCOPED_TRACE(int(variant));
        const QString body = invoiceLedgerBody("A", variant);
        for (const auto &c : cases)
            EXPECT_TRUE(body.contains(QStringLiteral("saldo :: :: :: :: ") + QLatin1String(c.saldo))) << body.toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("Kokku :: :: :: :: [> 20,29]:: [> 0,00]:: [> 20,29]]"))) << body.toStdString();
        expectFooting(body);
    }
}

// Random books of three decimals: invoices of both sides paid in part, in
// whole, over or not at all, by payment rows of three decimals; every line
// of every variant foots as printed.
TEST_F(ExactLedgerCases, InvoiceLedgerLinesFootOnThreeDecimalBooks)
{
    for (const quint32 seed : {41u, 42u, 43u}) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER")));
        QRandomGenerator rng(seed);
        QStringList inserts{QStringLiteral("begin")};
        qint64 id = 0;
        for (int i = 0; i < 40; ++i) {
            const bool sales = rng.bounded(2) == 0;
            const qint64 invoice = ++id;
            const qint64 total = 1 + qint64(rng.bounded(99999));
            const QString client = QStringLiteral("K%1").arg(rng.bounded(3));
            inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, "
                                      "TOTALSUM) values (%1, '%2', 'N%1', '%3', '%3', '%3', '%4', '%5', %6)")
                           .arg(invoice)
                           .arg(sales ? QStringLiteral("A") : QStringLiteral("B"), SqlDateText(kFrom.addDays(int(i % 20))),
                                client, sales ? QStringLiteral("1200") : QStringLiteral("2100"), sqlText(total));
            for (quint32 p = rng.bounded(3); p > 0; --p) {
                const qint64 paid = p == 1 && rng.bounded(2) ? total / 2 : 1 + qint64(rng.bounded(quint32(total)));
                inserts << QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                          "TOTALSUM) values (%1, '%2', 'P%1', '%3', '%3', '%4', '1000', %5)")
                               .arg(++id)
                               .arg(sales ? QStringLiteral("H") : QStringLiteral("G"),
                                    SqlDateText(kFrom.addDays(int(i % 20) + 1)), client, sqlText(paid));
                inserts << QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) values "
                                          "(%1, 'R', %2, 'N%2', '%3', %4)")
                               .arg(id)
                               .arg(invoice)
                               .arg(sales ? QStringLiteral("1200") : QStringLiteral("2100"), sqlText(paid));
            }
        }
        inserts << QStringLiteral("commit");
        ASSERT_TRUE(company->execAll(inserts));
        for (const char *mode : {"A", "B"})
            for (const ClientLedgerVariant variant :
                 {ClientLedgerVariant::Unpaid, ClientLedgerVariant::All, ClientLedgerVariant::Due}) {
                SCOPED_TRACE(std::string(mode) + std::to_string(int(variant)));
                expectFooting(invoiceLedgerBody(mode, variant));
            }
    }
}
