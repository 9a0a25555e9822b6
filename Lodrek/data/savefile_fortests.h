#pragma once

#include "data/savefile.h"

// What the tests ask of the writer (data/savefile.h); the program itself
// asks none of it.

namespace savefile {

// Called with the target before each step of putting a file in its place;
// an errno value it returns fails the step as the system's call would, 0
// lets the call run. An empty hook, the default, runs every step.
void setStepHook(FileReplacement::StepHook hook);
// Called with the target on the thread of syncWritten()'s sync as it
// begins, for as long as the disk is to take (the step hook is called
// before, in the writer's thread).
void setSyncHold(FileReplacement::SyncHold hold);

} // namespace savefile
