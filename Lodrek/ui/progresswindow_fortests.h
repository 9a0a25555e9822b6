#pragma once

// What the tests ask of the progress windows (ui/progresswindow.h); the
// program itself asks none of it.

namespace progresswindow {

// While set, every progress window shows at the run's first step, whatever
// its delay.
void setShownAtOnce(bool atOnce);

} // namespace progresswindow
