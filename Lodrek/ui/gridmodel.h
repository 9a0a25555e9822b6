#pragma once

#include "core/convert.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <vector>

// Pending operation of a grid row, for owners that write rows back.
enum class RowOp { None, Insert, Update };

// What the rows need to know of a grid's columns to show them.
class GridColumnSource {
public:
    virtual ~GridColumnSource() = default;
    virtual QString columnCaption(int col) const = 0;
    virtual const Converter &columnConvert(int col) const = 0;
    virtual Qt::Alignment columnAlign(int col) const = 0;

protected:
    GridColumnSource() = default;
    GridColumnSource(const GridColumnSource &) = default;
    GridColumnSource &operator=(const GridColumnSource &) = default;
};

// The rows of a grid: plain values per row and a pending operation, formatted
// through the column's converter only when a cell is painted. Every change
// goes through the operations below, which tell the view what changed.
// Rows appended with Append are announced to the view in one batch (on
// Flush, or when control returns to the event loop), so filling a grid of
// many rows costs one view update.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(const GridColumnSource &columns, QObject *parent = nullptr);

    // QAbstractTableModel: the announced rows.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Every row, announced or not.
    int Count() const { return int(m_rows.size()); }
    int Columns() const { return m_columns; }
    bool IsRow(int row) const { return row >= 0 && row < Count(); }
    // Null outside the rows and columns.
    QVariant Value(int row, int col) const;
    // The row's values, one per column; empty outside the rows.
    QVariantList Values(int row) const;
    void SetValue(int row, int col, const QVariant &v);
    // The row's values at once (missing ones Null, surplus ones dropped).
    void SetValues(int row, const QVariantList &values);
    RowOp Op(int row) const;
    void SetOp(int row, RowOp op);
    void ClearOps();
    // The text colour of the row's cells (it goes with the row when
    // sorted); an invalid colour gives the view's own.
    QColor Ink(int row) const;
    void SetInk(int row, const QColor &ink);

    // Appends a row (announced later, see above); its index.
    int Append(const QVariantList &values);
    void Insert(int row, const QVariantList &values);
    void Remove(int row);
    void Clear();
    // Row i becomes the row that was at order[i]; order is a permutation.
    void Permute(const std::vector<std::size_t> &order);
    // Tells the view of the rows appended since the last flush.
    void Flush();

    // One more column at the end (every row gets a Null there); no columns.
    void AddColumn();
    void RemoveColumns();
    // The caption of col changed.
    void CaptionChanged(int col);

private:
    struct Row {
        QVariantList values;
        RowOp op = RowOp::None;
        QColor ink;
    };
    QVariantList padded(const QVariantList &values) const;
    void rowChanged(int row);

    const GridColumnSource &m_source;
    std::vector<Row> m_rows;
    int m_announced = 0; // rows the view knows of
    int m_columns = 0;
};
