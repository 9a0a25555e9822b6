#include "../../../fuzz/qtf_input.h"
#include "../../../fuzz/replay.h"
#include "qtf/qtf.h"
#include "qtf/layout/qtflayout.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace qtf;

namespace {

const Paragraph &para(const Block &b) { return std::get<Paragraph>(b); }
const Table &table(const Block &b) { return *std::get<std::unique_ptr<Table>>(b); }
bool isTable(const Block &b) { return std::holds_alternative<std::unique_ptr<Table>>(b); }

} // namespace

TEST(QtfParse, FormattingCodes)
{
    const Document d = parse(u"[2* a][+117/_ b][C-@3 c][* x [* y]]");
    ASSERT_EQ(d.blocks.size(), 1u);
    const Paragraph &p = para(d.blocks[0]);
    ASSERT_EQ(p.runs.size(), 5u);
    const CharFormat &a = d.formats[size_t(p.runs[0].format)];
    EXPECT_EQ(a.height, 84);
    EXPECT_TRUE(a.bold);
    const CharFormat &b = d.formats[size_t(p.runs[1].format)];
    EXPECT_EQ(b.height, 117);
    EXPECT_TRUE(b.italic && b.underline && !b.bold);
    const CharFormat &c = d.formats[size_t(p.runs[2].format)];
    EXPECT_EQ(c.face, Face::Mono);
    EXPECT_TRUE(c.strikeout);
    EXPECT_EQ(c.ink, qRgb(255, 0, 0));
    // Toggles: the inner "*" turns bold off again.
    EXPECT_TRUE(d.formats[size_t(p.runs[3].format)].bold);
    EXPECT_EQ(p.runs[4].text, QStringLiteral("y"));
    EXPECT_FALSE(d.formats[size_t(p.runs[4].format)].bold);
    // Only the first space ends the codes; others are text.
    EXPECT_EQ(plainText(parse(u"[3 [* a ]]")), QStringLiteral("a \n"));
}

TEST(QtfParse, ParagraphAlignmentFollowsTheStateWhereItEnds)
{
    struct Case {
        const char16_t *qtf;
        Align align;
    };
    const Case cases[] = {
        {u"[> x]&", Align::Left},           {u"[> x&]", Align::Right},      {u"[> x]", Align::Right},
        {u"{{1 [> x]:: y}}", Align::Right}, {u"{{1 [> x]}}", Align::Right}, {u"[= x&]", Align::Center},
    };
    for (const Case &c : cases) {
        const Document d = parse(c.qtf);
        ASSERT_FALSE(d.blocks.empty());
        const Block &b = d.blocks[0];
        const Paragraph &p = isTable(b) ? para(table(b).rows[0][0].blocks[0]) : para(b);
        EXPECT_EQ(int(p.format.align), int(c.align)) << QString::fromUtf16(c.qtf).toStdString();
    }
}

TEST(QtfParse, ParagraphsAroundTables)
{
    // Text before "{{" is a paragraph of its own, text after "}}" starts a new one.
    Document d = parse(u"before{{1 x}}after");
    ASSERT_EQ(d.blocks.size(), 3u);
    EXPECT_FALSE(isTable(d.blocks[0]));
    EXPECT_TRUE(isTable(d.blocks[1]));
    EXPECT_EQ(plainText(d), QStringLiteral("before\nx\nafter\n"));
    // "}}&" only closes the table; "}}&&" adds one blank line; "]" in between changes nothing.
    EXPECT_EQ(parse(u"{{1 x}}&").blocks.size(), 1u);
    EXPECT_EQ(parse(u"{{1 x}}&&").blocks.size(), 2u);
    EXPECT_EQ(parse(u"[1 {{1 x}}]&&").blocks.size(), 2u);
    // "&" makes empty paragraphs in the font in force.
    d = parse(u"[4 &&]");
    ASSERT_EQ(d.blocks.size(), 2u);
    EXPECT_TRUE(para(d.blocks[0]).empty());
    EXPECT_EQ(d.formats[size_t(para(d.blocks[0]).markFormat)].height, 134);
}

