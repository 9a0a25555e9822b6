#pragma once

// What the tests ask of the column buttons (shell/columnbuttons.h); the
// program itself asks none of it.

// Takes every handler set away.
void clearColumnHandlers();
