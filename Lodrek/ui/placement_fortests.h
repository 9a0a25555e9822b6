#pragma once

#include "ui/placement.h"

// What the tests ask of the placements (ui/placement.h); the program itself
// asks none of it.

// Puts a stand-in for the window system's frame; an empty one reads the
// frame geometry again.
void setFrameSource(FrameSource source);
