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

    // Reads every line: Begin, then Next to the end, stepping five times
    // (false from step cancels) and polling (when set) after each read of
    // Next. False when cancelled, on a database error, or when the books
    // were written while they were read (error()).
    bool Load(const ItemStatusInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    // The goods items that have a line, and their totals, as Load read them.
    bool Figures(ItemStatusFigures &figures);

    // The same in parts, item after item in code order: Begin reads what
    // every part needs (the goods, the opening balance to start from),
    // stepping twice (false from it cancels). Until indexedLines lines are
    // handed out, the next items are read a range at a time: the rows of
    // the first range number up to about `rows`, of each after it about as
    // many as the lines still lacking took so far (kRangeMaxRows at most);
    // an item of more rows than that is a range of its own. A range's rows
    // are found through the item index and read in slices of sliceRows of
    // them in the order they are kept, a slice a Next, and its lines handed
    // out with the last. Then each Next reads a slice of the rest of the rows in the
    // order they are kept (sliceRows) and hands out nothing until the last;
    // then each hands out the next restLines of the rest's lines. Poll
    // (when set) after each read but a range's last, false from it cancels.
    // When the books were written since Begin, the part fails (a range at
    // its start or after its last slice).
    bool Begin(const ItemStatusInputs &in, const std::function<bool()> &step);
    bool Next(QList<ItemStatusLine> &lines, qint64 rows, const std::function<bool()> &poll = {});
    bool atEnd() const { return m_atEnd; }
    // Enough is read for page 1: the lines it holds, the end, or
    // kPageOneSlices slices of ranges (a few items of many rows give their
    // lines only once each is read whole).
    bool pageOneRead() const;
    // The totals of the lines read so far: the report's once atEnd.
    const ItemStatusFigures &totals() const { return m_totals; }
    // The item rows of the first range read: a few milliseconds' reading.
    static constexpr qint64 kPartRows = 2000;
    // The lines read through the item index before the rest is read in
    // slices of rows: more than page 1 holds.
    static constexpr qsizetype kIndexedLines = 80;
    // The item rows of a slice read while the report window shows, or
    // before it between two answers of the progress window: a few
    // milliseconds' reading.
    static constexpr qint64 kRestSliceRows = 4000;
    // The rest's lines handed out a call.
    static constexpr qsizetype kRestLines = 200;
    // The rest's movements stored a call, per line handed out: an item has
    // a group for each department and document type it moves in.
    static constexpr qsizetype kRestGroupsPerLine = 10;
    // A range's rows are no more than this many times those of the ranges
    // before it: items of few rows first do not make the next range all
    // the books.
    static constexpr qint64 kRangeGrowth = 8;
    // A range of several items has no more rows than this: their IDs are
    // kept while it is read.
    static constexpr qint64 kRangeMaxRows = 32000;
    // The slices of ranges read for page 1, at most.
    static constexpr qint64 kPageOneSlices = 12;
    // The movements stored by one statement in the scratch tables.
    static constexpr qsizetype kRowsAnInsert = 64;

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
    // The next range of items after m_after, of about `rows` item rows in
    // the item index (to the end past its last row, or for one item).
    bool StartRange(qint64 rows);
    // The rows of the range to be read through the item index, for page 1.
    qint64 RangeRows(qint64 rows) const;
    // A slice of the range; its lines once the last is read.
    bool ReadRange(QList<ItemStatusLine> &lines, const std::function<bool()> &poll);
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
    qsizetype m_listed = 0;   // lines handed out by Next
    qint64 m_indexedRows = 0; // item rows of the ranges before
    qint64 m_rangeSlices = 0; // slices of ranges read
    std::unique_ptr<StockMovementReader> m_range;
    QVariant m_rangeUpTo;   // its last item; null: to the end
    qint64 m_rangeRows = 0; // its rows in the item index
    std::unique_ptr<StockMovementReader> m_rest;
    bool m_restFilled = false; // the rest read and in the scratch tables
    QVariant m_listedUpTo;     // of them the last item listed
};
