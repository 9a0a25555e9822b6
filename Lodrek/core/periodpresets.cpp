/*
 * Computes the date range of a preset for a given day and recognises a preset by computing the
 * ranges again and comparing. The overloads without a day take it from today(), which asks the
 * replaceable clock first.
 */
#include "core/periodpresets.h"
#include "core/periodpresets_fortests.h"

#include <QCoreApplication>

namespace PeriodPresets {

namespace {
// One function object for the whole program, made at the first call and empty until setClock fills
// it.
std::function<QDate()> &clock()
{
    static std::function<QDate()> c;
    return c;
}

QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }
// daysInMonth knows leap years: any day of February 2024 gives the 29th.
QDate lastOfMonth(const QDate &d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

// A date field's value as a date: Null, an error value or any other kind of
// value holds no date.
QDate asDate(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    // The time of day is dropped, so a date with a time can still equal a preset's bound.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return {};
}
} // namespace

QDate today()
{
    if (clock())
        return clock()();
    return QDate::currentDate();
}

void setClock(std::function<QDate()> c) { clock() = std::move(c); }

Range range(int key, const QDate &t)
{
    switch (key) {
    case Today:
        return {t, t};
    case Yesterday: {
        const QDate y = t.addDays(-1);
        return {y, y};
    }
    case ThisMonth:
        return {firstOfMonth(t), lastOfMonth(t)};
    case LastMonth: {
        // addMonths keeps the calendar right in January: the month before is
        // December of the previous year.
        const QDate m = firstOfMonth(t).addMonths(-1);
        // For 15 January 2025, m is 1 December 2024 and the range ends on 31 December 2024.
        return {m, lastOfMonth(m)};
    }
    case ThisYear:
        return {QDate(t.year(), 1, 1), QDate(t.year(), 12, 31)};
    case LastYear:
        return {QDate(t.year() - 1, 1, 1), QDate(t.year() - 1, 12, 31)};
    default:
        return {};
    }
}

Range range(int key) { return range(key, today()); }

int find(const QVariant &from, const QVariant &to, const QDate &t)
{
    const QDate f = asDate(from);
    const QDate e = asDate(to);
    // Both ends are needed: a period open at one side is no preset.
    if (!f.isValid() || !e.isValid())
        return None;
    // Runs over the enum's values, so the presets must stay consecutive from Today to LastYear. No
    // two ranges of one day are equal, so the order of the tests decides nothing.
    for (int key = Today; key <= LastYear; ++key) {
        const Range r = range(key, t);
        if (r.from == f && r.to == e)
            return key;
    }
    return None;
}

int find(const QVariant &from, const QVariant &to) { return find(from, to, today()); }

QString text(int key)
{
    switch (key) {
    case Today:
        return QCoreApplication::translate("Period", "Täna");
    case Yesterday:
        return QCoreApplication::translate("Period", "Eile");
    case ThisMonth:
        return QCoreApplication::translate("Period", "See kuu");
    case LastMonth:
        return QCoreApplication::translate("Period", "Eelmine kuu");
    case ThisYear:
        return QCoreApplication::translate("Period", "See aasta");
    case LastYear:
        return QCoreApplication::translate("Period", "Eelmine aasta");
    // None and unknown keys give the empty text.
    default:
        return QString();
    }
}

} // namespace PeriodPresets
