#include "drawnpieces.h"
#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <climits>
#include <vector>

// A table that states its columns' widest texts (the code "w") gives a
// figure's column the room of the columns that do not need theirs before it
// sets the figure smaller, and sets it smaller only as far as it still reads.

using namespace qtf;

namespace {

const Piece *pieceOf(const std::vector<Piece> &pieces, const QString &text)
{
    for (const Piece &p : pieces)
        if (p.text.trimmed() == text)
            return &p;
    return nullptr;
}

const QString kFigure = QStringLiteral("999999999999,00");
const QString kText = QStringLiteral("Selgitus");

// Four columns of equal share at size 1 (67 dots): a caption, a figure too
// wide for its share, a column left empty and one of text that breaks.
QString fourColumns(const QString &codes)
{
    return QStringLiteral("[1 {{1:1:1:1~%1 Kokku:: [> %2]:: :: %3}}]").arg(codes, kFigure, kText);
}

} // namespace

TEST(ColumnWidths, AFigureTakesTheRoomOfEmptyAndNarrowerColumnsAndTextKeepsItsShare)
{
    const int width = 2000;
    const std::vector<Piece> before = drawnPieces(fourColumns(QString()), width);
    const std::vector<WidestTexts> widest = {
        {false, {QStringLiteral("Kokku")}, {}}, {false, {kFigure}, {}}, {false, {}, {}}, {true, {}, {}}};
    const std::vector<Piece> after = drawnPieces(fourColumns(qtfWidest(widest)), width);

    const Piece *shrunk = pieceOf(before, kFigure);
    const Piece *figure = pieceOf(after, kFigure);
    ASSERT_TRUE(shrunk && figure);
    EXPECT_LT(shrunk->pixelSize, 67); // what the table did without the code
    EXPECT_EQ(figure->pixelSize, 67);
    // The caption's column gave what it does not need: the figure starts
    // left of where its share began.
    const Piece *caption = pieceOf(after, QStringLiteral("Kokku"));
    ASSERT_TRUE(caption);
    EXPECT_LT(figure->x, width / 4.0);
    EXPECT_GT(figure->x, caption->x + 100);
    // The text that breaks keeps its place and size.
    const Piece *textBefore = pieceOf(before, kText);
    const Piece *textAfter = pieceOf(after, kText);
    ASSERT_TRUE(textBefore && textAfter);
    EXPECT_DOUBLE_EQ(textAfter->x, textBefore->x);
    EXPECT_EQ(textAfter->pixelSize, 67);
}

TEST(ColumnWidths, WhatNoRoomHoldsIsSetSmallerButNoSmallerThanReadable)
{
    // Two figures too wide for their shares and no column to spare.
    const QString figures = QStringLiteral("[1 {{1:1~%1 [> %2]:: [> %2]}}]");
    const int width = 900;
    const std::vector<Piece> before = drawnPieces(figures.arg(QString(), kFigure), width);
    const std::vector<Piece> after =
        drawnPieces(figures.arg(qtfWidest({{false, {kFigure}, {}}, {false, {kFigure}, {}}}), kFigure), width);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    const int readable = (67 * 80 + 99) / 100;
    EXPECT_LT(before[0].pixelSize, readable); // what the table did without the code
    for (const Piece &p : after) {
        EXPECT_EQ(p.text.trimmed(), kFigure);
        EXPECT_GE(p.pixelSize, readable);
        EXPECT_LT(p.pixelSize, 67);
    }
    // Where some room spares, a figure is set no smaller than the room it
    // then has asks.
    const QString three = QStringLiteral("[1 {{1:1:1~%1 [> %2]:: [> %2]:: x}}]");
    const std::vector<Piece> helped = drawnPieces(
        three.arg(qtfWidest({{false, {kFigure}, {}}, {false, {kFigure}, {}}, {false, {QStringLiteral("x")}, {}}}), kFigure),
        1250);
    ASSERT_EQ(helped.size(), 3u);
    EXPECT_GE(helped[0].pixelSize, readable);
    EXPECT_GT(helped[0].pixelSize, after[0].pixelSize);
}

