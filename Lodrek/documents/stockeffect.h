#pragma once

#include "data/sql.h"

#include <QString>
#include <QVariant>

// How an item row of a trade document moves its item's stock (ITEMS.AMOUNT
// and SUM). The document save and delete apply it row by row; the stock
// computations and registers read the same rows on the same date, so that a
// recomputed stock value matches the stock account to the cent.

// The date a stock movement happens on: the date its entries carry
// (DOCHEADER.TRDATE), so that the stock and the stock account move together.
sql::Expr stockMovementDate();

struct StockMove {
    double quantity = 0; // at four decimals
    double value = 0;    // at cents

    StockMove operator-() const { return {-quantity, -value}; }
};

// The move of an item row of a document of docType: purchase invoices and
// stock receipts bring the quantity in at the row's SUM (net of discount, as
// the row posts it to the stock account); every other document (sales
// invoices and stock issues) takes it out at quantity x COST rounded once to the cent, as the row's cost
// lines post it. The quantity is at four decimals. Taking the row back later
// moves the very same figures negated, so a saved-again or deleted document
// leaves no cent behind. Null counts as 0.
StockMove rowStockMove(const QString &docType, const QVariant &amount, const QVariant &sum, const QVariant &cost);
// The same of a row whose figures are numbers already (by ValueToDouble),
// coming in or going out: the one rule, for readers that take the row's
// values from the database themselves.
StockMove rowStockMove(bool comesIn, double amount, double sum, double cost);

// The value of `amount` pieces going out at `unit` a piece: quantity x unit
// rounded once to the cent, what the row's cost lines post and what it takes
// off the stock. Every reader that values an item row at its cost adds this,
// row by row, never a product summed over rows.
double issueValue(const QVariant &amount, const QVariant &unit);
double issueValue(double amount, double unit);

// The move of `amount` pieces going out at `unit` a piece: the quantity at
// four decimals and issueValue.
StockMove issueStockMove(const QVariant &amount, const QVariant &unit);

// Adds a move to a goods item: its quantity and value as they stand now plus
// the move, rounded to four and two decimals. Items that are not goods, and
// codes not in ITEMS (or none), have no stock: nothing is written. False when
// a statement failed (q.error() says why).
bool applyStockMove(sql::Query &q, const QVariant &itemId, const StockMove &move);
