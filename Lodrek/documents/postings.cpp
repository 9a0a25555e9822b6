/*
 * Works out the ledger lines of a trade document and merges them into its entries.
 * documentPostings derives the lines from the document alone; BuildPostings clears the old
 * postings, sets the header and passes each line on through AddDocPosting. Writing the result is
 * left to the caller's Entries::Save.
 */
#include "documents/postings.h"

#include "data/entries.h"
#include "data/values.h"
#include "documents/stockeffect.h"
#include "documents/storevalues.h"

namespace {

// Each amount is rounded by itself, to match a total that is also summed in cents.
QVariant cents(const QVariant &v) { return RoundCents(ValueToDouble(v)); }

} // namespace

std::vector<DocPosting> documentPostings(const TradeDocument &doc)
{
    std::vector<DocPosting> out;
    const bool goesOut = stockGoesOut(doc.docType);
    const DocHeader &h = doc.header;
    const QVariant client = h.CLIENTID;
    // The total as a save that changes a row stores it: rows and taxes
    // summed in cents.
    const QVariant totalAmount = docCalc::total(doc);
    // For goods going out, a row of 100.00 and a tax of 24.00 give a debit of 124.00 here, met by
    // credits of 100.00 and 24.00 below.
    if (goesOut)
        out.push_back({h.ACCOUNT, totalAmount, QVariant(), client, h.DEPARTMENTID, h.PROJECTID});
    else
        out.push_back({h.ACCOUNT, QVariant(), totalAmount, client, h.DEPARTMENTID, h.PROJECTID});

    for (const DocRow &row : doc.rows) {
        if (!row.isLive())
            continue;
        const QVariant sum = cents(row.SUM);
        if (goesOut)
            out.push_back({row.ACCOUNT, QVariant(), sum, client, row.DEPARTMENTID, row.PROJECTID});
        else
            out.push_back({row.ACCOUNT, sum, QVariant(), client, row.DEPARTMENTID, row.PROJECTID});
        // The stock value leaves only from a stock account to a cost
        // account: with either missing a one-sided line would unbalance.
        if (goesOut && !IsNullValue(row.ITEMID) && !IsNullValue(row.AMOUNT) && !IsNullValue(row.COST)
            && !IsNullValue(row.CACCOUNT) && !IsNullValue(row.SACCOUNT)) {
            // Worked out once and used on both lines, so the pair balances however the value was
            // rounded.
            const QVariant value = issueValue(row.AMOUNT, row.COST);
            out.push_back({row.CACCOUNT, value, QVariant(), client, row.DEPARTMENTID, row.PROJECTID});
            out.push_back({row.SACCOUNT, QVariant(), value, client, row.DEPARTMENTID, row.PROJECTID});
        }
    }
    for (const TaxRow &t : doc.taxRows) {
        if (!t.isLive())
            continue;
        // A tax line names the client but no department or project.
        const QVariant tax = cents(t.SUM);
        if (goesOut)
            out.push_back({t.ACCOUNT, QVariant(), tax, client, QVariant(), QVariant()});
        else
            out.push_back({t.ACCOUNT, tax, QVariant(), client, QVariant(), QVariant()});
    }
    return out;
}

void BuildPostings(const TradeDocument &doc, Entries &entries)
{
    // Must precede the merging: a stored line that no new posting joins stays marked for deletion
    // and goes with the save.
    entries.ClearPostings();
    const QVariant trDate = IsNullValue(doc.header.TRDATE) ? QVariant() : QVariant(SqlDateText(doc.header.TRDATE));
    // The number as the header stores it: one that does not read is none.
    entries.SetHeader(doc.id, hasNoValue(doc.header.ENTRYNO) ? QVariant() : QVariant(doc.header.ENTRYNO.toLongLong()),
                      doc.docType, doc.header.DOCNO.toString(), trDate);
    for (const DocPosting &p : documentPostings(doc))
        AddDocPosting(entries, p);
}

void AddDocPosting(Entries &entries, const DocPosting &p, const QVariant &invoiceNo)
{
    using store::written;
    entries.AddPosting(p.account, p.debit, p.credit, written(p.client), written(p.department), written(p.project), invoiceNo);
}
