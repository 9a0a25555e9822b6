#include "pdf/fontsubset.h"
#include "pdftestfont.h"

#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>
#include <gtest/gtest.h>

using pdf::subsetTrueType;

namespace {

// The glyphs of text in raw, as the PDF writer takes them (a glyph for each
// character).
std::set<quint32> glyphsOf(const QRawFont &raw, const QString &text)
{
    const QList<quint32> ids = raw.glyphIndexesForString(text);
    return std::set<quint32>(ids.begin(), ids.end());
}

int glyphCount(const QRawFont &raw)
{
    const QByteArray maxp = raw.fontTable("maxp");
    return maxp.size() >= 6 ? qFromBigEndian<quint16>(maxp.constData() + 4) : 0;
}

} // namespace

// A font cut down to the glyphs of a text is a font QRawFont reads: the
// text's characters map to the same glyphs, each glyph asked for (a composite
// one with its parts) draws as in the whole font, and the glyphs not asked
// for draw nothing. Accented letters made of a letter and a mark keep their
// parts, which were not asked for.
TEST(FontSubset, ASubsetFontReadsBackWithItsGlyphs)
{
    if (!haveTestFont())
        GTEST_SKIP() << "fonts-dejavu-core is missing (scripts/install-deps.sh installs it)";
    const QRawFont whole(testFontPath(), 1000);
    ASSERT_TRUE(whole.isValid());
    const int count = glyphCount(whole);
    ASSERT_GT(count, 1000);
    const qint64 wholeSize = QFile(testFontPath()).size();

    struct Case {
        const char *name;
        QString text;
        bool partsAdded; // glyphs not asked for are kept as parts of others
    };
    const Case cases[] = {
        {"plain letters and digits", QStringLiteral("Pearaamat 2024-12-31"), false},
        {"Estonian letters", QStringLiteral("õäöüšžÕÄÖÜŠŽ"), true},
        {"nothing but the missing glyph", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<quint32> asked = glyphsOf(whole, c.text);
        const pdf::FontSubset subset = subsetTrueType(whole, asked);
        ASSERT_FALSE(subset.program.isEmpty());
        EXPECT_LT(subset.program.size(), wholeSize / 4);
        const QRawFont cut(subset.program, 1000);
        ASSERT_TRUE(cut.isValid());
        EXPECT_EQ(glyphCount(cut), count); // every glyph keeps its number
        EXPECT_EQ(cut.glyphIndexesForString(c.text), whole.glyphIndexesForString(c.text));
        int parts = 0;
        for (int g = 0; g < count; ++g) {
            const QPainterPath drawn = cut.pathForGlyph(quint32(g));
            if (asked.count(quint32(g)) || g == 0) {
                EXPECT_TRUE(drawn == whole.pathForGlyph(quint32(g))) << "glyph " << g;
            } else if (!drawn.isEmpty()) {
                EXPECT_TRUE(drawn == whole.pathForGlyph(quint32(g))) << "glyph " << g;
                ++parts;
            }
        }
        EXPECT_EQ(parts > 0, c.partsAdded) << parts << " parts";
    }
}

// The widths the PDF gives its glyphs are the font's own advances (Qt gives
// them in 64ths of a pixel).
TEST(FontSubset, GlyphWidthsAreTheFontsAdvances)
{
    if (!haveTestFont())
        GTEST_SKIP() << "fonts-dejavu-core is missing (scripts/install-deps.sh installs it)";
    const QRawFont font(testFontPath(), 1000); // a pixel a thousandth of the em
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("Wiil 0,5 õÄ—"));
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    const pdf::GlyphWidths width(font);
    ASSERT_EQ(glyphs.size(), advances.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        EXPECT_NEAR(width(glyphs[i]), advances[i].x(), 1.0 / 64) << "glyph " << glyphs[i];
}

// What is no TrueType font gives no program, and its measures stay as they are.
TEST(FontSubset, NoFontGivesNoProgram)
{
    const pdf::FontSubset subset = subsetTrueType(QRawFont(), {1, 2, 3});
    EXPECT_TRUE(subset.program.isEmpty());
    EXPECT_EQ(subset.metrics.ascent, pdf::FontMetrics().ascent);
    EXPECT_EQ(subset.metrics.capHeight, pdf::FontMetrics().capHeight);
}
