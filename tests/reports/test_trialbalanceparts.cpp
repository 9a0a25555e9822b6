// The trial balance made in bounded pieces (TrialBalanceCursor), as the
// panel prints it while the report window shows: no piece makes more lines
// or reads more sums than it is given, however many keys an account or a
// branch of accounts carries; the lines and totals are those of one go to
// the bit; of the data it takes, the cursor lets go of every sum on the way,
// nothing left to free in one go at the end.

#include "reportfixture.h"

#include <QRandomGenerator>
#include <cctype>
#include <ostream>

namespace {

constexpr qsizetype kLines = 7, kSums = 5;

struct Case {
    const char *name;
    TrialBalanceOptions options;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

TrialBalanceOptions options(const QDate &from, TbSpecify specify, const QString &account = QString())
{
    TrialBalanceOptions o;
    o.from = from;
    o.to = QDate(2015, 12, 31);
    o.specify = specify;
    o.account = account;
    return o;
}

const Case kCases[] = {
    {"by date with the opening", options(QDate(2015, 3, 1), TbSpecify::Date)},
    {"by date, no start", options({}, TbSpecify::Date)},
    {"by client", options(QDate(2015, 3, 1), TbSpecify::Client)},
    {"by invoice, a branch", options({}, TbSpecify::Invoice, QStringLiteral("10"))},
    {"plain", options(QDate(2015, 3, 1), TbSpecify::None)},
};

// Every figure of the lines and the totals, to the bit.
QStringList exactTexts(const QList<TbLine> &lines, const TrialBalance &totals)
{
    QStringList out;
    for (const TbLine &l : lines) {
        QStringList parts{l.account, l.accountCell, l.key, l.keyCell};
        for (double v : {l.openD, l.openC, l.turnD, l.turnC, l.closeD, l.closeC})
            parts << QString::number(v, 'g', 17);
        out << parts.join(u'|');
    }
    QStringList t;
    for (double v : {totals.openD, totals.openC, totals.turnD, totals.turnC, totals.closeD, totals.closeC})
        t << QString::number(v, 'g', 17);
    out << t.join(u'|');
    return out;
}

class TrialBalancePartsTest : public ReportCompanyTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        // A sum account over a branch of six codes, a detail code that
        // begins another, and a credit-side account.
        account("1", "D", "S");
        account("10", "D", "S");
        for (const char *code : {"1000", "1010", "1020", "1100", "2000", "30", "300"})
            account(code, QString::fromLatin1(code).startsWith(u'1') ? "D" : "C");
        openingDoc(1, "2014-12-31");
        openingLine(1, "1000", 500, 0, "K1");
        openingLine(1, "2000", 0, 500, "K2");
        const QStringList accounts{"1000", "1010", "1020", "1100", "2000", "30", "300", "10"};
        QRandomGenerator rng(2015);
        QStringList inserts{QStringLiteral("begin")};
        for (int v = 0; v < 600; ++v) {
            const QString date = QDate(2015, 1, 1).addDays(int(rng.bounded(365))).toString(Qt::ISODate);
            const double amount = double(rng.bounded(100000)) / 100.0;
            for (bool debit : {true, false})
                inserts << QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, %1, DOCTYPE, CLIENTID, IDOCNO) "
                                          "values (%2, '%3', '%4', %5, 'I', 'K%6', 'A%7')")
                               .arg(debit ? "DSUM" : "CSUM")
                               .arg(v + 1)
                               .arg(date, accounts[int(rng.bounded(accounts.size()))])
                               .arg(amount)
                               .arg(rng.bounded(40))
                               .arg(v % 97);
        }
        inserts << QStringLiteral("commit");
        ASSERT_TRUE(company.execAll(inserts));
    }

    TrialBalanceData load()
    {
        TrialBalanceData data;
        QString error;
        EXPECT_EQ(LoadTrialBalance(companyDb(), GetParam().options, noCancel(), data, &error), ReportOutcome::Done)
            << error.toStdString();
        return data;
    }

    // Runs the cursor to its end in pieces of kLines lines and kSums sums,
    // checking each piece; the lines and totals it made.
    QStringList inPieces(TrialBalanceCursor &cursor, qsizetype widest)
    {
        QList<TbLine> lines;
        int pieces = 0;
        while (!cursor.atEnd() && pieces < 1000000) {
            const qint64 before = cursor.sumsRead();
            const QList<TbLine> piece = cursor.next(kLines, kSums);
            ++pieces;
            const qint64 read = cursor.sumsRead() - before;
            EXPECT_LE(piece.size(), kLines) << "piece " << pieces;
            // A line adds up its key's sums of every code under its account
            // at once: a piece may end that many beyond its bound.
            EXPECT_LE(read, kSums + widest) << "piece " << pieces << " read " << read << " sums";
            EXPECT_GE(read + piece.size(), 1) << "piece " << pieces << " did nothing";
            if (::testing::Test::HasFailure())
                break;
            lines += piece;
        }
        EXPECT_TRUE(cursor.atEnd());
        return exactTexts(lines, cursor.totals());
    }
};

} // namespace

