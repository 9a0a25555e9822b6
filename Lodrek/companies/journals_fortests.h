#pragma once

#include <chrono>

// What the tests ask of the settling of journals (companies/journals.h); the
// program itself asks none of it.

// Sets settleBusyTime() for every settle after.
void setSettleBusyTime(std::chrono::milliseconds time);
