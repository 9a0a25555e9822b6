#pragma once

#include "data/centsums.h"
#include "ledgers/generalledger.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// What a register run reads from its panel: the date (always set: an empty
// field stands for today), the exact codes it is narrowed to ("" for all)
// and the names printed beside codes.
struct FixAssetInputs {
    QDate date;
    QString department;
    QString project;
    QString asset;
    QString assetType;
    LedgerNames names = {};
};

// One asset in use on the date, its amounts exact (rounded as printed).
struct FixAssetLine {
    QString asset;
    QString name;
    QVariant assetType; // Null when the asset has no type
    QString department;
    QString project;
    MoneySum cost;         // PRICE
    MoneySum depreciation; // DEPREC less the depreciation of documents after the date
    MoneySum residual() const { return cost - depreciation; }
};

// The assets of one type (or of none), with the exact sums of their amounts.
struct FixAssetGroup {
    QVariant assetType; // Null for the assets without a type
    QList<FixAssetLine> lines;
    MoneySum cost;
    MoneySum depreciation;
    MoneySum residual() const { return cost - depreciation; }
};

// The register's figures: the groups, untyped first then by type, each
// group's assets by code, and the exact sums of every asset's amounts.
struct FixAssetFigures {
    QList<FixAssetGroup> groups;
    MoneySum cost;
    MoneySum depreciation;
    MoneySum residual() const { return cost - depreciation; }
    // The lines of all groups.
    qsizetype lineCount() const;
};

// The fixed-asset register on one date: the assets bought on or before it
// and not written off by it, each with its cost, its depreciation on the date
// and its residual value, grouped by asset type.
//
// DEPREC holds the depreciation of every depreciation document recorded so
// far; the "D" rows of the documents dated after the date are taken back off
// it, whatever the document's type.
class FixAssetRegister : public ScratchLedger {
public:
    // sliceRows: the depreciation rows of a slice of the later depreciation's
    // read; firstLines: see Begin (tests make them small).
    FixAssetRegister(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows = kLedgerSliceRows,
                     qsizetype firstLines = kFirstLines);

    static QStringList createStatements();
    static QStringList tables();

    // Copies the selected assets, some at a time, into the scratch table
    // (expected empty) and sums the later depreciation per asset code in
    // slices of rows, in one transaction; step() four times, poll() between
    // two slices (false from either cancels). False when cancelled, on a
    // database error (error()), or when the books were written meanwhile
    // ("Kanded muutusid aruande koostamise ajal").
    bool Load(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    // The assets gathered, grouped by type, with their sums. False on a
    // database error (error()); figures then holds nothing.
    bool Figures(FixAssetFigures &figures);

    // The same in parts: Begin does what Load does, stepping as it does, but
    // reads the later depreciation only as far as about sliceRows rows, and
    // gives the first firstLines assets of the register their lines
    // (firstLines()): when more is left (not atEnd), through the asset code
    // index of the rows. Each Next reads the next slice of the later
    // depreciation, a slice ending inside a document when the document is
    // longer; atEnd once the last is read. Then NextLines reads the lines
    // in the register's order, some at a time, the first ones as
    // firstLines() gave them; or Figures gives them all. When the books
    // were written since Begin, the part fails.
    bool Begin(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    bool Next();
    bool atEnd() const { return m_later.done; }
    // The first lines and their group sums; no total.
    const FixAssetFigures &firstLines() const { return m_first; }
    // After Begin: firstLines() holds every line of the register.
    bool firstLinesWhole() const { return m_firstWhole; }
    // Once atEnd: up to `lines` more lines (from the first on the first
    // call) added to figures with their sums; linesAtEnd() once the last
    // is added. False on a database error (error()).
    bool NextLines(FixAssetFigures &figures, qsizetype lines);
    bool linesAtEnd() const { return m_lines.done; }
    // The lines read through the asset code index before the register
    // shows: more than page 1 holds.
    static constexpr qsizetype kFirstLines = 80;

    // The page header: title, the date line when the date field is set, the
    // department (with its name), asset and type lines of the codes set.
    static QString Header(const QDate &dateField, const FixAssetInputs &in);
    // The caption table and the opening of the data table.
    static QString BodyStart();
    // The asset lines, the type groups with their subtotals (none when the
    // report is narrowed to one type) and the total line that closes the table.
    static QString BodyRows(const FixAssetFigures &figures, bool typeFiltered);
    // The same for the lines from `from` up to `to` (of the groups' lines
    // one after another): a group's caption before its first line, its
    // subtotal before the next group's caption; with `last`, the last
    // group's subtotal and the total line after them. The parts of a
    // register's lines so printed one after another are BodyRows.
    static void AppendRows(const FixAssetFigures &figures, bool typeFiltered, qsizetype from, qsizetype to, bool last,
                           QString &rows);

    // The documents of a slice of the later depreciation at most: the
    // documents with no depreciation rows (invoices) are read this many at once.
    static constexpr qint64 kMaxSliceDocuments = 2000;
    // A slice of the assets' copy is sliceRows / kAssetRowsDearer row IDs:
    // an asset copied (read, bound and written to the scratch table and its
    // index) costs several depreciation rows summed in the database.
    static constexpr qint64 kAssetRowsDearer = 4;

private:
    // Load and Begin: the assets copied and the later depreciation read by
    // date as far as `budget` rows before the first lines are read.
    bool read(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll, qint64 budget);
    // The assets of cond into the scratch table, in slices of rows, poll()
    // between two.
    bool copyAssets(const sql::Expr &cond, const std::function<bool()> &poll);
    // The next slice of the depreciation rows of the documents dated after
    // the date, summed per asset code; `rows` gets the rows read added.
    bool readLaterSlice(qint64 &rows);
    // The first row of `table` at or after the row `from` (none: from the
    // first) where cond holds; row gets it, null when there is none.
    bool firstRowFrom(const SqlId &table, const sql::Expr &cond, const QVariant &from, QVariant &row);
    // The first assets of the register's order with their later
    // depreciation, read through the asset code index, into m_first.
    bool readFirstLines();
    // The later depreciation of an asset code read so far.
    MoneySum laterOf(const QVariant &code) const;

    // The later depreciation's read by date: where it is (rowFrom: the
    // next row of a document read in part), and the sums per code in the
    // order first read, added up over the slices.
    struct Later {
        QString date;
        QVariant lastDate, lastId, rowFrom;
        qint64 count = 1;
        QHash<QString, qsizetype> position;
        QList<std::pair<QVariant, MoneySum>> sums;
        bool done = true;
    };
    // The lines' read in the register's order: the scratch row of the last
    // line read, and whether its type is NULL.
    struct Lines {
        QVariant lastRow;
        bool lastTypeNull = false;
        bool done = false;
    };
    Later m_later;
    Lines m_lines;
    qsizetype m_firstLines;
    FixAssetFigures m_first;
    bool m_firstWhole = false;
};
