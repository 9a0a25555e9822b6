#pragma once

#include "companies/wholebooks.h"

// What the tests ask of the rule of whole books (companies/wholebooks.h);
// the program itself asks none of it.

// Called at each step of a rebuild; empty, the default, calls nothing.
void setRebuildHook(RebuildHook hook);
