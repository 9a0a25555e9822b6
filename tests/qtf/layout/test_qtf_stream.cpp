#include "../../../fuzz/qtf_input.h"
#include "qtf/qtf.h"
#include "drawnpieces.h"
#include "qtf/layout/qtflayout.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <gtest/gtest.h>
#include <vector>

using namespace qtf;

namespace {

// A long table of ledger rows with a spanning account line every 37 rows.
QString ledgerRows(int rows)
{
    QString body = QStringLiteral("[1 {{2:2:2:3:2:2:3:3:3~;");
    for (int i = 0; i < rows; ++i) {
        if (i % 37 == 0)
            body += QStringLiteral(" ::-2 Konto 1%1 Pank:: :: :: [> 1%1,00]:: [> ]:: :: :: ::").arg(i);
        body += QStringLiteral(" %1:: 0%2.01.2024:: A-%1:: [* Müügiarve]:: [> %3,50]:: [> ]:: Klient:: OSA:: PRJ::")
                    .arg(i + 1)
                    .arg(i % 9 + 1)
                    .arg(i * 13);
    }
    return body + QStringLiteral(" }} ]");
}

// Documents [first, last) of a day book of one account: each a bold heading
// over its one posting line and an empty row, all in one long table.
QString dayBookRows(int first, int last)
{
    QString rows;
    for (int i = first; i < last; ++i)
        rows += QStringLiteral(
                    " [1* Memoriaalorder:: %1:: %1:: 0%2.03.2016]:: :: :: 1001:: [> %3,25]:: [> ]:: :: :: :: :: :: :: :: :: ::")
                    .arg(i + 1)
                    .arg(i % 9 + 1)
                    .arg(i * 7);
    return rows;
}

// The texts read both ways, each a case of its own.
const char *const kStreamCases[] = {"Empty",
                                    "PlainText",
                                    "EscapesTableAndFormat",
                                    "UnmatchedTableEnd",
                                    "FormatEndInsideATable",
                                    "SpansBeyondTheTable",
                                    "RowSpanOverEmptyCells",
                                    "ColumnSpans",
                                    "NestedTableAndCellFormats",
                                    "UnclosedTable",
                                    "UnclosedTableAndStrayFormatEnd",
                                    "RawTextGroups",
                                    "ManyParagraphs",
                                    "ManyParagraphsAndAStrayEnd",
                                    "LongTableWithRowSpans",
                                    "LateRowSpanCoversARow",
                                    "LedgerOf300Rows",
                                    "LedgerOf4000Rows",
                                    "FaultDeepInALongTable",
                                    "TextAroundALongTable",
                                    "EscapesGroupHexAndCodes",
                                    "FormatSetByALaterCell",
                                    "RowSpanSetByALaterCell",
                                    "ColumnSpanSetByALaterCell",
                                    "BreaksAroundATable",
                                    "NulCharacterInATable"};

QString streamCaseText(int index)
{
    const QString many = QStringLiteral("[2 ") + QStringLiteral("Lõik&").repeated(200) + QStringLiteral("]");
    QString spanned = QStringLiteral("{{1:1:1 ");
    for (int i = 0; i < 120; ++i)
        spanned += (i % 50 == 7 ? QStringLiteral("|2 a%1:: b:: c:: ") : QStringLiteral("a%1:: b:: c:: ")).arg(i);
    spanned += QStringLiteral("::~ x}}");
    // A row that a span of a late row covers whole goes, after a long table
    // read so far with nothing taken away.
    const QString lateRowGoes = QStringLiteral("{{1:1 a:: b") + QStringLiteral(":: a:: b").repeated(150)
        + QStringLiteral("::-1|1 e:: f:: g:: h:: i:: j}}");
    const QString cases[] = {
        QString(),
        QStringLiteral("Tere"),
        QStringLiteral("a&&b^^c{{1 x^^y}}[P d]&{{1:1 e:: f}}"),
        QStringLiteral("before{{1 x}}after}}&&"),
        QStringLiteral("[* {{1:1 a:: b] c}} d"),
        QStringLiteral("{{1:1:1|5 a::-9 b:: gone:: c:: gone2:: d}}"),
        QStringLiteral("{{1|2 a:: :: }}"),
        QStringLiteral("{{1:2:3-1 a:: :: c::-1 d:: :: f}}"),
        QStringLiteral("{{1:1 x{{1:1~ a:: b}}y:: z}}&{{3:2^ a::b5 b:: c::! d::~ e:: f}}"),
        QStringLiteral("[0 {{1:1 a:: b:: c"),
        QStringLiteral("keep{{1 a:: b&in progress]"),
        QStringLiteral("\x01one\ntwo\nthree\x01&\x01four\nfive\x01"),
        many,
        many + QStringLiteral("x]"),
        spanned,
        lateRowGoes,
        ledgerRows(300),
        // More than 4,096 rows with the account lines: the rows take more
        // than one chunk.
        ledgerRows(4000),
        // A fault deep in a long table drops the whole table.
        QStringLiteral("Enne&") + ledgerRows(200).chopped(4) + QStringLiteral(":: [* pooleli ]]]"),
        QStringLiteral("Enne&") + ledgerRows(200) + QStringLiteral("&pärast::"),
        // Cut anywhere when read in parts: escapes, a group, a hex character,
        // a number, codes, and a format or span that a later cell sets.
        QStringLiteral("a`:b\\c\x01x::y\ny\x01@$41;@$10FFFF;[+120* z]&{{10:20 a:: b}}"),
        QStringLiteral("{{1:1 a:: b:: c:: d::f30g7 e:: f}}"),
        QStringLiteral("{{1:1 a:: b::|3 c:: d:: e:: f:: g:: h}}"),
        QStringLiteral("{{1:1 a::-1 b:: c:: d:: e}}"),
        QStringLiteral("^^{{1 a:: b:: c}}^^x"),
        QStringLiteral("{{1:1 a:: b:: c:: d}}&{{1 e") + QChar(0) + QStringLiteral("f}}"),
    };
    static_assert(std::size(cases) == std::size(kStreamCases));
    return cases[index];
}

class QtfStreamText : public ::testing::TestWithParam<int> {};

std::string streamCaseName(const ::testing::TestParamInfo<int> &info) { return kStreamCases[info.param]; }

} // namespace

