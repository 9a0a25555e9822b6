#pragma once

#include <functional>

// What the tests ask of the runs (ui/busyrun.h); the program itself asks
// none of it.

namespace busyrun {

// How many runs have started since the program started.
int started();
// Called as each run starts, its windows held, before its work; empty, the
// default, calls nothing.
void setStartHook(std::function<void()> hook);

} // namespace busyrun
