// Trade documents with amounts of three decimals, as converted books hold
// them, read by the tax report and the "KMD INF" annex in slices of 1, 2 and
// 3 and of the default size: each figure is the exact decimal sum of its
// rows rounded once, whatever the slices, and each total is made of its
// lines' exact sums.

#include "exports/taxfigures.h"
#include "exportsfixture.h"

#include "data/codepage.h"
#include "support/exactmoney.h"

#include <map>

using namespace exactmoney;

namespace {

// A tax row of a document: its code's rate, base and tax in thousandths.
struct TaxLine {
    int rate;
    qint64 base, tax;
};

struct Document {
    QString type; // "A" sale, "B" purchase
    QString date;
    std::vector<TaxLine> rows;
};

struct Books {
    const char *name = "";
    std::vector<Document> documents;
};

std::vector<Books> books()
{
    const QString day1 = QStringLiteral("2025-05-05"), day2 = QStringLiteral("2025-05-06");
    // Four sales and four purchases on two days: the sales at 20 % sum to
    // 211,405, at 9 % to 201,215; the purchases' tax to 211,405.
    Books named{"four sales and four purchases on two days", {}};
    const qint64 at20[] = {22653, 65548, 46571, 76633}, at9[] = {81875, 56515, 58426, 4399};
    for (int i = 0; i < 4; ++i) {
        const QString date = i < 2 ? day1 : day2;
        named.documents.push_back({"A", date, {{20, at20[i], 1000}, {9, at9[i], 2000}}});
        named.documents.push_back({"B", date, {{20, 3000, at20[i]}}});
    }
    // Large rows whose sums by two end on half a cent: their doubles, and
    // amounts read to the millionth of their doubles, add up to the other cent.
    Books large{"large rows on half a cent",
                {{"A", day1, {{20, 82140099606506, 41985499540003}}},
                 {"A", day2, {{20, 10398499, 60760312}}},
                 {"B", day1, {{9, 10198074726946, 82140099606506}}},
                 {"B", day2, {{9, 30844459, 10398499}}}}};
    std::vector<Books> out{named, large};
    // Random months: many documents on few days, at 20, 9 and 24 %.
    for (quint32 seed : {21u, 22u}) {
        Books b{"random", {}};
        QRandomGenerator rng(seed);
        const std::vector<qint64> amounts = randomAmounts(seed, 240);
        const int rates[] = {20, 9, 24};
        for (size_t i = 0; i + 1 < amounts.size(); i += 2) {
            const QString date = QDate(2025, 5, 5).addDays(int(rng.bounded(3))).toString(Qt::ISODate);
            b.documents.push_back({rng.bounded(2) ? QStringLiteral("A") : QStringLiteral("B"),
                                   date,
                                   {{rates[rng.bounded(3)], amounts[i], amounts[i + 1]}}});
        }
        out.push_back(std::move(b));
    }
    return out;
}

class ExactTaxSums : public ExportsTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        b = books().at(GetParam());
        int n = 0;
        for (const Document &d : b.documents) {
            QList<TaxRow> rows;
            for (const TaxLine &r : d.rows)
                rows.append({QString::number(r.rate), amount(r.base), r.rate, amount(r.tax)});
            tradeDoc(d.type, QStringLiteral("D%1").arg(++n), d.date, d.date, QStringLiteral("OSTJA"), rows);
        }
    }

    // The exact sums in thousandths of one side, per tax code.
    std::map<QString, std::pair<qint64, qint64>> sums(const QString &type) const
    {
        std::map<QString, std::pair<qint64, qint64>> out;
        for (const Document &d : b.documents)
            if (d.type == type)
                for (const TaxLine &r : d.rows) {
                    out[QString::number(r.rate)].first += r.base;
                    out[QString::number(r.rate)].second += r.tax;
                }
        return out;
    }

    Books b;
};

} // namespace

