#pragma once

#include "shell/instancelock.h"

// What the tests ask of the lock (shell/instancelock.h); the program itself
// asks none of it.

namespace instancelock {

// Called with the lock's file name before each step of making it; an errno
// value it returns fails the step as the system's call would (not Named's),
// 0 lets it run. An empty hook, the default, runs every step.
void setStepHook(InstanceLock::StepHook hook);

} // namespace instancelock
