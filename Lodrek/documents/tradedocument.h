#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// A trade document in memory: a sales invoice ("A"), purchase invoice ("B"),
// stock issue ("C") or stock receipt ("D"), with its item rows and tax rows.
// The editor shows one, the store loads and saves one, the posting rules turn
// one into entries. Values are QVariants as the database holds them (Null for
// an empty field); dates are QDates.

// The state of an item row or tax row.
enum DocRowState : int {
    RowLoaded = 0,   // read from the database, unchanged
    RowNew = 1,      // not yet in the database
    RowChanged = 2,  // read and changed
    RowToDelete = 3, // to be deleted on save
};

struct DocRow {
    qint64 id = -1; // DOCROW.ID of a stored row
    int state = RowNew;
    QVariant ITEMID;
    QVariant TAXID;
    QVariant DESCRIPTION;
    QVariant AMOUNT;   // quantity
    QVariant PRICE;    // unit price
    QVariant DISCOUNT; // per cent
    QVariant SUM;      // row sum, in cents
    QVariant ACCOUNT;
    QVariant DEPARTMENTID;
    QVariant PROJECTID;
    QVariant COST;     // stock cost per unit
    QVariant CACCOUNT; // cost account
    QVariant SACCOUNT; // stock account
    // The row as it was stored: what the stock received from it.
    QVariant oldItem;
    QVariant oldAmount;
    QVariant oldSum;
    QVariant oldCost;

    bool isLive() const { return state != RowToDelete; }
};

struct TaxRow {
    qint64 id = -1; // DOCROW.ID of a stored tax row
    int state = RowNew;
    QVariant TAXID;
    QVariant DESCRIPTION;
    QVariant AMOUNT; // taxable base
    QVariant PRICE;  // rate in per cent
    QVariant SUM;    // tax
    QVariant ACCOUNT;

    bool isLive() const { return state != RowToDelete; }
};

// The fourteen header columns of DOCHEADER a trade document writes.
struct DocHeader {
    QVariant ENTRYNO; // qint64 or Null
    QVariant DOCNO;
    QVariant DOCDATE; // QDate or Null
    QVariant TRDATE;  // QDate or Null
    QVariant DUEDATE; // QDate or Null
    QVariant CLIENTID;
    QVariant REFNO;
    QVariant ACCOUNT;
    QVariant DEPARTMENTID;
    QVariant PROJECTID;
    QVariant TOTALSUM;
    QVariant PAYSUM; // the unpaid remainder
    QVariant INFO;
};

struct TradeDocument {
    qint64 id = -1; // DOCHEADER.ID; -1 until first saved
    QString docType;
    DocHeader header;
    std::vector<DocRow> rows;
    std::vector<TaxRow> taxRows;
    double paidSum = 0;         // what payment rows have settled of it
    bool entryNoPreset = false; // a new document's number came from SETTINGS

    bool isNew() const { return id < 0; }
};

// Stock goes out on sales invoices and stock issues, comes in on purchase
// invoices and stock receipts.
bool stockGoesOut(const QString &docType);
bool stockComesIn(const QString &docType); // "B" and "D"
bool isTradeDocType(const QString &docType);
bool isInvoiceType(const QString &docType); // "A" and "B": due date, reference, unpaid amount

// Null, an empty text, or a field's error value (text that scans to nothing).
bool hasNoValue(const QVariant &v);

// What a tax code stands for.
struct TaxInfo {
    QVariant name;
    QVariant rate;
    QVariant accountIn;  // purchases
    QVariant accountOut; // sales
};
using TaxFinder = std::function<std::optional<TaxInfo>(const QString &taxId)>;

// An ITEMS row as the row computation reads it.
struct ItemRecord {
    QVariant ITEMID;
    QVariant ITEMTYPE;
    QVariant NAME;
    QVariant TAXID;
    QVariant PRICE;
    QVariant ACCOUNT;
    QVariant AMOUNT;
    QVariant SUM;
    QVariant CACCOUNT;
    QVariant SACCOUNT;
};

// Row and total arithmetic. Money is formed in cents where it arises (row
// sums, tax bases, taxes, the total), so the entries of a document always
// add up to its total.
namespace docCalc {

// Quantity x price x (1 - discount/100), rounded to cents; 0 without a
// quantity or a price.
double rowSum(const DocRow &row);
// Recomputes the row's SUM.
void recalcRow(DocRow &row);
// The defaults of a chosen item; an auxiliary item ("H") only fills the row.
void applyItem(DocRow &row, const QString &docType, const ItemRecord &item);
// The item was removed from a row: no stock cost any more.
void clearItem(DocRow &row);
// On purchases and receipts the stock cost follows the price.
void priceChanged(DocRow &row, const QString &docType);
// Every tax record reset, then one per tax code of the live rows: base the
// sum of their row sums, tax the rate on the base, both in cents.
void rebuildTaxRows(TradeDocument &doc, const TaxFinder &taxes);
// Rows plus taxes, each rounded to cents and added in whole cents: the
// document's total.
qint64 totalCents(const TradeDocument &doc);
double total(const TradeDocument &doc);
// TOTALSUM := total; PAYSUM := total - paidSum.
void recalcTotals(TradeDocument &doc);
// Row sum of every live row, tax rows, totals.
void recalcAll(TradeDocument &doc, const TaxFinder &taxes);

// The leading decimal integer of a payment term ("14", " +7 days"); nullopt
// when no digit comes first.
std::optional<int> termDays(const QVariant &payTerm);
// The due date of docDate under a payment term: Null for an empty term; the
// date plus the days when they are more than 0; else the date itself.
QVariant dueDate(const QVariant &docDate, const QVariant &payTerm);

} // namespace docCalc
