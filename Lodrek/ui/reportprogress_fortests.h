#pragma once

#include "ui/reportprogress.h"

// What the tests ask of the runs' progress windows (ui/reportprogress.h);
// the program itself asks none of it.

namespace reportprogress {

// While set, no window is shown and every step and poll asks the hook
// (position after the step, total; true cancels).
void setTestHook(ReportProgress::Hook hook);

} // namespace reportprogress
