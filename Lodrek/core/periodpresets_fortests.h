#pragma once

#include <QDate>
#include <functional>

// What the tests ask of the period presets (core/periodpresets.h); the
// program itself asks none of it.

namespace PeriodPresets {

// Replaces the clock; an empty function restores the system's local date.
void setClock(std::function<QDate()> clock);

} // namespace PeriodPresets
