#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The stock cost of a period: every goods item gets one unit cost, the
// weighted average of its stock at the start of the period and of all it
// received up to the end (by the movement date, stockMovementDate):
//
//   q, v = the opening-balance document in force for the start (the latest
//          before it, all departments), + the receipts after that document
//          up to the end (purchase invoices and stock receipts, at the value
//          they brought into stock: their row SUM), - the sales and issues
//          after that document before the start (at the cost they carry);
//   c    = v / q, unrounded.
//
// c becomes the COST of every row of the item on the sales invoices and stock
// issues of the period, so that each row's cost sum is its quantity x c
// rounded once to the cent, and those documents are posted again as their
// save posts them (same entry number, document number and date). Each item's
// stock value in ITEMS moves by what its re-costed rows move, as their save
// would move it. An item whose q is none (below 0.00005) or whose c would be
// negative has no average to give: its rows keep their costs, and the run
// names it in leftItems.
// With no start date the period starts the day after the opening-balance
// document in force for the end date, which gives the opening stock; with no
// such document it has no lower bound (all receipts up to the end).
struct StockCostResult {
    int items = 0;         // items given a cost
    int rows = 0;          // rows given it
    int documents = 0;     // documents posted again
    QStringList leftItems; // items left with their costs, by code
};

// One run for from (an invalid QDate: see above) to to, all in one
// transaction: false, with *error and nothing written, on failure.
bool recalcStockCost(const QDate &from, const QDate &to, const QSqlDatabase &db, QString *error = nullptr,
                     StockCostResult *result = nullptr);

// The closing message of a run: "Laohinnad arvutatud", and the items it left
// with their costs when there are any.
QString stockCostMessage(const StockCostResult &result);

// A stock opening-balance document (ITEMINITLIST) by its id and date.
struct StockOpeningRef {
    qint64 id = -1;
    QDate date;
};

// The stock opening-balance documents a run for from to to (as
// recalcStockCost takes them) would leave out of step, by date: those dated
// inside its period (from its start, as the run takes it, up to to, both
// days included) whose stated value of an item and department the new costs
// of the rows dated up to that day move by a cent or more. The run leaves
// such documents as they are, and the stock computed from one then parts
// from the stock account. Reads only: nullopt, with *error, when something
// could not be read.
std::optional<std::vector<StockOpeningRef>> openingsLeftStale(const QDate &from, const QDate &to, const QSqlDatabase &db,
                                                              QString *error = nullptr);

// The question asked before a run that would leave such documents out of
// step: each document by its date, as their list shows them, then
// "Kas jätkame?".
QString staleOpeningsNotice(const std::vector<StockOpeningRef> &documents);
