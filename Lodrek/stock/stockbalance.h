#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <map>
#include <optional>
#include <utility>

// The stock of the goods items computed from an opening-balance document and
// the item rows of the trade documents moved in stock after it (by the date
// their entries carry, stockMovementDate): receipts (purchase invoices, stock
// receipts) at their row SUM, everything else at COST x AMOUNT, taken out.
// Each row counts with the figures its save moved into ITEMS (rowStockMove:
// quantity at four decimals, value at the cent), so the computed value
// matches what the documents posted to the stock accounts.

struct StockMove;

struct StockFigures {
    double amount = 0;
    double value = 0;

    // Adds the move's quantity and value (negative for what goes out).
    void add(const StockMove &m);
};

// By item code, then department ("" for none).
using StockByDepartment = std::map<std::pair<QString, QString>, StockFigures>;
using StockByItem = std::map<QString, StockFigures>;

// The stock of every goods item that has an opening row or a movement, all
// departments together: from the latest opening-balance document (by date;
// of several on that date the lowest ID) and every movement after it,
// without end. nullopt, with *error, when something could not be read.
std::optional<StockByItem> computeItemData(const QSqlDatabase &db, QString *error = nullptr);

// computeItemData written into ITEMS.AMOUNT and SUM (rounded to four and two
// decimals), in one transaction; goods items without an opening row or a
// movement keep what they hold. False, with *error, and nothing written, on
// failure. *updated (when given) is the number of items written.
bool recalcItemData(const QSqlDatabase &db, QString *error = nullptr, int *updated = nullptr);

// The stock per goods item and department at the end of date: the rows of
// the opening-balance document in force before it (FindOpeningDocument; the
// rows of one item and department summed) and the movements after that one
// up to and including date.
std::optional<StockByDepartment> computeStockAt(const QDate &date, const QSqlDatabase &db, QString *error = nullptr);

// A new opening-balance document dated date holding computeStockAt, zero
// and negative rows included, in one transaction. Its id; -1 when there was
// no row (and no document is made); nullopt, with *error and nothing
// written, on failure. Whether a document of that date exists already is
// the caller's to check first (ItemInitStore::dateClash).
std::optional<qint64> createFromStock(const QDate &date, const QSqlDatabase &db, QString *error = nullptr);