// A column whose text breaks gives what its longest line leaves of its share,
// and one whose line is longer than its share keeps it while other room
// holds the figures: text that breaks never takes a figure's room.
TEST(ColumnWidths, TextThatBreaksGivesWhatItsLongestLineLeavesAndTakesNothing)
{
    const QString shortName = QStringLiteral("Lühike");
    const QString longName = QStringLiteral("Pikk nimi, mis ei mahu oma veeru laiusesse ühele reale");
    const QString markup = QStringLiteral("[1 {{1:1:1~%1 %2:: [> %3]:: %4}}]");
    const int width = 1500;
    const std::vector<Piece> before = drawnPieces(markup.arg(QString(), shortName, kFigure, longName), width);
    const std::vector<WidestTexts> widest = {{true, {shortName}, {}}, {false, {kFigure}, {}}, {true, {longName}, {}}};
    const std::vector<Piece> after = drawnPieces(markup.arg(qtfWidest(widest), shortName, kFigure, longName), width);
    const Piece *shrunk = pieceOf(before, kFigure);
    const Piece *figure = pieceOf(after, kFigure);
    ASSERT_TRUE(shrunk && figure);
    EXPECT_LT(shrunk->pixelSize, 67);
    EXPECT_EQ(figure->pixelSize, 67);
    // The long name's lines start where they did.
    std::vector<qreal> startsBefore, startsAfter;
    for (const Piece &p : before)
        if (p.x > 2 * width / 3.0 - 1)
            startsBefore.push_back(p.x);
    for (const Piece &p : after)
        if (p.x > 2 * width / 3.0 - 1)
            startsAfter.push_back(p.x);
    ASSERT_FALSE(startsBefore.empty());
    EXPECT_EQ(startsAfter, startsBefore);
}

// Where the room beside the widest lines is not enough, text that breaks
// gives what its widest word leaves, breaking into more lines, before a
// figure is set smaller.
TEST(ColumnWidths, TextBreaksMoreBeforeAFigureIsSetSmaller)
{
    const QString text = QStringLiteral("Pikk selgitus mitmest sõnast, mis murdub ridadeks");
    const QString markup = QStringLiteral("[1 {{1:1~%1 %2:: [> %3]}}]");
    const int width = 1000;
    const std::vector<Piece> before = drawnPieces(markup.arg(QString(), text, kFigure), width);
    const std::vector<Piece> after =
        drawnPieces(markup.arg(qtfWidest({{true, {text}, {}}, {false, {kFigure}, {}}}), text, kFigure), width);
    const Piece *shrunk = pieceOf(before, kFigure);
    const Piece *figure = pieceOf(after, kFigure);
    ASSERT_TRUE(shrunk && figure);
    EXPECT_LT(shrunk->pixelSize, 67);
    EXPECT_EQ(figure->pixelSize, 67);
    EXPECT_GT(after.size(), before.size()); // the text's lines
    for (const Piece &p : after)
        EXPECT_EQ(p.pixelSize, 67) << p.text.toStdString();
}

