#pragma once

#include "data/centsums.h"
#include "ledgers/generalledger.h"

#include <QDate>
#include <QString>

// What a stock status run reads from its panel: the stock date (null: no
// upper bound), the exact codes it is narrowed to ("" for all) and the names
// printed beside codes.
struct ItemStatusInputs {
    QDate date;
    QString department;
    QString item;
    LedgerNames names = {};
};

// One goods item of the stock status at the date, amounts unrounded.
struct ItemStatusLine {
    QString item;
    QString name;
    MoneySum quantity;
    double value = 0;
};
Q_DECLARE_TYPEINFO(ItemStatusLine, Q_RELOCATABLE_TYPE);

// The stock status's figures: its items in code order and their totals,
// the sums of the unrounded amounts.
struct ItemStatusFigures {
    QList<ItemStatusLine> lines;
    MoneySum quantity;
    double value = 0;
};

// The stock of every goods item at a date, computed from the documents: the
// latest stock opening balance dated strictly before the date (without a
// date, the latest of all), plus the item rows of the documents dated after
// it up to the date. "B" and "D" bring stock in at the price, every other
// document takes it out at the stock cost. The department narrows opening
// rows and item rows by their own department. Never reads the running stock
// of ITEMS.
class ItemStatus : public ScratchLedger {
public:
    // sliceRows: the item rows of a slice of the movements' read (tests make it small).
    ItemStatus(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows = kLedgerSliceRows);

    static QStringList createStatements();
    static QStringList tables();

    // Fills the scratch tables (expected empty) in one transaction; step()
    // five times, poll (when set) after each slice of the item rows, false
    // from either cancels. False when cancelled, on a database error, or when
    // the books were written while they were read (error()).
    bool Load(const ItemStatusInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    // The goods items that have a line, and their totals. False on a
    // database error.
    bool Figures(ItemStatusFigures &figures);

    // Title, date line, department and item lines.
    static QString Header(const ItemStatusInputs &in);
    // The caption row (a table of its own) and the opening of the body table,
    // both stating the columns' widest texts from figures.
    static QString BodyStart(const ItemStatusFigures &figures = {});
    // One row per item and the total row that closes the body table.
    static QString BodyRows(const ItemStatusFigures &figures);
};
