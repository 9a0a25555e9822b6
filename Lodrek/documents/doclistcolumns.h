#pragma once

#include "data/sqlid.h"

#include <QList>
#include <QString>

// The columns of the lists of stored documents (trade and payment
// documents): each column of a list's grid together with the value the
// list's query selects for it (docList::loadRows), so that the two stay in
// the same order.
namespace docList {

// How a column shows its values.
enum class Display {
    Hidden, // the document's ID: an index column, not shown
    Text,   // as stored
    Date,   // a stored date text shown as a date
    Amount, // two decimals, right-aligned
    Unpaid, // two decimals, right-aligned, 0 blank
    Tick,   // a check box, ticked for "1"
};

struct Column {
    SqlId table; // DOCHEADER, or CLIENT for the client's NAME
    SqlId id;    // the table's column; also the grid column's id
    QString caption;
    int width;
    Display display;
};

// The columns every document list begins with: the hidden ID, then
// ENTRYNO (captioned entryNoCaption, which the lists write differently),
// DOCNO, DOCDATE, the client's NAME, ACCOUNT and TOTALSUM.
QList<Column> headColumns(const QString &entryNoCaption);
// The columns of the trade document list of docType: the head, then for
// invoices PAYSUM and DUEDATE, then DEPARTMENTID and PROJECTID.
QList<Column> tradeColumns(const QString &docType);

} // namespace docList
