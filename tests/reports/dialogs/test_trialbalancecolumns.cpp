// The trial balance's heading and body are two tables that state the same
// columns: laid out at one width, each heading of a column of figures ends
// where the figures under it end, whatever the itemisation.

#include "../../qtf/layout/drawnpieces.h"
#include "reports/statementprint.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct ColumnsCase {
    const char *name;
    TbSpecify specify;
    const char *key; // the key cell of the line
};

// Where each piece whose text reads as one of `texts` ends, in the order drawn.
std::vector<qreal> rightEdges(const std::vector<Piece> &pieces, const QRegularExpression &texts)
{
    std::vector<qreal> out;
    for (const Piece &p : pieces)
        if (texts.match(p.text.trimmed()).hasMatch())
            out.push_back(p.x + p.width);
    return out;
}

} // namespace

TEST(TrialBalanceColumns, EachHeadingEndsWhereItsFiguresEnd)
{
    const ColumnsCase cases[] = {{"unitemised", TbSpecify::None, ""},
                                 {"by date", TbSpecify::Date, "15.06.2015"},
                                 {"by client", TbSpecify::Client, "Ostja OÜ"}};
    for (const ColumnsCase &c : cases) {
        SCOPED_TRACE(c.name);
        TrialBalanceData data;
        data.options.specify = c.specify;
        data.accounts = {{QStringLiteral("1000"), QStringLiteral("Kassa"), QStringLiteral("D"), QStringLiteral("A")},
                         {QStringLiteral("1700"), QStringLiteral("Maa"), QStringLiteral("D"), QStringLiteral("A")}};
        // Openings small, turnovers many times the largest amount: wider
        // than the columns state.
        TrialBalance tb;
        TbLine l;
        l.account = QStringLiteral("1000");
        l.accountCell = QStringLiteral("1000 Kassa");
        l.keyCell = QString::fromUtf8(c.key);
        l.openD = 100;
        l.turnD = 9999999999999.99;
        l.turnC = 999999999999.99;
        l.closeD = 9000000000100;
        tb.lines = {l};
        tb.openD = 100;
        tb.turnD = 9999999999999.99;
        tb.turnC = 999999999999.99;
        tb.closeD = 9000000000100;
        const QString columns = TrialBalanceColumns(data);
        constexpr int kWidth = 4400;
        const std::vector<qreal> headings = rightEdges(
            drawnPieces(TrialBalanceHeader({QStringLiteral("Firma"), QString(), {}, {}}, {}, c.specify, columns), kWidth),
            QRegularExpression(QStringLiteral("^(Deebet|Kreedit)$")));
        const std::vector<qreal> figures = rightEdges(drawnPieces(TrialBalanceBody(tb, columns), kWidth),
                                                      QRegularExpression(QStringLiteral("^-?[0-9]+,[0-9]{2}$")));
        ASSERT_EQ(headings.size(), 6u);
        ASSERT_EQ(figures.size(), 12u); // the line and the totals
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(headings[i], figures[i], 1.0) << "column " << i + 2;
            EXPECT_NEAR(headings[i], figures[i + 6], 1.0) << "column " << i + 2 << " of the totals";
        }
    }
}
