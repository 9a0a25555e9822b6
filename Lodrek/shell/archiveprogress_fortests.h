#pragma once

#include "shell/archiveprogress.h"

// What the tests ask of the tasks' progress windows (shell/archiveprogress.h);
// the program itself asks none of it.

namespace archiveprogress {

// While set, no window is shown and every step asks the hook instead (text
// of the window, bytes done, total; true = cancel).
void setTestHook(ArchiveProgress::Hook hook);

} // namespace archiveprogress
