#pragma once

// What the tests ask of the code forms kept for connections
// (masterdata/codeforms.h); the program itself asks none of it.

namespace codeforms {

// How many connections have forms kept: those of a closed connection go
// with it.
int connectionsHeld();

} // namespace codeforms
