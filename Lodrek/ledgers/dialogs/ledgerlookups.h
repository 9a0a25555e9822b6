#pragma once

#include "ledgers/ledgerheader.h"

// The names of accounts, clients, departments and projects from the
// program's look-up lists, as the panels print them.
LedgerNames lookupLedgerNames();