// Read as a stream, a piece at a time and in any order, a document is the
// very document parse() gives: blocks, formats, cells, spans and the fault.
TEST_P(QtfStreamText, ReadsWhatParseReads)
{
    const QString text = streamCaseText(GetParam());
    const Document whole = parse(text);
    const QString diff = fuzzinput::streamDiffers(text, whole);
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString() << " in " << text.left(200).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachText, QtfStreamText, ::testing::Range(0, int(std::size(kStreamCases))), streamCaseName);

// Measured page by page from a stream, the pages are the pages one measure
// of the whole document finds, and each paints alone as it does.
TEST(QtfStream, PagesMeasuredInPartsAreThePagesMeasuredAtOnce)
{
    const QString text = QStringLiteral("Pealkiri&") + ledgerRows(400) + QStringLiteral("&[3 Lõpp]");
    const QRect body(200, 400, 4560, 6415);
    const Document doc = parse(text);
    Layout whole(doc);
    const int pages = whole.measure(body);
    ASSERT_GE(pages, 5);

    Stream stream(text);
    Layout parts(stream);
    parts.beginMeasure(body);
    EXPECT_FALSE(parts.measureMore(1));
    EXPECT_EQ(parts.pageCount(), 1);
    // Asked again for what is known: nothing more is laid out.
    EXPECT_FALSE(parts.measureMore(1));
    EXPECT_EQ(parts.pageCount(), 1);
    EXPECT_FALSE(parts.measureMore(3));
    EXPECT_EQ(parts.pageCount(), 3);
    // A pass that stops itself after each page.
    EXPECT_FALSE(parts.measureMore(INT_MAX, [] { return false; }));
    EXPECT_EQ(parts.pageCount(), 4);
    EXPECT_TRUE(parts.measureMore(INT_MAX));
    EXPECT_TRUE(parts.measured());
    ASSERT_EQ(parts.pageCount(), pages);

    for (int n : {pages, 1, 3, 2, pages - 1})
        EXPECT_TRUE(pageImage(parts, n) == pageImage(whole, n)) << "page " << n;
}