// The code reads back as written: texts with the markup's own characters,
// bold texts, columns that break and empty ones; tables without it have none.
TEST(ColumnWidths, TheCodeStatesWhatWasWritten)
{
    const std::vector<WidestTexts> widest = {
        {false, {QStringLiteral("a)b`c (d) e/f")}, {QStringLiteral("Kokku")}}, {true, {}, {}}, {false, {}, {}}};
    const Document doc = parse(QStringLiteral("[1 {{1:1:1~") + qtfWidest(widest) + QStringLiteral("a10/30 x:: y:: z}}]"));
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    ASSERT_EQ(doc.blocks.size(), 1u);
    const Table &t = *std::get<std::unique_ptr<Table>>(doc.blocks[0]);
    ASSERT_TRUE(t.format.widest.stated());
    const auto &columns = *t.format.widest.columns;
    ASSERT_EQ(columns.size(), 3u);
    ASSERT_EQ(columns[0].texts.size(), 2u);
    EXPECT_EQ(columns[0].texts[0].first, QStringLiteral("a)b`c (d) e/f"));
    EXPECT_FALSE(doc.formats[size_t(columns[0].texts[0].second)].bold);
    EXPECT_EQ(doc.formats[size_t(columns[0].texts[0].second)].height, 67);
    EXPECT_EQ(columns[0].texts[1].first, QStringLiteral("Kokku"));
    EXPECT_TRUE(doc.formats[size_t(columns[0].texts[1].second)].bold);
    EXPECT_FALSE(columns[0].breaks);
    EXPECT_TRUE(columns[1].breaks);
    EXPECT_TRUE(columns[1].texts.empty());
    EXPECT_FALSE(columns[2].breaks);
    EXPECT_TRUE(columns[2].texts.empty());
    EXPECT_EQ(t.format.widest.sides, 2 * 10 + 2 * 30);
    EXPECT_EQ(plainText(doc), QStringLiteral("x\ty\tz\n"));

    // A size of its own, as "[N" sets it.
    const Document sized = parse(QStringLiteral("[1 {{1:1~")
                                 + qtfWidest({{false, {QStringLiteral("x")}, {}}, {true, {QStringLiteral("y z")}, {}}}, 2)
                                 + QStringLiteral(" x:: y}}]"));
    ASSERT_TRUE(sized.error.isEmpty()) << sized.error.toStdString();
    const auto &sizedColumns = *std::get<std::unique_ptr<Table>>(sized.blocks[0])->format.widest.columns;
    ASSERT_EQ(sizedColumns.size(), 2u);
    EXPECT_EQ(sized.formats[size_t(sizedColumns[0].texts[0].second)].height, 84);
    EXPECT_TRUE(sizedColumns[1].breaks);
    ASSERT_EQ(sizedColumns[1].texts.size(), 1u);
    EXPECT_EQ(sizedColumns[1].texts[0].first, QStringLiteral("y z"));

    const Document plain = parse(QStringLiteral("{{1:1 x:: y}}"));
    EXPECT_FALSE(std::get<std::unique_ptr<Table>>(plain.blocks[0])->format.widest.stated());
}

// A column covered in every row by a span from its left goes from the table;
// the columns after it keep their own stated texts, whole or read in steps.
TEST(ColumnWidths, AColumnThatASpanCoversEverywhereTakesNoOtherColumnsTexts)
{
    const std::vector<WidestTexts> widest = {
        {false, {QStringLiteral("Kokku")}, {}}, {false, {}, {}}, {false, {kFigure}, {}}, {true, {}, {}}};
    // "Kokku" spans the second column in both rows.
    const QString markup = QStringLiteral("[1 {{1:1:1:1~%1-1 Kokku:: :: [> %2]:: %3::-1 Kokku:: :: [> %2]:: %3}}]")
                               .arg(qtfWidest(widest), kFigure, kText);
    const Document doc = parse(markup);
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    const Table &t = *std::get<std::unique_ptr<Table>>(doc.blocks[0]);
    ASSERT_EQ(t.widths.size(), 3u);
    ASSERT_TRUE(t.format.widest.stated());
    const auto &columns = *t.format.widest.columns;
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[1].texts, (std::vector<std::pair<QString, int>>{{kFigure, columns[1].texts.at(0).second}}));
    EXPECT_TRUE(columns[2].breaks);

    for (const Piece &p : drawnPieces(markup, 2000))
        EXPECT_EQ(p.pixelSize, 67) << p.text.toStdString();

    // Read in steps, the table's columns are the same.
    Layout whole(doc);
    const QRect body(0, 0, 2000, 3000);
    ASSERT_EQ(whole.measure(body), 1);
    Stream stream(markup);
    Layout steps(stream);
    steps.beginMeasure(body);
    while (!steps.measureMore(INT_MAX)) {}
    ASSERT_EQ(steps.pageCount(), 1);
    EXPECT_TRUE(pageImage(steps, 1, body.size()) == pageImage(whole, 1, body.size()));
}