TEST_P(TrialBalancePartsTest, ComesInBoundedPiecesWithTheFiguresOfOneGo)
{
    const TrialBalanceData data = load();
    const TrialBalance whole = ComputeTrialBalance(data);
    ASSERT_GT(whole.lines.size(), kLines);
    const qsizetype widest = qsizetype(data.sums.entries().size());

    TrialBalanceCursor reading(data);
    EXPECT_EQ(inPieces(reading, widest), exactTexts(whole.lines, whole));
    // Data only read stays as it was.
    const TrialBalance again = ComputeTrialBalance(data);
    EXPECT_EQ(exactTexts(again.lines, again), exactTexts(whole.lines, whole));

    TrialBalanceCursor taking(load());
    const qint64 held = taking.sumsHeld();
    ASSERT_GT(held, 0);
    EXPECT_EQ(inPieces(taking, widest), exactTexts(whole.lines, whole));
    EXPECT_EQ(taking.sumsHeld(), 0) << "sums left to free in one go";
}

TEST_P(TrialBalancePartsTest, LetsGoOfTheSumsOnTheWayNotAtTheEnd)
{
    const qsizetype lines = ComputeTrialBalance(load()).lines.size();
    TrialBalanceCursor cursor(load());
    const qint64 held = cursor.sumsHeld();
    // The sums of an account no account still to come rolls up go while
    // lines are still to be made.
    qsizetype made = 0;
    bool early = false;
    while (!cursor.atEnd()) {
        made += cursor.next(kLines, kSums).size();
        early = early || (made < lines && cursor.sumsHeld() < held);
    }
    EXPECT_EQ(made, lines);
    EXPECT_TRUE(early) << "no sum let go before the last line";
}

// Read in steps as the report window reads it, a slice of rows or a piece
// of lines a step, the trial balance is that of one go to the bit; itemised
// by date, the first account's lines come while the period is still read,
// each date's once a later date's rows are read.
TEST_P(TrialBalancePartsTest, ReadInStepsGivesTheFiguresOfOneGoTheFirstAccountsByDateAsItsDatesAreRead)
{
    const TrialBalance whole = ComputeTrialBalance(load());
    const QString first = whole.lines.constFirst().account;
    qsizetype firstLines = 0;
    for (const TbLine &l : whole.lines)
        firstLines += l.account == first ? 1 : 0;
    for (const qint64 sliceRows : {qint64(30), kLedgerSliceRows}) {
        SCOPED_TRACE(sliceRows);
        TrialBalanceReading reading(companyDb(), GetParam().options, {{}, sliceRows});
        QString error;
        ASSERT_EQ(reading.begin(&error), ReportOutcome::Done) << error.toStdString();
        QList<TbLine> lines;
        qsizetype whileRead = 0;
        for (int steps = 0; !reading.atEnd() && steps < 1000000; ++steps) {
            QList<TbLine> piece;
            ASSERT_EQ(reading.next(piece, kLines, kSums, &error), ReportOutcome::Done) << error.toStdString();
            EXPECT_LE(piece.size(), kLines);
            if (!reading.isRead())
                whileRead += piece.size();
            lines += piece;
        }
        ASSERT_TRUE(reading.atEnd());
        EXPECT_EQ(exactTexts(lines, reading.totals()), exactTexts(whole.lines, whole));
        if (GetParam().options.specify != TbSpecify::Date) {
            EXPECT_EQ(whileRead, 0); // the lines wait for every row
        } else {
            // All but those of the last slice's dates.
            EXPECT_GE(whileRead, firstLines * 3 / 4) << "of " << firstLines;
            EXPECT_LE(whileRead, firstLines);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TrialBalance, TrialBalancePartsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             std::string name;
                             for (const char *p = param.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });
