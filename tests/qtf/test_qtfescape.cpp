/*
 * Escapes data texts with qtfEscape, parses the result and compares the document's plain text with
 * the data, so that markup characters in data are printed and not obeyed. The same escaped text is
 * parsed again inside a run in a table cell, where just the absence of an error is checked. A
 * second test pins the exact escaped form.
 */
#include "qtf/qtf.h"

#include <gtest/gtest.h>

using namespace qtf;

TEST(QtfEscape, DataTextRoundTrips)
{
    struct Case {
        const char *data;
        const char *printed; // plain text after parsing (a newline ends a paragraph)
    };
    const Case cases[] = {
        {"[A] & Co", "[A] & Co\n"},
        {"C++ arendus", "C++ arendus\n"},
        {"a::b||c--d", "a::b||c--d\n"},
        {"{{1:2}} ^^ @@ $$ {: ^H", "{{1:2}} ^^ @@ $$ {: ^H\n"},
        {"50%_off `tick` \\back\\", "50%_off `tick` \\back\\\n"},
        {"Õun Äri Ühing € ščž", "Õun Äri Ühing € ščž\n"},
        {"two\nlines", "two\nlines\n"},
        {"tab\there\x01grp\x01", "tabheregrp\n"},
        {"-| -", "-| -\n"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        const QString escaped = qtfEscape(QString::fromUtf8(c.data));
        const Document d = parse(escaped);
        EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        EXPECT_EQ(plainText(d), QString::fromUtf8(c.printed));
        // Inside a run and a table cell as well.
        const Document inCell = parse(QStringLiteral("{{1:1 [* ") + escaped + QStringLiteral("]:: x}}"));
        EXPECT_TRUE(inCell.error.isEmpty()) << inCell.error.toStdString();
    }
}

TEST(QtfEscape, LettersDigitsSpacesAndNonAsciiStayAsTheyAre)
{
    EXPECT_EQ(qtfEscape(u"Abc 123 Õ"), QStringLiteral("Abc 123 Õ"));
    EXPECT_EQ(qtfEscape(u"a[b"), QStringLiteral("a`[b"));
    // The length is given because the array holds a NUL: the newline becomes &, while the carriage
    // return and the NUL vanish, leaving x&yz.
    const QChar raw[] = {u'x', u'\n', u'y', u'\r', QChar(0), u'z'};
    EXPECT_EQ(qtfEscape(QStringView(raw, 6)), QStringLiteral("x&yz"));
}
