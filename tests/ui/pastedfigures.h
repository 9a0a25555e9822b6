#pragma once

#include "core/convert.h"

#include <QString>
#include <QVariant>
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
    };
    return all;
}

} // namespace pastedfigures
