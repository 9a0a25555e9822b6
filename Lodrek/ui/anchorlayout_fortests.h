#pragma once

// What the tests ask of the layout (ui/anchorlayout.h); the program itself
// asks none of it.

namespace anchorlayout {

// Fixes the numerators of AnchorLayout::zoomX and zoomY; 0, 0 measures the
// font again on next use.
void setZoomNumerators(int horizontal, int vertical);

} // namespace anchorlayout
