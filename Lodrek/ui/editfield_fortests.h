#pragma once

#include "ui/editfield.h"

// What the tests ask of the fields (ui/editfield.h); the program itself asks
// none of it.

namespace editfield {

// Where pastes read their text from now on; empty, the system's clipboard.
void setPasteSource(EditField::PasteSource source);

} // namespace editfield
