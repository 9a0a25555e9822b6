// A failed comparison of Qt's texts says what differs as text, in every test
// program, without a test including anything for it.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>

// Each value goes through PrintToString, the same printing a failed EXPECT_EQ uses for its
// operands, so the table fixes the exact form: texts in double quotes, a QChar in single quotes
// with its code point, bytes with a leading b.
TEST(QtPrinters, QtTextsPrintAsText)
{
    struct Case {
        const char *what;
        // Owns its text, since PrintToString returns a temporary that a pointer would outlive.
        std::string printed;
        const char *expected;
    };
    const QChar minus(0x2212);
    // The literals are split after \x01 and \x04 because a hex escape takes in every hex digit
    // that follows, here c or a. The bytes are given their length, 7: P, K, 03, 04, a, the quote
    // and FF.
    const Case cases[] = {
        {"a text", ::testing::PrintToString(QStringLiteral("Müügiarve −12,50")), "\"Müügiarve −12,50\""},
        {"an empty text", ::testing::PrintToString(QString()), "\"\""},
        {"quotes and a backslash", ::testing::PrintToString(QStringLiteral("a\"b\\c")), "\"a\\\"b\\\\c\""},
        {"control and format characters",
         ::testing::PrintToString(QStringLiteral("a\tb\x01"
                                                 "c\u200Bd")),
         "\"a\\u{0009}b\\u{0001}c\\u{200B}d\""},
        {"a character beyond the first plane", ::testing::PrintToString(QString::fromUtf8("x\xF0\x9F\x98\x80y")),
         "\"x\xF0\x9F\x98\x80y\""},
        {"an unpaired surrogate", ::testing::PrintToString(QString(QChar(0xD800))), "\"\\u{D800}\""},
        {"a character", ::testing::PrintToString(minus), "'−' (U+2212)"},
        {"a control character", ::testing::PrintToString(QChar(u'\n')), "'\\u{000A}' (U+000A)"},
        {"a list of texts", ::testing::PrintToString(QStringList{QStringLiteral("Laohind"), QStringLiteral("Kulukonto")}),
         "{\"Laohind\", \"Kulukonto\"}"},
        {"bytes",
         ::testing::PrintToString(QByteArray("PK\x03\x04"
                                             "a\"\xFF",
                                             7)),
         "b\"PK\\x03\\x04a\\\"\\xFF\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.printed, c.expected) << c.what;
}

TEST(QtPrinters, AFailedComparisonSaysWhatDiffersAsText)
{
    // Passes only if the inner comparison fails exactly once, non-fatally, with this text in its
    // message; the code point tells the minus from the similar hyphen.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QChar(0x2212), QChar(u'-')), "'−' (U+2212)");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("100"), QStringLiteral("100999")), "\"100999\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("ab"), QByteArray("ac")), "b\"ac\"");
}
