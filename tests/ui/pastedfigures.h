#pragma once

#include "core/convert.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Figures as they are pasted: spreadsheet cells, compatibility forms of
// digits, decimal marks and brackets, characters no reader takes. Each
// reads as the value it shows or is refused whole.

namespace pastedfigures {

// What a refused text gives in these tables: nothing goes into the field.
inline QVariant refused() { return MakeError(QStringLiteral("refused")); }

struct Case {
    QString text;
    QVariant whole;   // in a field of whole numbers
    QVariant decimal; // in a field of amounts, quantities, rates, numbers
};

inline const std::vector<Case> &cases()
{
    static const std::vector<Case> all{
        {QStringLiteral("2\t15,00"), refused(), refused()},
        {QStringLiteral("12,50\t3"), refused(), refused()},
        {QStringLiteral("10\n20"), refused(), refused()},
        {QStringLiteral("1\n234,50"), refused(), refused()},
        {QStringLiteral("1\r\n2"), refused(), refused()},
        {QStringLiteral("4\t2"), refused(), refused()},
        {QStringLiteral("4\u20282"), refused(), refused()},
        {QStringLiteral("12\uFF0C50"), refused(), 12.5},
        {QStringLiteral("12\uFF0E50"), refused(), 12.5},
        {QStringLiteral("12\u066B50"), refused(), refused()},
        {QStringLiteral("12\u00B750"), refused(), refused()},
        {QStringLiteral("12\u202450"), refused(), 12.5},
        {QStringLiteral("12\uFE5050"), refused(), 12.5},
        {QStringLiteral("1\uFF123,45"), refused(), 123.45},
        {QStringLiteral("1\uFF123"), qlonglong(123), 123.0},
        {QString::fromUcs4(U"\U0001D7CF\U0001D7D0,50"), refused(), 12.5},
        {QString::fromUcs4(U"\U0001D7CF\U0001D7D0"), qlonglong(12), 12.0},
        {QStringLiteral("12\u00BD"), refused(), refused()},
        {QStringLiteral("12\u00B2"), refused(), refused()},
        {QStringLiteral("\u2460\u2461"), refused(), refused()},
        {QStringLiteral("\uFF0812,50\uFF09"), refused(), -12.5},
        {QStringLiteral("\uFF0842\uFF09"), qlonglong(-42), -42.0},
        {QStringLiteral("\uFE5912,50\uFE5A"), refused(), -12.5},
        {QStringLiteral("\u207D12,50\u207E"), refused(), refused()},
        {QStringLiteral("\u30FC12,50"), refused(), refused()},
        {QStringLiteral("\u009612,50"), refused(), refused()},
        {QStringLiteral("12\u200B50"), refused(), refused()},
        {QStringLiteral("\uFEFF42"), refused(), refused()},
        {QStringLiteral("12\uFFFF"), refused(), refused()},
        {QStringLiteral("1 234,50 \u20AC"), refused(), 1234.5},
        {QStringLiteral("\u20AC 1 234"), qlonglong(1234), 1234.0},
        {QStringLiteral("-$42"), qlonglong(-42), -42.0},
        {QStringLiteral("12\u20AC50"), refused(), refused()},
        {QStringLiteral("1\u2009234"), qlonglong(1234), 1234.0},
        {QStringLiteral("4 2x"), refused(), refused()},
        {QStringLiteral("\t-42\r\n"), qlonglong(-42), -42.0},
        // A blank among the digits separates thousands or stands between
        // two figures: a row of a PDF invoice (2 pieces at 15,00), a sum
        // and a quantity, a year and a sum.
        {QStringLiteral("2 15,00"), refused(), refused()},
        {QStringLiteral("12,50 3"), refused(), refused()},
        {QStringLiteral("2025 12,50"), refused(), refused()},
        {QStringLiteral("3 4,5"), refused(), refused()},
        {QStringLiteral("4 2"), refused(), refused()},
        {QStringLiteral("2\u00A015,00"), refused(), refused()},
        {QStringLiteral("12,50\u202F3"), refused(), refused()},
        {QStringLiteral("4\u20092"), refused(), refused()},
        {QStringLiteral("1 2345"), refused(), refused()},
        {QStringLiteral("1234 567"), refused(), refused()},
        {QStringLiteral("1 234 56"), refused(), refused()},
        {QStringLiteral("1  234"), refused(), refused()},
        {QStringLiteral("1 234 ,50"), refused(), refused()},
        {QStringLiteral("1 234, 50"), refused(), refused()},
        {QStringLiteral("1,234 567"), refused(), refused()},
        {QStringLiteral("-2 15"), refused(), refused()},
        {QStringLiteral("(2 15,00)"), refused(), refused()},
        {QStringLiteral("2 15,00 \u20AC"), refused(), refused()},
        {QStringLiteral("1\uFF12 3"), refused(), refused()},
        // Thousands apart by any blank, whatever the spreadsheet or word
        // processor puts there, read as they show (these read so before too).
        {QStringLiteral("1 234,50"), refused(), 1234.5},
        {QStringLiteral("1\u00A0234,50"), refused(), 1234.5},
        {QStringLiteral("1\u202F234,50"), refused(), 1234.5},
        {QStringLiteral("1\u2009234,50"), refused(), 1234.5},
        {QStringLiteral("1\u2007234,50"), refused(), 1234.5},
        {QStringLiteral("12 345 678.9"), refused(), 12345678.9},
        {QStringLiteral("\u2212123 456"), qlonglong(-123456), -123456.0},
        {QStringLiteral("( 1\u00A0234 )"), qlonglong(-1234), -1234.0},
        {QStringLiteral("\u00A0 12,50 \u202F"), refused(), 12.5},
        // The wave dashes of East Asian input are no minus.
        {QStringLiteral("\u301C12"), refused(), refused()},
        {QStringLiteral("\u303012"), refused(), refused()},
        {QStringLiteral("\u301C12,50"), refused(), refused()},
        {QStringLiteral("\u303012,50"), refused(), refused()},
        {QStringLiteral("\u2E3A12"), refused(), refused()},
    };
    return all;
}

// Every minus the world writes before a figure: the hyphen-minus, the minus
// signs, the hyphens and straight dashes put for one, with their
// superscript, subscript, small and full-width forms. No other dash.
inline QList<char32_t> minuses()
{
    return {0x002D, 0x2212, 0x2052, 0x02D7, 0x2796, 0x2010, 0x2011, 0x2012,
            0x2013, 0x2014, 0x2015, 0x207B, 0x208B, 0xFE63, 0xFF0D, 0xFE58};
}

// What a field of conv takes and reads of a pasted text: the filter's text
// read, or refused() when the filter refuses it whole ("" goes in).
inline QVariant pasted(const Converter &conv, const QString &text)
{
    const QString taken = conv.FilterText(text);
    return taken.isEmpty() ? refused() : conv.Scan(taken);
}

// Each case pasted into a field of conv, and read as a text set in whole (a
// cell's text): a field of whole numbers reads the case's whole, any other
// its decimal.
inline void expectEachReads(const Converter &conv, bool whole, const std::string &kind)
{
    for (const Case &c : cases()) {
        const QVariant &value = whole ? c.whole : c.decimal;
        const QVariant read = pasted(conv, c.text);
        EXPECT_TRUE(SameCellValue(read, value))
            << kind << ": " << c.text.toStdString() << " reads " << DisplayText(read).toStdString();
        const QVariant scanned = conv.Scan(c.text);
        EXPECT_TRUE(IsError(value) ? IsError(scanned) : SameCellValue(scanned, value))
            << kind << " read: " << c.text.toStdString() << " reads " << DisplayText(scanned).toStdString();
    }
}

} // namespace pastedfigures