// An open stream laid out as its parts come: every page found whole before
// the text ends (all but the last page found) is already the page of the
// whole document; the parts of a ledger change nothing that came before.
TEST(QtfStream, PagesOfAnOpenTextAreThePagesOfTheWholeText)
{
    const QString text = QStringLiteral("Pealkiri&") + ledgerRows(600) + QStringLiteral("&[3 Lõpp]");
    const QRect body(200, 400, 4560, 6415);
    const Document doc = parse(text);
    Layout whole(doc);
    const int pages = whole.measure(body);
    ASSERT_GE(pages, 8);

    for (const qsizetype part : {997, 20011}) {
        SCOPED_TRACE(part);
        Stream stream(text.left(part), Stream::Open{});
        Layout layout(stream);
        layout.beginMeasure(body);
        int checked = 0;
        for (qsizetype at = part; at < text.size(); at += part) {
            EXPECT_FALSE(layout.measureMore(INT_MAX));
            // The pages before the last found are whole: check the new ones.
            for (; checked < layout.pageCount() - 1; ++checked)
                ASSERT_TRUE(pageImage(layout, checked + 1) == pageImage(whole, checked + 1)) << "page " << checked + 1;
            ASSERT_FALSE(stream.append(QStringView(text).mid(at, part)));
            EXPECT_TRUE(stream.isOpen());
        }
        EXPECT_GT(checked, 0);
        EXPECT_FALSE(stream.close());
        EXPECT_FALSE(stream.isOpen());
        EXPECT_EQ(stream.text(), text);
        EXPECT_TRUE(layout.measureMore(INT_MAX));
        ASSERT_EQ(layout.pageCount(), pages);
        for (int n = checked + 1; n <= pages; ++n)
            EXPECT_TRUE(pageImage(layout, n) == pageImage(whole, n)) << "page " << n;
    }
}

// A ledger whose table states its columns' widest texts, the widest figure
// in its last row: its columns are the same laid out whole, from an open text
// as its parts come (no part changes what came before) and in steps.
TEST(QtfStream, ATableStatingItsColumnsWidestHasTheSamePagesWholeOpenAndInSteps)
{
    std::vector<WidestTexts> widest(9, WidestTexts{true, {}, {}});
    widest[1] = {false, {QStringLiteral("09.01.2024")}, {}};
    widest[4] = {false, {QStringLiteral("999999999999,00")}, {}};
    widest[5] = {false, {}, {}};
    widest[7] = widest[8] = {false, {QStringLiteral("OSA"), QStringLiteral("PRJ")}, {}};
    QString text = QStringLiteral("Pealkiri&") + ledgerRows(500);
    text.replace(QStringLiteral("{{2:2:2:3:2:2:3:3:3~;"), QStringLiteral("{{2:2:2:3:2:2:3:3:3~;") + qtfWidest(widest));
    text.replace(QStringLiteral(" }} ]"), QStringLiteral(" :: :: :: :: [> 999999999999,00]:: :: :: :: }} ]&[3 Lõpp]"));
    const QRect body(200, 400, 4560, 6415);
    const Document doc = parse(text);
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    Layout whole(doc);
    const int pages = whole.measure(body);
    ASSERT_GE(pages, 6);

    Stream stream(text);
    Layout steps(stream);
    steps.beginMeasure(body);
    for (int asked = 1; !steps.measureMore(asked); ++asked)
        ASSERT_EQ(steps.pageCount(), asked);
    ASSERT_EQ(steps.pageCount(), pages);

    const qsizetype part = 4999;
    Stream open(text.left(part), Stream::Open{});
    Layout parts(open);
    parts.beginMeasure(body);
    for (qsizetype at = part; at < text.size(); at += part) {
        EXPECT_FALSE(parts.measureMore(INT_MAX));
        ASSERT_FALSE(open.append(QStringView(text).mid(at, part)));
    }
    EXPECT_FALSE(open.close());
    EXPECT_TRUE(parts.measureMore(INT_MAX));
    ASSERT_EQ(parts.pageCount(), pages);
    for (int n = 1; n <= pages; ++n) {
        const QImage page = pageImage(whole, n);
        EXPECT_TRUE(pageImage(steps, n) == page) << "page " << n << " in steps";
        EXPECT_TRUE(pageImage(parts, n) == page) << "page " << n << " from the open text";
    }
}

