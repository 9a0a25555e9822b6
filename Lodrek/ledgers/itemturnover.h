#pragma once

#include "data/centsums.h"
#include "ledgers/generalledger.h"

#include <QDate>
#include <QString>

// What a stock turnover run reads from its panel: the period of document
// dates (either may be null), the exact department and item codes ("" for
// all), the item type ("" goods and services, "G" or "S") and the names
// printed beside codes.
struct ItemTurnoverInputs {
    QDate from;
    QDate to;
    QString department;
    QString item;
    QString itemType;
    LedgerNames names = {};
};

// One item's movements in the period, amounts unrounded.
struct ItemTurnoverLine {
    QString item;
    QString name;
    MoneySum inQuantity;
    double inValue = 0;
    MoneySum outQuantity;
    double outValue = 0;
};
Q_DECLARE_TYPEINFO(ItemTurnoverLine, Q_RELOCATABLE_TYPE);

// The stock turnover's figures: its items in code order and their totals,
// the sums of the unrounded amounts.
struct ItemTurnoverFigures {
    QList<ItemTurnoverLine> lines;
    MoneySum inQuantity;
    double inValue = 0;
    MoneySum outQuantity;
    double outValue = 0;
};

// The movements of every item in a period, chosen by document date: incoming
// ("B", "D") at the price, outgoing goods at the stock cost and outgoing
// services at the price. Items of type "H" or of no type never appear;
// opening stock is no part of it.
class ItemTurnover : public ScratchLedger {
public:
    // sliceRows: the item rows of a slice of the movements' read (tests make it small).
    ItemTurnover(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows = kLedgerSliceRows);

    static QStringList createStatements();
    static QStringList tables();

    // Fills the scratch tables (expected empty) in one transaction; step()
    // three times, poll (when set) after each slice of the item rows, false
    // from either cancels. False when cancelled, on a database error, or when
    // the books were written while they were read (error()).
    bool Load(const ItemTurnoverInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    // The listed items that moved, and their totals. False on a database
    // error.
    bool Figures(ItemTurnoverFigures &figures);

    // Title, period line and department line.
    static QString Header(const QString &periodLine, const ItemTurnoverInputs &in);
    // The two-row column header (a table of its own) and the opening of the body table.
    // The body's heading and the start of its table, the columns of both
    // given the room of figures' widest texts.
    static QString BodyStart(const ItemTurnoverFigures &figures = {});
    // One row per item and the total row that closes the body table.
    static QString BodyRows(const ItemTurnoverFigures &figures);
};