TEST(QtfParse, RunOpenedBeforeATableClosesInsideACell)
{
    const Document d = parse(u"[* {{1:1 a:: b] c}} d");
    ASSERT_TRUE(d.error.isEmpty());
    const Table &t = table(d.blocks[0]);
    const Paragraph &a = para(t.rows[0][0].blocks[0]);
    EXPECT_TRUE(d.formats[size_t(a.runs[0].format)].bold);
    const Paragraph &b = para(t.rows[0][1].blocks[0]);
    ASSERT_EQ(b.runs.size(), 2u);
    EXPECT_TRUE(d.formats[size_t(b.runs[0].format)].bold);
    EXPECT_FALSE(d.formats[size_t(b.runs[1].format)].bold);
}

TEST(QtfParse, UnclosedRunsAndTablesCloseAtTheEnd)
{
    const Document d = parse(u"[0 {{1:1 a:: b:: c");
    EXPECT_TRUE(d.error.isEmpty());
    ASSERT_EQ(d.blocks.size(), 1u);
    const Table &t = table(d.blocks[0]);
    ASSERT_EQ(t.rows.size(), 2u);
    // The last row is padded with an empty cell one line high.
    EXPECT_TRUE(para(t.rows[1][1].blocks[0]).empty());
    EXPECT_EQ(d.formats[size_t(para(t.rows[1][1].blocks[0]).markFormat)].height, 50);
}

TEST(QtfParse, TableAndCellCodes)
{
    const Document d = parse(u"{{3:2^ a::b5 b:: c::! d::~ e:: f}}");
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    const Table &t = table(d.blocks[0]);
    EXPECT_EQ(t.widths, (std::vector<int>{3, 2}));
    // "~" in a later cell still applies to the whole table.
    EXPECT_EQ(t.format.frame, 0);
    EXPECT_EQ(t.format.grid, 0);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(int(t.rows[0][0].format.valign), int(VAlign::Top));
    // A cell format carries on to the next cells, across rows, until "!".
    EXPECT_EQ(t.rows[0][1].format.border[3], 5);
    EXPECT_EQ(t.rows[1][0].format.border[3], 5);
    EXPECT_EQ(int(t.rows[1][0].format.valign), int(VAlign::Top));
    EXPECT_EQ(t.rows[1][1].format.border[3], 0);
    EXPECT_EQ(int(t.rows[1][1].format.valign), int(VAlign::Center));
    // Border and margin: "l0/0" sets both, "t/7" only the margin.
    const Document m = parse(u"{{1l5/9;t/7 x}}");
    const CellFormat &f = table(m.blocks[0]).rows[0][0].format;
    EXPECT_EQ(f.border[0], 5);
    EXPECT_EQ(f.margin[0], 9);
    EXPECT_EQ(f.border[1], 0);
    EXPECT_EQ(f.margin[1], 7);
    // Defaults of a ruled table.
    const Document r = parse(u"{{1 x}}");
    EXPECT_EQ(table(r.blocks[0]).format.frame, 10);
    EXPECT_EQ(table(r.blocks[0]).format.grid, 4);
}

TEST(QtfParse, SpansAreClampedAndCoverTheirCells)
{
    // "|5" in a two-row table acts as "|1"; "-9" covers to the table edge.
    const Document d = parse(u"{{1:1:1|5 a::-9 b:: gone:: c:: gone2:: d}}");
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    const Table &t = table(d.blocks[0]);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0][0].rowSpan, 1);
    EXPECT_EQ(t.rows[0][1].colSpan, 1);
    EXPECT_TRUE(t.rows[0][2].covered);
    EXPECT_TRUE(t.rows[1][0].covered);
    EXPECT_TRUE(t.rows[0][2].blocks.empty());
    EXPECT_EQ(plainText(d), QStringLiteral("a\tb\ngone2\td\n"));
    // A row that no cell starts in goes, and the span through it shrinks.
    const Document e = parse(u"{{1|2 a:: :: }}");
    EXPECT_EQ(table(e.blocks[0]).rows.size(), 1u);
    EXPECT_EQ(table(e.blocks[0]).rows[0][0].rowSpan, 0);
    // Likewise a column: its width goes to its left neighbour.
    const Document c = parse(u"{{1:2:3-1 a:: :: c::-1 d:: :: f}}");
    const Table &ct = table(c.blocks[0]);
    EXPECT_EQ(ct.widths, (std::vector<int>{3, 3}));
    ASSERT_EQ(ct.rows.size(), 2u);
    ASSERT_EQ(ct.rows[0].size(), 2u);
    EXPECT_EQ(ct.rows[0][0].colSpan, 0);
    EXPECT_EQ(plainText(c), QStringLiteral("a\tc\nd\tf\n"));
}