TEST_P(ExactTaxSums, Kmd2IsTheExactSumOfTheMonthRoundedOnceWhateverTheSlices)
{
    SCOPED_TRACE(b.name);
    const auto sales = sums(QStringLiteral("A")), purchases = sums(QStringLiteral("B"));
    auto base = [&](const char *rate) { return sales.count(rate) ? sales.at(rate).first : 0; };
    qint64 inputTax = 0;
    for (const auto &[code, s] : purchases)
        inputTax += s.second;
    for (const qint64 size : kSliceSizes) {
        SCOPED_TRACE(size);
        const KmdInfResult r = buildKmdInf(companyDb(), {QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31")},
                                           QStringLiteral("12345678"), {}, {}, size > 0 ? int(size) : kKmdInfSliceDocuments);
        ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
        const QStringList kmd2 = fromWindows1252(r.bytes).split(u'\n').value(1).split(u';');
        ASSERT_EQ(kmd2.size(), 27);
        EXPECT_EQ(kmd2[5], figureText(base("20")));
        EXPECT_EQ(kmd2[6], figureText(base("9")));
        EXPECT_EQ(kmd2[12], figureText(inputTax));
        // The month of the four sales and purchases: as the tax report has it.
        if (GetParam() == 0) {
            EXPECT_EQ(kmd2.join(u';'), QStringLiteral("KMD2;TRUE;TRUE;FALSE;FALSE;211,41;201,22;;;;;;211,41;;;;;;;;;;;;;;"));
        }
        // Sales at another rate: named with their exact sum.
        QList<RateBase> outside;
        if (const qint64 at24 = base("24"); figure(at24) != 0)
            outside.append({24.0, qint64(std::llround(figure(at24) * 100))});
        ASSERT_EQ(r.outsideKmd2.size(), outside.size());
        for (qsizetype i = 0; i < outside.size(); ++i)
            EXPECT_EQ(r.outsideKmd2[i].cents, outside[i].cents);
    }
}

TEST_P(ExactTaxSums, TaxReportRowsAndTotalsAreTheExactSumsRoundedOnceWhateverTheSlices)
{
    SCOPED_TRACE(b.name);
    const auto sales = sums(QStringLiteral("A")), purchases = sums(QStringLiteral("B"));
    for (const qint64 size : kSliceSizes) {
        SCOPED_TRACE(size);
        EntrySlicing slicing;
        if (size > 0)
            slicing.sliceRows = size;
        TaxReportSums read;
        QString error;
        ASSERT_EQ(readTaxReportSums(
                      companyDb(), {QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31")}, [] { return true; }, read,
                      &error, slicing),
                  ReportOutcome::Done)
            << error.toStdString();
        TaxTotals overall;
        const QString salesText = taxReportSideQtf(read.sales, TaxSide::Sales, overall);
        const QString purchasesText = taxReportSideQtf(read.purchases, TaxSide::Purchases, overall);
        qint64 total[2][2] = {{0, 0}, {0, 0}};
        for (const auto &[side, text, expected, sign] :
             {std::tuple{0, salesText, sales, 1}, std::tuple{1, purchasesText, purchases, -1}}) {
            for (const auto &[code, s] : expected) {
                EXPECT_TRUE(text.contains(
                    QStringLiteral(":: [> %1]:: [> %2]]").arg(figureText(sign * s.first), figureText(sign * s.second))))
                    << code.toStdString() << " " << text.toStdString();
                total[side][0] += sign * s.first;
                total[side][1] += sign * s.second;
            }
            // "Kokku": the exact sum of the side's rows.
            EXPECT_TRUE(text.contains(QStringLiteral("[* %1 :: :: [> %2]:: [> %3]]")
                                          .arg(QStringLiteral("Kokku"), figureText(total[side][0]), figureText(total[side][1]))))
                << text.toStdString();
        }
        // The overall "Kokku": sales less purchases, exact.
        EXPECT_TRUE(
            purchasesText.contains(QStringLiteral("[* [2 Kokku :: :: [> %1]:: [> %2]]]")
                                       .arg(figureText(total[0][0] + total[1][0]), figureText(total[0][1] + total[1][1]))))
            << purchasesText.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Books, ExactTaxSums, ::testing::Range(size_t(0), books().size()));
