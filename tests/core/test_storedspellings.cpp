#include "core/textform.h"

#include <gtest/gtest.h>

// The spellings a look-up by index is given for a code: each letter
// composed or decomposed, every one of them the code in its comparisonForm.

TEST(StoredSpellings, EachLetterComposedOrDecomposed)
{
    struct Case {
        const char *name;
        QString code;
        QStringList spellings; // among those given
        qsizetype count;
    } cases[] = {
        {"plain ASCII", QStringLiteral("1000"), {QStringLiteral("1000")}, 1},
        {"one marked letter", QStringLiteral("Ö9"), {QStringLiteral("Ö9"), QStringLiteral("O\u03089")}, 2},
        {"two, composed",
         QStringLiteral("ÖÄ9"),
         {QStringLiteral("ÖÄ9"), QStringLiteral("O\u0308A\u03089"), QStringLiteral("ÖA\u03089"), QStringLiteral("O\u0308Ä9")},
         4},
        {"two, given mixed",
         QStringLiteral("O\u0308Ä9"),
         {QStringLiteral("ÖÄ9"), QStringLiteral("O\u0308A\u03089"), QStringLiteral("ÖA\u03089"), QStringLiteral("O\u0308Ä9")},
         4},
        // ǖ: u, diaeresis, macron; ü with the macron after it; never ū with
        // the diaeresis after it, another letter.
        {"two marks", QStringLiteral("ǖ"), {QStringLiteral("ǖ"), QStringLiteral("u\u0308\u0304"), QStringLiteral("ü\u0304")}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList given = storedSpellings(c.code);
        EXPECT_EQ(given.size(), c.count) << given.join(u'|').toStdString();
        EXPECT_EQ(given.front(), c.code);
        for (const QString &s : c.spellings)
            EXPECT_TRUE(given.contains(s)) << s.toStdString();
        for (const QString &s : given)
            EXPECT_EQ(comparisonForm(s, LetterCase::Kept), comparisonForm(c.code, LetterCase::Kept)) << s.toStdString();
    }
}

// A code of many marked letters gets its whole spellings alone, not every
// mix of them.
TEST(StoredSpellings, ManyMarkedLettersGetTheWholeSpellings)
{
    const QString code = QStringLiteral("ÕÄÖÜŠŽÕÄ");
    EXPECT_EQ(storedSpellings(code), (QStringList{code, code.normalized(QString::NormalizationForm_D)}));
}
