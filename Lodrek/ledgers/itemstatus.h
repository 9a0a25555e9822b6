#pragma once

#include "data/centsums.h"
#include "ledgers/generalledger.h"
#include "ledgers/stockmovements.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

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
    // sliceRows: the item rows of a slice of the movements' read;
    // indexedLines and restLines: see Next (tests make them small).
    ItemStatus(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows = kLedgerSliceRows,
               qsizetype indexedLines = kIndexedLines, qsizetype restLines = kRestLines);
    ~ItemStatus();

    static QStringList createStatements();
    static QStringList tables();

    // Reads every line at once, in one transaction of the scratch tables
    // (expected empty); step() five times, poll (when set) after each slice
    // of the item rows, false from either cancels. False when cancelled, on a
    // database error, or when the books were written while they were read
    // (error()).
    bool Load(const ItemStatusInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    // The goods items that have a line, and their totals, as Load read them.
    bool Figures(ItemStatusFigures &figures);

    // The same in parts, item after item in code order: Begin reads what
    // every part needs (the goods, the opening balance to start from),
    // stepping twice (false from it cancels). Until indexedLines lines are
    // handed out, each Next reads the lines of the next items, whose item
    // rows number about `rows` (an item's rows all in one part), through the
    // item index of the rows and of the opening; then each Next reads a
    // slice of the rest of the rows in the order they are kept (sliceRows)
    // and hands out nothing until the last; then each hands out the next
    // restLines of the rest's lines. Poll (when set) after each read, false from it cancels.
    // The parts together are what Load gives. When the books were written
    // since Begin, the part fails.
    bool Begin(const ItemStatusInputs &in, const std::function<bool()> &step);
    bool Next(QList<ItemStatusLine> &lines, qint64 rows, const std::function<bool()> &poll = {});
    bool atEnd() const { return m_atEnd; }
    // The totals of the lines read so far: the report's once atEnd.
    const ItemStatusFigures &totals() const { return m_totals; }
    // The item rows of a part read while the report window shows: a few
    // milliseconds' reading.
    static constexpr qint64 kPartRows = 2000;
    // The lines read through the item index before the rest is read in
    // slices of rows: more than page 1 holds.
    static constexpr qsizetype kIndexedLines = 80;
    // The item rows of a slice of the rest read while the report window
    // shows: a few milliseconds' reading.
    static constexpr qint64 kRestSliceRows = 4000;
    // The rest's lines handed out a call.
    static constexpr qsizetype kRestLines = 200;
    // The rest's movements stored a call, per line handed out: an item has
    // a group for each department and document type it moves in.
    static constexpr qsizetype kRestGroupsPerLine = 10;

    // Title, date line, department and item lines.
    static QString Header(const ItemStatusInputs &in);
    // The caption row (a table of its own) and the opening of the body
    // table, both stating the columns' widest texts before any line is read:
    // the figures up to the largest the books take, the codes and names
    // their share.
    static QString BodyStart();
    // One row per item.
    static void AppendRows(const QList<ItemStatusLine> &lines, QString &body);
    // The total row that closes the body table.
    static QString BodyEnd(const ItemStatusFigures &totals);
    // Both of figures.
    static QString BodyRows(const ItemStatusFigures &figures);

private:
    // The lines of the items after m_after (all when null) up to and with
    // upTo (to the end when null): ReadPart reads their movements, ListPart
    // sums them with their opening rows in the scratch tables.
    bool ReadPart(const QVariant &upTo, QList<ItemStatusLine> &lines, const std::function<bool()> &poll);
    bool ListPart(const QVariant &upTo, const std::vector<StockMovement> &moves, QList<ItemStatusLine> &lines);
    // anew: the part's rows replace the scratch tables' (with the opening's
    // of its items), else they are added.
    bool FillPart(const QVariant &upTo, const std::vector<StockMovement> &moves, bool anew = true);
    // The next groups of the rest's movements added; its first lines once
    // the last is.
    bool FillRest(QList<ItemStatusLine> &lines);
    // The next lines of the scratch tables after those listed, no more than
    // limit (all when 0), and their totals added.
    bool ListLines(qsizetype limit, QList<ItemStatusLine> &lines);
    // A slice of the rest; its lines once the last is read.
    bool ReadRest(QList<ItemStatusLine> &lines, const std::function<bool()> &poll);
    StockMovementFilter movementFilter(const QVariant &upTo) const;

    ItemStatusInputs m_in;
    QVariant m_openingId; // null: no opening balance to start from
    QString m_openingDate;
    QVariant m_after;
    bool m_atEnd = true;
    ItemStatusFigures m_totals;
    MoneySum m_value;              // the total value, exact
    QList<ItemStatusLine> m_lines; // Load's
    qsizetype m_indexedLines;
    qsizetype m_restLines;
    qsizetype m_listed = 0; // lines handed out by Next
    std::unique_ptr<StockMovementReader> m_rest;
    bool m_restFilled = false; // the rest read and in the scratch tables
    QVariant m_listedUpTo;     // of them the last item listed
};
