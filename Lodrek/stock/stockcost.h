#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The stock cost of a period: every goods item gets one unit cost, the
// weighted average of its stock at the start of the period and of all it
// received up to the end (by TRDATE):
//
//   q, v = the opening-balance document dated last before the start (all
//          departments), + the receipts after that document up to the end
//          (purchase invoices and stock receipts, at their row SUM),
//          - the sales and issues after that document before the start (at
//          the cost they carry);
//   c    = v / q rounded to cents.
//
// c becomes the COST of every row of the item on the sales invoices and stock
// issues of the period, and those documents are posted again as their save
// posts them (same entry number, document number and date). Each item's
// stock value in ITEMS moves by what its re-costed rows move, as their save
// would move it. An item whose q is 0 (to 0.00005) keeps its rows' costs.
// With no start date the period has no lower bound: no opening document, all
// receipts up to the end, no earlier issues.
struct StockCostResult {
    int items = 0;     // items given a cost
    int rows = 0;      // rows given it
    int documents = 0; // documents posted again
};

// One run for from (an invalid QDate: no lower bound) to to, all in one
// transaction: false, with *error and nothing written, on failure.
bool recalcStockCost(const QDate &from, const QDate &to, const QSqlDatabase &db, QString *error = nullptr,
                     StockCostResult *result = nullptr);
