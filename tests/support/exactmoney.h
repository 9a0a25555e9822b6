#pragma once

#include "data/values.h"

#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>
#include <vector>

// Money as converted books hold it, amounts of three decimals, and what
// exact decimal arithmetic makes of them: amounts are kept here in whole
// thousandths (integers, added without error), and a figure is their sum
// rounded once, at the figure, by the program's rounding rule.
namespace exactmoney {

// The slice sizes every sliced reader is run with; 0 stands for its own
// default.
inline const std::vector<qint64> kSliceSizes{1, 2, 3, 0};

// The amount of t thousandths as the books store it: the double nearest to it.
inline double amount(qint64 t) { return double(t) / 1000.0; }

// t thousandths as an SQL literal ("211.405"); NULL for none.
inline QString sqlText(qint64 t)
{
    if (t == 0)
        return QStringLiteral("NULL");
    const qint64 a = t < 0 ? -t : t;
    return QStringLiteral("%1%2.%3").arg(t < 0 ? QStringLiteral("-") : QString()).arg(a / 1000).arg(a % 1000, 3, 10, QChar(u'0'));
}

// The printed figure of an exact sum of t thousandths: the double nearest to
// the sum, rounded to cents once by the program's rule (RoundCents: half up
// toward plus infinity, of that double).
inline double figure(qint64 t) { return RoundCents(amount(t)); }

// The same as printed ("211,41").
inline QString figureText(qint64 t) { return AmountText(figure(t)); }

// Amounts of three decimals from 0,001 to max thousandths, drawn with a fixed
// seed.
inline std::vector<qint64> randomAmounts(quint32 seed, int count, qint64 max = 99999)
{
    QRandomGenerator rng(seed);
    std::vector<qint64> out;
    for (int i = 0; i < count; ++i)
        out.push_back(1 + qint64(rng.bounded(quint32(max))));
    return out;
}

} // namespace exactmoney
