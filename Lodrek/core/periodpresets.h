#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

// The six period presets relative to today, the ranges they stand for, and the
// test that recognises a preset from two dates.
namespace PeriodPresets {

enum Key { None = 0, Today = 1, Yesterday, ThisMonth, LastMonth, ThisYear, LastYear };
constexpr int Count = 7; // rows of the list, "" included

struct Range {
    QDate from; // null for no preset
    QDate to;
    bool operator==(const Range &) const = default;
};

// Today as the handlers see it: the local date, unless a test put a clock in
// (core/periodpresets_fortests.h).
QDate today();

// The range of key on the given day; key 0 and any other value give two null dates.
Range range(int key, const QDate &today);
Range range(int key);

// The key (0 to 6) of the preset whose range the two values form today. A
// value that holds no date (Null, an error, an unreadable text) matches nothing.
int find(const QVariant &from, const QVariant &to);
int find(const QVariant &from, const QVariant &to, const QDate &today);

// The row texts in list order, "" first.
QString text(int key);

} // namespace PeriodPresets
