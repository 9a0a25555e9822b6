#pragma once

#include "data/centsums.h"
#include "ledgers/generalledger.h"
#include "ledgers/stockmovements.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <memory>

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
//
// Read in parts, item after item in code order: the rows of the first items
// (a range of codes, its rows' IDs found through the item index and the rows
// read by them in slices of IDs), their lines; then, as long as too few
// lines came, the next range of twice the codes the same way; then the rest
// of the items, the rows of the books read in slices of IDs with the code
// tested on each, its lines handed out a bounded number a call.
class ItemTurnover : public ScratchLedger {
public:
    // sliceRows: the rows of a slice of the movements' read; firstLines: the
    // lines of the first range of items, page 1's; restLines: the rest's
    // lines handed out a call (tests make them small).
    ItemTurnover(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows = kLedgerSliceRows,
                 qsizetype firstLines = kFirstLines, qsizetype restLines = kRestLines);
    ~ItemTurnover();

    static QStringList createStatements();
    static QStringList tables();

    // Reads every line at once, in the scratch tables (expected empty);
    // step() three times, poll (when set) after each slice of the item rows,
    // false from either cancels. False when cancelled, on a database error,
    // or when the books were written while they were read (error()).
    bool Load(const ItemTurnoverInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    // The listed items that moved, and their totals, as Load read them.
    bool Figures(ItemTurnoverFigures &figures);

    // The same in parts: Begin reads what every part needs (the items that
    // may be listed, the first range of codes), stepping once (false from
    // it cancels). Each Next then does one bounded piece of the reading: a
    // slice of the rows, a number of the movements stored, or the lines of
    // the first range, a bounded number of the rest's; poll (when set) after
    // a slice, false from it cancels. The parts together are what Load
    // gives. When the books were written since Begin, the part fails.
    bool Begin(const ItemTurnoverInputs &in, const std::function<bool()> &step);
    bool Next(QList<ItemTurnoverLine> &lines, const std::function<bool()> &poll = {});
    bool atEnd() const { return m_stage == Stage::Done; }
    // The totals of the lines read so far: the report's once atEnd.
    const ItemTurnoverFigures &totals() const { return m_totals; }

    // More lines than page 1 holds.
    static constexpr qsizetype kFirstLines = 80;
    // The rest's lines handed out a call.
    static constexpr qsizetype kRestLines = 200;
    // The movements stored a call: an item has a group for each department
    // and document type it moves in.
    static constexpr qsizetype kStoredGroups = 2000;

    // Title, period line and department line.
    static QString Header(const QString &periodLine, const ItemTurnoverInputs &in);
    // The two-row column header (a table of its own) and the opening of the
    // body table, both stating the columns' widest texts before any line is
    // read: the figures up to the largest the books take, the codes and
    // names their share.
    static QString BodyStart();
    // One row per item.
    static void AppendRows(const QList<ItemTurnoverLine> &lines, QString &body);
    // The total row that closes the body table.
    static QString BodyEnd(const ItemTurnoverFigures &totals);
    // Both of figures.
    static QString BodyRows(const ItemTurnoverFigures &figures);

private:
    enum class Stage { Reading, Storing, Listing, Done };
    // The reader of the range of codes after m_after (from the first when
    // null) up to the one `codes` distinct codes on (to the last when none is).
    bool StartRange(qsizetype codes);
    bool Store(qsizetype limit);
    // The next lines of the scratch tables after those listed, no more than
    // limit (all when 0), and their totals added; done: fewer came.
    bool ListLines(qsizetype limit, QList<ItemTurnoverLine> &lines, bool &done);

    ItemTurnoverInputs m_in;
    QHash<QString, QString> m_types; // of the listed items, each code's first row's
    qsizetype m_firstLines;
    qsizetype m_restLines;
    Stage m_stage = Stage::Done;
    std::unique_ptr<StockMovementReader> m_reader;
    QVariant m_after;           // the range's lower bound (null: none)
    QVariant m_upTo;            // and its upper (null: none)
    qsizetype m_rangeCodes = 0; // the codes of the last range begun by count
    qsizetype m_listed = 0;     // lines handed out
    QVariant m_listedUpTo;      // the last of them
    ItemTurnoverFigures m_totals;
    MoneySum m_inValue, m_outValue;  // the total values, exact
    QList<ItemTurnoverLine> m_lines; // Load's
};
