#pragma once

#include "data/centsums.h"
#include "ledgers/generalledger.h"

#include <QDate>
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
    // sliceRows: the depreciation rows of a slice of Load's read (tests make it small).
    FixAssetRegister(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows = kLedgerSliceRows);

    static QStringList createStatements();
    static QStringList tables();

    // Copies the selected assets and the later depreciation, summed per
    // asset code in slices of documents, into the scratch tables (expected
    // empty), in one transaction; step() four times, poll() between two
    // slices (false from either cancels). False when cancelled, on a
    // database error (error()), or when the books were written meanwhile
    // ("Kanded muutusid aruande koostamise ajal").
    bool Load(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll = {});
    // The assets gathered, grouped by type, with their sums. False on a
    // database error (error()); figures then holds nothing.
    bool Figures(FixAssetFigures &figures);

    // The page header: title, the date line when the date field is set, the
    // department (with its name), asset and type lines of the codes set.
    static QString Header(const QDate &dateField, const FixAssetInputs &in);
    // The caption table and the opening of the data table.
    static QString BodyStart();
    // The asset lines, the type groups with their subtotals (none when the
    // report is narrowed to one type) and the total line that closes the table.
    static QString BodyRows(const FixAssetFigures &figures, bool typeFiltered);

    // The documents of a slice of the later depreciation at most: the
    // documents with no depreciation rows (invoices) are read this many at once.
    static constexpr qint64 kMaxSliceDocuments = 2000;

private:
    // The depreciation rows of the documents dated after date, summed per
    // asset code slice by slice into the scratch table ITEMS.
    bool sumLaterDepreciation(const QString &date, const std::function<bool()> &poll);
    // The later depreciation per code into the scratch table ITEMS.
    bool insertLater(const QList<std::pair<QVariant, MoneySum>> &later);
};
