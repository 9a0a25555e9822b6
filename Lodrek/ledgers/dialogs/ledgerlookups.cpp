/*
 * Bundles the look-up names the ledger panels pass to their reports.
 */
#include "ledgers/dialogs/ledgerlookups.h"

#include "ui/lookups.h"

LedgerNames lookupLedgerNames()
{
    // Filled by position, so the order must match LedgerNames.
    return {lookupNames(LookupKind::Accounts), lookupNames(LookupKind::Clients), lookupNames(LookupKind::Departments),
            lookupNames(LookupKind::Projects)};
}
