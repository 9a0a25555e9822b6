#pragma once

#include "documents/tradedocument.h"

// The taxes look-up list of the open company as the row computation reads
// it: the editor and the printout hand it to the computation, which reads no
// look-up list itself.
TaxFinder lookupTaxes();
