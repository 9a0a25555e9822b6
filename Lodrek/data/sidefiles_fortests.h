#pragma once

#include <chrono>

// What only tests ask of data/sidefiles.h.

// Sets settleBusyTime: a test that holds books in another connection
// shortens the wait, which would otherwise be waited out for nothing.
void setSettleBusyTime(std::chrono::milliseconds time);
