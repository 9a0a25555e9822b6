#include "fixedassets/depreciation.h"

#include "data/values.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

QDate dateOf(const QString &text) { return QDate::fromString(text.trimmed(), Qt::ISODate); }

int monthIndex(const QDate &d) { return d.year() * 12 + d.month() - 1; }

qint64 toCents(double x) { return qint64(std::llround(RoundTo(x, 2) * 100.0)); }

} // namespace

QString monthEndText(const QString &dateText)
{
    const QDate d = dateOf(dateText);
    if (!d.isValid())
        return QString();
    return SqlDateText(QDate(d.year(), d.month(), d.daysInMonth()));
}

QString nextMonthStartText(const QString &dateText)
{
    const QDate d = dateOf(dateText);
    if (!d.isValid())
        return QString();
    return SqlDateText(QDate(d.year(), d.month(), 1).addMonths(1));
}

bool isMonthEnd(const QString &dateText)
{
    const QDate d = dateOf(dateText);
    return d.isValid() && d.day() == d.daysInMonth();
}

AssetDepreciation depreciateAsset(const AssetDepreciationInput &asset, const QString &endDate, const QString &nextStart)
{
    AssetDepreciation result;
    const QDate end = dateOf(endDate);
    const QDate bought = dateOf(asset.pdate);
    if (!end.isValid() || !bought.isValid() || bought >= end)
        return result;
    const QDate writeOff = dateOf(asset.writeOffDate);
    const QDate next = dateOf(nextStart);
    // Written off by the time of the latest document: nothing more to book.
    if (writeOff.isValid() && next.isValid() && writeOff <= next)
        return result;

    // The first month to book: the month of purchase (the next one when bought
    // on its last day), but never a month the latest document or the asset's
    // last calculation already covers.
    int first = monthIndex(bought) + (bought.day() == bought.daysInMonth() ? 1 : 0);
    if (next.isValid())
        first = std::max(first, monthIndex(next));
    const QDate lastCalc = dateOf(asset.lastCalcDate);
    if (lastCalc.isValid())
        first = std::max(first, monthIndex(lastCalc) + 1);

    int last = monthIndex(end);
    bool endsAtWriteOff = false;
    if (writeOff.isValid() && writeOff <= end) {
        last = monthIndex(writeOff);
        endsAtWriteOff = true;
    }
    int months = last - first + 1;
    if (endsAtWriteOff && months > 0)
        --months; // the write-off month is not depreciated
    result.months = months;
    if (months <= 0)
        return result;

    qint64 cents = toCents(asset.rate / 100.0 / 12.0 * months * asset.price);
    const qint64 left = toCents(asset.price - asset.deprec);
    cents = std::min(cents, left);
    result.cents = cents > 0 ? cents : 0;
    return result;
}
