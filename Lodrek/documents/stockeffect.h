#pragma once

#include <QVariant>

namespace sql {
class Query;
}

// How an item row of a trade document moves its item's stock (ITEMS.AMOUNT
// and SUM). The document save and delete apply it row by row; the stock
// computations sum the same figures, so that a recomputed stock value matches
// the stock account to the cent.

struct StockMove {
    double quantity = 0; // at four decimals
    double value = 0;    // at cents
};

// The move of a row of `amount` pieces at `unit` a piece, going in (sign +1)
// or out (-1): the quantity at four decimals and the value at the cents the
// row's entries post to the stock account (quantity x unit rounded once).
// Taking the row back later moves the very same figures, so a saved-again or
// deleted document leaves no cent behind. Null counts as 0.
StockMove rowStockMove(double sign, const QVariant &amount, const QVariant &unit);

// Adds a move to a goods item: its quantity and value as they stand now plus
// the move, rounded to four and two decimals. Items that are not goods, and
// codes not in ITEMS (or none), have no stock: nothing is written. False when
// a statement failed (q.error() says why).
bool applyStockMove(sql::Query &q, const QVariant &itemId, const StockMove &move);

// applyStockMove of rowStockMove.
bool rowStockEffect(sql::Query &q, const QVariant &itemId, double sign, const QVariant &amount, const QVariant &unit);
