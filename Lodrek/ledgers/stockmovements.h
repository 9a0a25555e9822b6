#pragma once

#include "data/centsums.h"
#include "data/sql.h"
#include "qtf/qtf.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

// The stock movements of item rows, as the stock status and the stock
// turnover read them: DOCROW rows of type "R" with an item code, summed per
// item, department and document type. Purchase invoices ("B") and stock
// receipts ("D") bring stock in at their row sum (what the stock account
// gets); every other document takes it out (goods at their stock cost).

// Which item rows count, each term only when set; the codes are exact (item
// 12 does not select item 120) and the dates stored date texts compared as
// text against the movement date (stockMovementDate: the date the entries
// carry).
struct StockMovementFilter {
    QString department; // DOCROW.DEPARTMENTID, never the header's
    QString item;       // DOCROW.ITEMID
    QString after;      // documents dated strictly after it
    QString from;       // documents dated on or after it
    QString to;         // documents dated on or before it
    // A range of item codes as DOCROW.ITEMID holds them: after itemAbove,
    // up to and with itemUpTo, each bound only when not null.
    QVariant itemAbove = {};
    QVariant itemUpTo = {};
};

// One group of item rows: its quantity as entered, its quantity valued at
// the price, and what its rows moved the stock by, each row as its save moved
// it (rowStockMove: a receipt at its row sum, anything else at quantity x
// cost rounded once per row), which is what ITEMS and the stock account hold.
// The quantities are exact sums, rounded only as printed.
struct StockMovement {
    QString item;
    QVariant department;
    QString docType;
    MoneySum amount;
    double priceValue = 0;
    MoneySum stockQuantity; // negative for what goes out
    double stockValue = 0;  // so too

    bool incoming() const; // stockComesIn
};

// How a reader finds the rows of its slices.
enum class StockRowOrder {
    // Slices of the rows in the order they are kept, each a range of IDs
    // (of the item's rows when the filter names one): every row is read
    // once, none out of turn.
    Stored,
    // The rows of the filter's range of items found through the item index
    // first, their IDs kept, and then read in slices of IDs in ascending
    // order: a range's rows lie scattered over the books, and read in the
    // order they are kept each page of rows is fetched once, where the
    // index's order fetches a page a row. Of one item (the filter names
    // it), the index holds its rows in the order of their IDs: each slice's
    // IDs are walked there as it is read, however many rows the item has.
    ItemIndex,
};

// The movements the filter selects, read a slice at a time: in slices of
// about sliceRows item rows in the order given, or with sliceRows 0 in one
// statement, a range of items through the item index.
class StockMovementReader {
public:
    StockMovementReader(const QSqlDatabase &db, const StockMovementFilter &filter, qint64 sliceRows,
                        StockRowOrder order = StockRowOrder::Stored);
    ~StockMovementReader();
    StockMovementReader(const StockMovementReader &) = delete;
    StockMovementReader &operator=(const StockMovementReader &) = delete;

    // Adds the next slice's rows to the groups; at the end (atEnd()) reads
    // nothing. False on a database error (error()).
    bool readSlice();
    // No slice is left to read: readSlice() found none, or (ItemIndex) it
    // read the last of the IDs.
    bool atEnd() const { return m_done; }
    // The movements of the slices read, grouped; false when one does not read.
    bool take(std::vector<StockMovement> &out);
    // The same of no more than limit groups (at least one), which go: a
    // bounded number a call.
    bool take(std::vector<StockMovement> &out, qsizetype limit);
    // Every group read is taken.
    bool taken() const;
    const QString &error() const { return m_error; }

private:
    class Slices;
    class StoredSlices;
    class ListedSlices;
    class ItemSlices;
    struct Groups;
    std::unique_ptr<sql::Query> m_query;
    sql::Expr m_cond;
    sql::Expr m_rowDoc;               // the rows' document, as joined
    std::unique_ptr<Slices> m_slices; // none: one statement
    std::unique_ptr<Groups> m_groups;
    QString m_error;
    bool m_done = false;
    bool m_readOnce = false;
};

// The movements the filter selects, grouped by item, department and document
// type, in no particular order. The rows are read in slices of about
// sliceRows item rows (of the item's when the filter names one), a statement
// each, whose aggregate function on the connection values each row by
// rowStockMove as the database reads it; poll (when set) is called after
// each slice, and stops the read when it returns false: between two slices
// the window answers. False when poll stopped it (error empty) or the rows
// did not all read (error says why); then out is empty.
bool readStockMovements(const QSqlDatabase &db, const StockMovementFilter &filter, qint64 sliceRows,
                        const std::function<bool()> &poll, std::vector<StockMovement> &out, QString &error);

// Whether an item row holds its code as bytes, as other tools may store it:
// the item index keeps such codes after every text, while lines listed in
// code order stand among the texts, so ranges of codes read through the
// index do not hold them. False on a database error (error says why).
bool itemCodesStoredAsBytes(const QSqlDatabase &db, bool &found, QString &error);

// The item code `codes` distinct codes on in the item index of the rows,
// after `after` (from the first when null); null when there are fewer.
// Never an empty code, which binds as none: a range ending there would read
// no row. A walk of the index alone. False on a database error (error says why).
bool itemCodeOn(const QSqlDatabase &db, const QVariant &after, qsizetype codes, QVariant &code, QString &error);

// The unit value of a summed quantity and value, rounded to cents: 0 when
// the quantity rounds to 0 at four decimals, so a quantity netted to a float
// residue (0.1 + 0.2 - 0.3) never divides.
double stockUnitValue(double quantity, double value);

// A summed quantity as printed: rounded to four decimals once, from its
// decimals.
QString quantityText(const MoneySum &quantity);

// The three right-aligned cells of a quantity and its value: quantity (four
// decimals), unit value and value, joined by "::" without the ones around.
QString stockCells(const MoneySum &quantity, double value);

// The texts stockCells prints, gathered per column: a stock report's
// columns' widest texts (see qtfWidest) are among them.
struct StockCellTexts {
    QStringList quantities, units, values;
    // The texts of the largest figures the books take, for columns stated
    // before their lines are read.
    static StockCellTexts largest();
    void add(const MoneySum &quantity, double value);
    // The three columns' widest texts appended to columns: these texts, the
    // headings and the totals of quantity and value.
    void appendColumns(std::vector<WidestTexts> &columns, const MoneySum &quantity, double value) const;
};

// The widest texts of a stock report's first columns: the items' codes and
// names, with their headings.
std::vector<WidestTexts> stockItemColumns(const QStringList &items, const QStringList &names);

// Runs q as the listing of a stock report's lines from its scratch movements
// (ITEMINITDATA joined to ITEMS): per item in code order its code, name and
// `sums` (the summed columns' SQL), after `after` (from the first when null),
// at most `limit` lines (all when 0). False on a database error (error says
// why).
bool execItemLines(const QSqlDatabase &scratch, sql::Query &q, const QString &sums, const QVariant &after, qsizetype limit,
                   QString &error);
