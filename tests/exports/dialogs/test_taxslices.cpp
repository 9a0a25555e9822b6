// "Maksud" reads the tax rows of its two sides in slices of the documents
// of their types, the window answering between two: the sums are those of one
// read, and a write to the books between any two reads (the sales and the
// purchases among them) fails the report.

#include "exports/taxfigures.h"
#include "exportsfixture.h"

#include "reports/entryslices.h"

#include <QRandomGenerator>
#include <limits>

namespace {

constexpr qint64 kSliceRows = 3;

class TaxSlicesTest : public ExportsTest {
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        // Sales and purchases of April to June at two rates and a code
        // without one, at random (fixed seed); amounts of three decimals.
        QRandomGenerator rng(85);
        const char *codes[] = {"24", "9", "0"};
        for (int i = 0; i < 60; ++i) {
            const QString date = SqlDateText(QDate(2025, 4, 1).addDays(int(rng.bounded(91))));
            QList<TaxRow> rows;
            for (int r = 1 + int(rng.bounded(2)); r > 0; --r) {
                const char *code = codes[rng.bounded(3)];
                const double base = double(rng.bounded(1, 1000000)) / 1000.0;
                rows.append({QString::fromLatin1(code), base, QVariant(), base * QByteArray(code).toDouble() / 100});
            }
            tradeDoc(i % 3 ? QStringLiteral("A") : QStringLiteral("B"), QStringLiteral("D%1").arg(i), date, date,
                     QStringLiteral("K1"), rows);
        }
    }

    static QStringList texts(const QList<TaxCodeSum> &rows)
    {
        QStringList out;
        for (const TaxCodeSum &r : rows)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.taxId, r.description)
                       .arg(r.base.value(), 0, 'g', 17)
                       .arg(r.tax.value(), 0, 'g', 17);
        return out;
    }

    static inline const TaxPeriod kMay{QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31")};
};

} // namespace

TEST_F(TaxSlicesTest, BothSidesInSlicesGiveTheSumsOfOneRead)
{
    for (const TaxPeriod &period : {kMay, TaxPeriod{}}) {
        SCOPED_TRACE(period.from.toStdString());
        TaxReportSums one, sliced;
        QString error;
        int steps = 0;
        ASSERT_EQ(readTaxReportSums(companyDb(), period, [&steps] { return ++steps > 0; }, one, &error,
                                    {{}, std::numeric_limits<int>::max()}),
                  ReportOutcome::Done)
            << error.toStdString();
        EXPECT_EQ(steps, 1);
        int polls = 0;
        ASSERT_EQ(readTaxReportSums(companyDb(), period, [] { return true; }, sliced, &error,
                                    {[&polls] { return ++polls > 0; }, kSliceRows}),
                  ReportOutcome::Done)
            << error.toStdString();
        EXPECT_EQ(texts(sliced.sales), texts(one.sales));
        EXPECT_EQ(texts(sliced.purchases), texts(one.purchases));
        ASSERT_EQ(one.sales.size(), 3);
        ASSERT_EQ(one.purchases.size(), 3);
        // The one-side read gives the same.
        EXPECT_EQ(texts(*readTaxCodeSums(companyDb(), period, TaxSide::Sales, &error)), texts(one.sales));
        EXPECT_EQ(texts(*readTaxCodeSums(companyDb(), period, TaxSide::Purchases, &error)), texts(one.purchases));
        // The window answered after every slice of one document (a third of
        // kSliceRows rows): each side passes over the documents of its types.
        const qint64 documents =
            company->scalar(QStringLiteral("select count(*) from DOCHEADER where DOCTYPE in ('A', 'B', 'C', 'D')")).toLongLong();
        ASSERT_GT(documents, 15);
        EXPECT_GE(polls, documents) << documents << " documents";
    }
}

TEST_F(TaxSlicesTest, AWriteBetweenAnyTwoReadsFailsTheReport)
{
    int polls = 0;
    TaxReportSums sums;
    QString error;
    ASSERT_EQ(
        readTaxReportSums(companyDb(), kMay, [] { return true; }, sums, &error, {[&polls] { return ++polls > 0; }, kSliceRows}),
        ReportOutcome::Done);
    ASSERT_GT(polls, 10);
    // A write after any slice of either side, or at the step between them.
    for (int at = 0; at <= polls; ++at) {
        SCOPED_TRACE(at);
        int calls = 0;
        bool written = false;
        auto write = [&] {
            written = company->exec(QStringLiteral("update DOCROW set SUM = SUM + 1 where ID = (select min(ID) from DOCROW)"));
            return true;
        };
        const ReportOutcome outcome = readTaxReportSums(companyDb(), kMay, [&] { return at != 0 || write(); }, sums, &error,
                                                        {[&] { return ++calls != at || write(); }, kSliceRows});
        ASSERT_TRUE(written);
        EXPECT_EQ(outcome, ReportOutcome::Failed);
        EXPECT_EQ(error, booksChangedText());
        EXPECT_TRUE(sums.sales.isEmpty());
    }
}

TEST_F(TaxSlicesTest, ACancelBetweenSlicesStopsTheReading)
{
    int polls = 0;
    TaxReportSums sums;
    QString error;
    EXPECT_EQ(
        readTaxReportSums(companyDb(), kMay, [] { return true; }, sums, &error, {[&polls] { return ++polls < 3; }, kSliceRows}),
        ReportOutcome::Canceled);
    EXPECT_EQ(polls, 3);
}