TEST(QtfParse, NestedTables)
{
    const Document d = parse(u"{{1:1 x{{1:1~ a:: b}}y:: z}}");
    ASSERT_TRUE(d.error.isEmpty());
    const Table &t = table(d.blocks[0]);
    const auto &cell = t.rows[0][0].blocks;
    ASSERT_EQ(cell.size(), 3u);
    EXPECT_TRUE(isTable(cell[1]));
    EXPECT_EQ(table(cell[1]).format.frame, 0);
}

TEST(QtfParse, EscapesAndSpecialCharacters)
{
    EXPECT_EQ(plainText(parse(u"a`[b`]`&\\x_y")), QString::fromUtf16(u"a[b]&x\u00a0y\n"));
    EXPECT_EQ(plainText(parse(u"a\x01[*]&\x01z")), QStringLiteral("a[*]&z\n"));
    EXPECT_EQ(plainText(parse(u"x-|y @$20AC;")), QString::fromUtf16(u"x\ty \u20ac\n"));
    // Single special characters that are not pairs are text.
    EXPECT_EQ(plainText(parse(u"{ } : | - + ^ @ $")), QStringLiteral("{ } : | - + ^ @ $\n"));
}

TEST(QtfParse, PageBreakMarksTheNextTopLevelBlock)
{
    const Document d = parse(u"a^^b{{1 x^^y}}");
    ASSERT_EQ(d.blocks.size(), 3u);
    EXPECT_FALSE(para(d.blocks[0]).format.pageBreak);
    EXPECT_TRUE(para(d.blocks[1]).format.pageBreak);
    EXPECT_FALSE(table(d.blocks[2]).format.pageBreak);
    EXPECT_EQ(table(d.blocks[2]).rows[0][0].blocks.size(), 2u);
}

TEST(QtfParse, FatalErrorsKeepTheTextReadAndReportTheFault)
{
    struct Case {
        const char16_t *qtf;
        const char *message;
    };
    const Case cases[] = {
        {u"abc]def", "ERROR: Unmatched ']': ]def"},
        {u"x::y", "ERROR: Cell separator outside of table: y"},
        {u"[1", "ERROR: Unexpected end of text: "},
        {u"{{1:x", "ERROR: Invalid table width: x"},
        {u"{{1 a::Q b}}", "ERROR: Invalid cell format:  b}}"},
        {u"[+x y]", "ERROR: Missing number: x y]"},
        {u"a}}b", "ERROR: Unmatched '}}': }}b"},
    };
    for (const Case &c : cases) {
        const Document d = parse(c.qtf);
        EXPECT_EQ(d.error, QString::fromUtf8(c.message)) << QString::fromUtf16(c.qtf).toStdString();
        ASSERT_FALSE(d.blocks.empty());
        const Paragraph &last = para(d.blocks.back());
        EXPECT_EQ(last.runs[0].text, d.error);
        EXPECT_EQ(d.formats[size_t(last.runs[0].format)].ink, qRgb(255, 0, 0));
    }
    // The paragraph in progress is kept, open tables are dropped.
    const Document d = parse(u"keep{{1 a:: b&in progress]");
    EXPECT_EQ(plainText(d), QStringLiteral("keep\nin progress\nERROR: Unmatched ']': ]\n"));
}

// Cases the fuzzer found (and its seeds), replayed through parser and
// layout; the corpus is large, so it runs in parts, each a test of its own.
namespace {
constexpr int kQtfCorpusShards = 16;
class QtfFuzzCorpus : public ::testing::TestWithParam<int> {};
} // namespace

TEST_P(QtfFuzzCorpus, EveryCaseParsesAndLaysOut)
{
    EXPECT_GE(fuzzinput::corpusFiles("qtf").size(), 6);
    EXPECT_GE(fuzzinput::replayCorpus("qtf", fuzzinput::qtfFaults, GetParam(), kQtfCorpusShards), 1);
}

INSTANTIATE_TEST_SUITE_P(Shard, QtfFuzzCorpus, ::testing::Range(0, kQtfCorpusShards));