// A part that changes what the earlier parts made is reported, so that a
// layout of them starts over: a table's frame or grid set in a later cell, a
// row span cut short at the end of the text so far, a fault that drops the
// open table; a part that only adds rows or blocks is not.
TEST(QtfStream, APartThatChangesWhatCameBeforeSaysSo)
{
    const QString rows = QStringLiteral("{{1:1 a:: b:: c:: d:: ");
    const struct {
        const char *name;
        QString first, second;
        bool changed;
    } cases[] = {
        {"rows added", rows, QStringLiteral("e:: f:: g:: h}}&x"), false},
        {"frame set later", rows, QStringLiteral("e::f40 f:: g:: h}}"), true},
        {"grid set later", rows, QStringLiteral("e::g30 f}}"), true},
        {"span cut short", QStringLiteral("{{1:1 a::|2 b:: c:: d:: "), QStringLiteral("e:: f:: g:: h}}"), true},
        {"span within the rows", QStringLiteral("{{1:1 a::|1 b:: c:: d:: "), QStringLiteral("e:: f:: g:: h}}"), false},
        {"fault", rows, QStringLiteral("e:: f]}}"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream(c.first, Stream::Open{});
        ASSERT_EQ(stream.document().blocks.size(), 1u);
        const bool changed = stream.append(c.second);
        EXPECT_EQ(stream.close() || changed, c.changed);
        const QString text = c.first + c.second;
        EXPECT_EQ(stream.text(), text);
        const QString diff = fuzzinput::streamReadsDiffer(stream, parse(text));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }
}

// A long text that comes in small parts, each laid out as it comes (the day
// book of one busy account in the report window): the reading each part
// takes does not grow with what came before, so that the last parts cost
// what the first did. Of one long table and of many paragraphs alike.
TEST(QtfStream, ALongTextInSmallPartsIsReadAtTheSameCostToItsEnd)
{
    const QRect body(200, 400, 4560, 6415);
    const struct {
        const char *name;
        QString start, end;
        std::function<QString(int, int)> items; // items [first, last)
    } cases[] = {
        {"table", QStringLiteral("[1 {{6:3:3:6:4:4~ "), QStringLiteral(" :: :: :: :: :: }}]"), dayBookRows},
        {"paragraphs", QStringLiteral("[1 "), QStringLiteral("]"),
         [](int first, int last) {
             QString text;
             for (int i = first; i < last; ++i)
                 text += QStringLiteral("Lõik %1&").arg(i);
             return text;
         }},
    };
    const int firstPart = 600, part = 80, items = 3000; // documents of three rows each, or paragraphs
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream(c.start + c.items(0, firstPart), Stream::Open{});
        Layout layout(stream);
        layout.beginMeasure(body);
        EXPECT_FALSE(layout.measureMore(INT_MAX));
        // Characters read for each character of each part.
        std::vector<double> work;
        for (int first = firstPart; first < items; first += part) {
            const QString text = c.items(first, std::min(first + part, items));
            const qint64 before = stream.charactersRead();
            ASSERT_FALSE(stream.append(text));
            EXPECT_FALSE(layout.measureMore(INT_MAX));
            work.push_back(double(stream.charactersRead() - before) / double(text.size()));
        }
        ASSERT_FALSE(stream.append(c.end));
        EXPECT_FALSE(stream.close());
        EXPECT_TRUE(layout.measureMore(INT_MAX));
        EXPECT_EQ(layout.pageCount(), Layout(parse(stream.text())).measure(body));
        // The last ten parts together read about what the first ten did.
        ASSERT_GE(work.size(), 20u);
        const double firstTen = std::accumulate(work.begin(), work.begin() + 10, 0.0);
        const double lastTen = std::accumulate(work.end() - 10, work.end(), 0.0);
        EXPECT_LE(lastTen, 1.5 * firstTen);
    }
}

// A long table that comes in parts of a few rows, laid out as each comes (a
// report's body made while its first pages show), is laid out and read
// once, as the whole text is: each part's layout goes on from where the
// last stopped, not from the start of the last page, and reads no row
// again. Parts of one row cost what parts of many rows do.
TEST(QtfStream, ATableInManyPartsIsLaidOutAndReadOnceAsAWholeOneIs)
{
    const QRect body(200, 400, 4560, 6415);
    const QString start = QStringLiteral("[1 {{6:3:3:6:4:4~ "), end = QStringLiteral(" :: :: :: :: :: }}]");
    const int items = 1000; // documents of three rows each
    const QString text = start + dayBookRows(0, items) + end;
    Stream whole(text);
    Layout wholeLayout(whole);
    const int pages = wholeLayout.measure(body);
    ASSERT_GT(pages, 10);
    const qint64 rows = wholeLayout.rowsLaidOut();
    ASSERT_GE(rows, 3 * items);
    for (const int part : {1, 2, 7, 150}) {
        SCOPED_TRACE(part);
        Stream stream(start + dayBookRows(0, part), Stream::Open{});
        Layout layout(stream);
        layout.beginMeasure(body);
        EXPECT_FALSE(layout.measureMore(INT_MAX));
        for (int first = part; first < items; first += part) {
            ASSERT_FALSE(stream.append(dayBookRows(first, std::min(first + part, items))));
            // As the report window asks: the next page, then on.
            EXPECT_FALSE(layout.measureMore(layout.pageCount() + 1));
            EXPECT_FALSE(layout.measureMore(INT_MAX));
        }
        ASSERT_FALSE(stream.append(end));
        EXPECT_FALSE(stream.close());
        EXPECT_TRUE(layout.measureMore(INT_MAX));
        EXPECT_EQ(layout.pageCount(), pages);
        // A row laid out again at most where a page was found.
        EXPECT_LE(layout.rowsLaidOut(), rows + 2 * pages);
        EXPECT_LE(stream.charactersRead(), whole.charactersRead() + text.size() / 10);
    }
}

// An open text that comes a character at a time, every part cutting a token
// (codes, a cell's end, an escape, a span): each part is read on from where
// the last stopped, so that the text is read about once, and never again
// from the row or block it began in. The document is still parse()'s.
TEST(QtfStream, ATextInPartsOfOneCharacterIsReadOnlyOnce)
{
    const QString text = QStringLiteral("[2* Pealkiri]&`[x`]&") + ledgerRows(120) + QStringLiteral("&[3 Lõpp]");
    Stream stream(text.left(1), Stream::Open{});
    for (qsizetype at = 1; at < text.size(); ++at)
        stream.append(QStringView(text).mid(at, 1));
    stream.close();
    EXPECT_LE(stream.charactersRead(), text.size() * 3 / 2);
    const QString diff = fuzzinput::streamReadsDiffer(stream, parse(text));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}
