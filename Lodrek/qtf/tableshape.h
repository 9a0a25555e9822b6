#pragma once

// The shape of a table: what the markup's spans make of the rows and columns
// written. Inside the qtf library only.

#include "qtf/qtf.h"

#include <QtGlobal>
#include <span>
#include <unordered_map>
#include <vector>

namespace qtf {

// A cell written with a column or row span, where it was written.
struct SpanCell {
    int row = 0, col = 0, colSpan = 0, rowSpan = 0;
};

// What the markup's rules make of a table from the spans its cells were
// written with: spans clamped at the table's edges, the cells they cover
// (text discarded), and the rows and columns after the first that no cell
// starts in removed, the spans through them shrunk and a removed column's
// width given to its left neighbour. Worked out from the spans alone, so a
// long table read a row at a time gets the same rows as one read whole.
class TableShape {
public:
    TableShape() = default;
    // A table of `rows` rows written with the spans `spans`, in writing order.
    TableShape(int rows, const std::vector<int> &widths, std::span<const SpanCell> spans);

    // The same table written on to `rows` rows, `spans` the spans of the
    // rows added: only for a shape that removes nothing and whose spans end
    // within its rows. False, the shape spoilt, when something must go now:
    // the table is then shaped anew.
    bool extend(int rows, std::span<const SpanCell> spans);

    // Whether rows or columns go.
    bool removes() const { return !m_keptRowsBefore.empty() || !m_keptColsBefore.empty(); }
    // Rows and widths of the table as it comes out.
    int rows() const { return m_keptRowsBefore.empty() ? m_rows : m_keptRowsBefore.back(); }
    const std::vector<int> &widths() const { return m_widths; }
    // The widest texts stated for the columns as they come out.
    ColumnWidths widest(const ColumnWidths &stated) const;
    // The row a written row becomes, -1 when it goes.
    int keptRow(int written) const
    {
        if (m_keptRowsBefore.empty())
            return written;
        return m_keptRowsBefore[size_t(written) + 1] > m_keptRowsBefore[size_t(written)] ? m_keptRowsBefore[size_t(written)] : -1;
    }
    // The written row a row of the result was.
    int writtenRow(int kept) const;
    // Written row `row`, its cells as written, made what the table holds.
    std::vector<Cell> apply(int row, std::vector<Cell> &&cells) const;

private:
    struct CellSpan {
        bool covered = false;
        int colSpan = 0, rowSpan = 0;
    };
    qint64 key(int row, int col) const { return qint64(row) * m_cols + col; }

    void spanCell(int row, int c, Cell &cell) const;
    void cover(std::span<const SpanCell> spans, std::unordered_map<int, int> &coveredInRow);
    bool colCovered(int c) const;
    bool goes(const std::unordered_map<int, int> &coveredInRow) const;
    bool colKept(int c) const
    {
        return m_keptColsBefore.empty() || m_keptColsBefore[size_t(c) + 1] > m_keptColsBefore[size_t(c)];
    }

    int m_rows = 0, m_cols = 0;
    std::vector<int> m_widths;
    std::vector<int> m_keptRowsBefore; // empty: every row kept
    std::vector<int> m_keptColsBefore; // empty: every column kept
    // Cells written with a span (their final spans) and covered cells.
    std::unordered_map<qint64, CellSpan> m_cells;
    std::vector<int> m_coveredInCol; // covered cells by column
};

// Makes a table read whole, its rows as written, what the spans written in
// it (in writing order) make of it.
void shapeTable(Table &t, std::span<const SpanCell> spans);

} // namespace qtf
