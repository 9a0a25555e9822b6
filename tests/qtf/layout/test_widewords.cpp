#include "drawnpieces.h"
#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <utility>
#include <ostream>
#include <vector>

// A word wider than its cell is printed whole on one line, set smaller so
// that it fits: a figure cut in two would read as two figures. What fits is
// laid out as it always was.

using namespace qtf;

namespace {

struct WideCase {
    const char *name;
    const char *markup; // %1: the word, %2: its paragraph's alignment code
    const char *align;  // the alignment the word is drawn in
    const char *word;   // wider than its line
    int width;          // of the whole text
    int ownSize;        // the word's own font size
};

// A figure right-aligned in a table's narrow column, a number left-aligned
// in one, one in a paragraph after other words, and a bold one at size 3.
const WideCase kWideCases[] = {
    {"right in a cell", "[1 {{1:1 Kokku:: [%2 %1]}}]", ">", "999999999999,99", 1000, 67},
    {"left in a cell", "[2 {{1:1 Kokku:: [%2 %1]}}]", "<", "-999999999999,999", 1000, 84},
    {"after words of a paragraph", "[1%2 Summa kokku %1 eurot]", "<", "123456789012345,67", 600, 67},
    {"bold at size 3", "[3* {{2:1 Kokku:: [%2 %1]}}]", ">", "12345678901,99", 1200, 100},
};

// Where the word's line has room: from the left of the piece holding a word
// of one digit in the word's place drawn left-aligned, to the right of what
// the markup draws right-aligned.
std::pair<qreal, qreal> room(const WideCase &c)
{
    const QString markup = QString::fromLatin1(c.markup);
    qreal left = 1e9, right = -1e9;
    static const QRegularExpression trailingSpaces(QStringLiteral(" +$"));
    for (const Piece &p : drawnPieces(markup.arg(QStringLiteral("1"), QStringLiteral("<")), c.width))
        if (p.text.contains(u'1'))
            left = std::min(left, p.x);
    for (const Piece &p : drawnPieces(markup.arg(QStringLiteral("1"), QStringLiteral(">")), c.width))
        right = std::max(right, p.x + QFontMetricsF(p.font).horizontalAdvance(QString(p.text).remove(trailingSpaces)));
    return {left, right};
}

void PrintTo(const WideCase &c, std::ostream *os) { *os << c.name; }

class WideWords : public ::testing::TestWithParam<WideCase> {};

} // namespace

TEST_P(WideWords, AreDrawnWholeOnOneLineInTheLargestSizeThatFits)
{
    const WideCase &c = GetParam();
    const QString word = QString::fromLatin1(c.word);
    const std::vector<Piece> pieces = drawnPieces(QString::fromLatin1(c.markup).arg(word, QString::fromLatin1(c.align)), c.width);
    std::vector<Piece> ofWord;
    for (const Piece &p : pieces)
        if (p.text.contains(word.left(3)) || p.text.contains(word.right(3)))
            ofWord.push_back(p);
    ASSERT_EQ(ofWord.size(), 1u) << "the word is in " << ofWord.size() << " pieces";
    const Piece &p = ofWord.front();
    EXPECT_EQ(p.text.trimmed(), word);
    const auto [left, right] = room(c);
    EXPECT_GE(p.x, left - 0.01);
    const qreal wordWidth = QFontMetricsF(p.font).horizontalAdvance(word);
    EXPECT_LE(p.x + wordWidth, right + 0.01) << p.x << " + " << wordWidth;
    // The largest size that fits: one more would not.
    EXPECT_LT(p.pixelSize, c.ownSize);
    QFont larger = p.font;
    larger.setPixelSize(p.pixelSize + 1);
    EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(word), right - left);
    // The other text in its own size.
    for (const Piece &other : pieces) {
        if (!other.text.contains(word)) {
            EXPECT_EQ(other.pixelSize, c.ownSize) << other.text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, WideWords, ::testing::ValuesIn(kWideCases), [](const ::testing::TestParamInfo<WideCase> &param) {
    QString name = QString::fromLatin1(param.param.name);
    name.replace(u' ', u'_');
    return name.toStdString();
});

// A figure that fits is laid out as before, in its own size and place, and
// a paragraph whose words fit breaks at its spaces as before.
TEST(WideWords, WhatFitsIsLaidOutAsBefore)
{
    const std::vector<Piece> cell = drawnPieces(QStringLiteral("[1 {{1:1 Kokku:: [> 12345,67]}}]"), 1000);
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[1].text, QStringLiteral("12345,67"));
    EXPECT_EQ(cell[1].pixelSize, 67);
    // Right-aligned to the cell's edge, as a figure of one digit is.
    const std::vector<Piece> digit = drawnPieces(QStringLiteral("[1 {{1:1 Kokku:: [> 1]}}]"), 1000);
    ASSERT_EQ(digit.size(), 2u);
    EXPECT_NEAR(cell[1].x + cell[1].width, digit[1].x + digit[1].width, 0.01);

    const std::vector<Piece> words = drawnPieces(QStringLiteral("[1 aaaa bbbb cccc dddd]"), 300);
    ASSERT_GE(words.size(), 2u);
    for (const Piece &p : words)
        EXPECT_EQ(p.pixelSize, 67) << p.text.toStdString();
    EXPECT_GT(words.back().baseline, words.front().baseline);
}
