#pragma once

#include <QString>
#include <QtGlobal>

// Straight-line depreciation of one fixed asset up to a month's end, as the
// monthly run books it. Dates are stored date texts ("yyyy-mm-dd"), "" for none.
struct AssetDepreciationInput {
    double price = 0;     // PRICE
    double rate = 0;      // RATE, per cent a year
    double deprec = 0;    // DEPREC, accumulated so far
    QString pdate;        // acquisition date
    QString lastCalcDate; // last month booked (a takeover value or the last run's end)
    QString writeOffDate;
};

struct AssetDepreciation {
    int months = 0;   // months booked by this run (0 or less: nothing)
    qint64 cents = 0; // the amount in cents; 0 when nothing is written
};

// The months from the asset's first unbooked month to the period end and the
// amount RATE/100/12 x months x PRICE in cents, capped at PRICE - DEPREC.
// nextStart is the day after the latest depreciation document ("" before the
// first). A month already booked never counts again: booking starts the month
// after LASTCALCDATE and after the latest document; an asset bought on a
// month's last day starts the month after; the write-off month is not booked;
// before the first document a write-off date bounds nothing but the period.
AssetDepreciation depreciateAsset(const AssetDepreciationInput &asset, const QString &endDate, const QString &nextStart);

// The last day of the date's month, and the first day of the next month.
QString monthEndText(const QString &dateText);
QString nextMonthStartText(const QString &dateText);
// Whether a stored date text is the last day of its month.
bool isMonthEnd(const QString &dateText);
