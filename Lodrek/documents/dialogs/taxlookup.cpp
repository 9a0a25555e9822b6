/*
 * Scans the taxes list on each call for the first row whose column 0 equals the ID; none gives
 * nullopt.
 */
#include "documents/dialogs/taxlookup.h"

#include "ui/lookups.h"

TaxFinder lookupTaxes()
{
    return [](const QString &taxId) -> std::optional<TaxInfo> {
        const xPopUpTable &t = taxLookup();
        for (int i = 0; i < t.GetCount(); ++i) {
            if (t.Get(i, 0).toString() == taxId)
                return TaxInfo{t.Get(i, 2), t.Get(i, 3), t.Get(i, 4), t.Get(i, 5)};
        }
        return std::nullopt;
    };
}
