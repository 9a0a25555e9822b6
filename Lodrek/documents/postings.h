#pragma once

#include "documents/tradedocument.h"

#include <QVariant>
#include <vector>

class Entries;

// The posting rules of the trade documents: a function of the document alone
// (header, rows, tax rows), run no SQL, so that whoever re-posts a stored
// document (the stock-cost recomputation) posts it exactly as its save did.
//
// Sales invoice, stock issue: header account debit total; each row's account
// credit its sum; goods rows with a stock cost move quantity x cost from the
// stock account (credit) to the cost account (debit); each tax account credit
// its tax. Purchase invoice, stock receipt: the mirror image, no cost lines.
// Every amount is in cents when posted, so the debits equal the credits.
struct DocPosting {
    QVariant account;
    QVariant debit;  // Null when the posting is a credit
    QVariant credit; // Null when the posting is a debit
    QVariant client;
    QVariant department;
    QVariant project;
};

// The postings in the order they are made: header, then each live row (its
// own posting, then the cost and stock postings), then each live tax row.
std::vector<DocPosting> documentPostings(const TradeDocument &doc);

// Marks every line of entries for deletion, sets its header from the
// document and merges the postings into it. entries must hold the
// document's stored lines (Entries::Load) or be empty for a new document.
void BuildPostings(const TradeDocument &doc, Entries &entries);

// Merges one posting into entries, its codes as the document's rows store
// them: a code that does not read is no code, so the line merges with the
// others that have none instead of standing apart under an empty code.
void AddDocPosting(Entries &entries, const DocPosting &p, const QVariant &invoiceNo = QVariant());
