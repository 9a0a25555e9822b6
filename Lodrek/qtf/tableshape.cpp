// TableShape: what a table's spans make of its rows and columns.

#include "qtf/tableshape.h"

#include <algorithm>

namespace qtf {

TableShape::TableShape(int rows, const std::vector<int> &widths, std::span<const SpanCell> spans)
    : m_rows(rows), m_cols(int(widths.size())), m_widths(widths), m_coveredInCol(widths.size(), 0)
{
    const int cols = m_cols;
    std::unordered_map<int, int> coveredInRow;
    cover(spans, coveredInRow);
    if (!goes(coveredInRow))
        return;
    // Counted with prefix sums, so that long tables stay linear.
    m_keptRowsBefore.assign(size_t(rows) + 1, 0);
    for (int r = 0; r < rows; ++r) {
        const auto it = coveredInRow.find(r);
        const bool starts = r == 0 || it == coveredInRow.end() || it->second < cols;
        m_keptRowsBefore[size_t(r) + 1] = m_keptRowsBefore[size_t(r)] + (starts ? 1 : 0);
    }
    m_keptColsBefore.assign(size_t(cols) + 1, 0);
    for (int c = 0; c < cols; ++c) {
        const bool starts = c == 0 || !colCovered(c);
        m_keptColsBefore[size_t(c) + 1] = m_keptColsBefore[size_t(c)] + (starts ? 1 : 0);
    }
    for (auto &[at, span] : m_cells) {
        if (span.covered)
            continue;
        const int r = int(at / cols), c = int(at % cols);
        span.rowSpan = m_keptRowsBefore[size_t(r + span.rowSpan) + 1] - m_keptRowsBefore[size_t(r) + 1];
        span.colSpan = m_keptColsBefore[size_t(c + span.colSpan) + 1] - m_keptColsBefore[size_t(c) + 1];
    }
    std::vector<int> kept;
    for (int c = 0; c < cols; ++c) {
        if (colKept(c))
            kept.push_back(m_widths[size_t(c)]);
        else
            kept.back() += m_widths[size_t(c)];
    }
    m_widths = std::move(kept);
}

// A column that goes holds only cells covered by a span from its left, so
// the statement of the column it joins stands for both; the others keep
// their places.
ColumnWidths TableShape::widest(const ColumnWidths &stated) const
{
    if (!stated.stated() || m_keptColsBefore.empty())
        return stated;
    const auto &columns = *stated.columns;
    std::vector<ColumnWidths::Column> kept;
    for (int c = 0; c < m_cols && c < int(columns.size()); ++c)
        if (colKept(c))
            kept.push_back(columns[size_t(c)]);
    return ColumnWidths{std::make_shared<const std::vector<ColumnWidths::Column>>(std::move(kept)), stated.sides};
}

bool TableShape::extend(int rows, std::span<const SpanCell> spans)
{
    m_rows = rows;
    std::unordered_map<int, int> coveredInRow;
    cover(spans, coveredInRow);
    return !goes(coveredInRow);
}

int TableShape::writtenRow(int kept) const
{
    if (m_keptRowsBefore.empty())
        return kept;
    // The first written row after which kept + 1 rows are kept.
    const auto it = std::lower_bound(m_keptRowsBefore.begin() + 1, m_keptRowsBefore.end(), kept + 1);
    return int(it - m_keptRowsBefore.begin()) - 1;
}

std::vector<Cell> TableShape::apply(int row, std::vector<Cell> &&cells) const
{
    if (m_cells.empty() && m_keptColsBefore.empty())
        return std::move(cells);
    if (m_keptColsBefore.empty()) {
        // Every column kept: the cells stay where they are.
        for (int c = 0; c < int(cells.size()); ++c)
            spanCell(row, c, cells[size_t(c)]);
        return std::move(cells);
    }
    std::vector<Cell> out;
    out.reserve(m_widths.size());
    for (int c = 0; c < int(cells.size()); ++c) {
        if (!colKept(c))
            continue;
        Cell &cell = cells[size_t(c)];
        spanCell(row, c, cell);
        out.push_back(std::move(cell));
    }
    return out;
}

// Gives written cell (row, c) its span, or covers it.
void TableShape::spanCell(int row, int c, Cell &cell) const
{
    const auto it = m_cells.find(key(row, c));
    if (it == m_cells.end())
        return;
    cell.covered = it->second.covered;
    cell.colSpan = it->second.colSpan;
    cell.rowSpan = it->second.rowSpan;
    if (cell.covered)
        cell.blocks.clear();
}

// Works in the spans, counting the cells they cover in each row.
void TableShape::cover(std::span<const SpanCell> spans, std::unordered_map<int, int> &coveredInRow)
{
    // In writing order a span covers only cells written after it, so a
    // covered cell's own span is never used, and a cell that is given a
    // span is never covered later.
    for (const SpanCell &sc : spans) {
        const qint64 at = key(sc.row, sc.col);
        if (const auto it = m_cells.find(at); it != m_cells.end() && it->second.covered)
            continue;
        const int cs = std::clamp(sc.colSpan, 0, m_cols - 1 - sc.col);
        const int rs = std::clamp(sc.rowSpan, 0, m_rows - 1 - sc.row);
        m_cells[at] = CellSpan{false, cs, rs};
        for (int rr = sc.row; rr <= sc.row + rs; ++rr)
            for (int cc = sc.col; cc <= sc.col + cs; ++cc)
                if ((rr != sc.row || cc != sc.col) && m_cells.try_emplace(key(rr, cc), CellSpan{true, 0, 0}).second) {
                    ++coveredInRow[rr];
                    ++m_coveredInCol[size_t(cc)];
                }
    }
}

// Whether a column after the first is covered in every row.
bool TableShape::colCovered(int c) const
{
    const int n = m_coveredInCol[size_t(c)];
    return n > 0 && n == m_rows;
}

// Whether a row of those counted or a column goes.
bool TableShape::goes(const std::unordered_map<int, int> &coveredInRow) const
{
    for (const auto &[r, n] : coveredInRow)
        if (r > 0 && n == m_cols)
            return true;
    for (int c = 1; c < m_cols; ++c)
        if (colCovered(c))
            return true;
    return false;
}

void shapeTable(Table &t, std::span<const SpanCell> spans)
{
    if (spans.empty())
        return;
    const int rows = int(t.rows.size());
    const TableShape shape(rows, t.widths, spans);
    if (!shape.removes()) {
        for (int r = 0; r < rows; ++r)
            t.rows[size_t(r)] = shape.apply(r, std::move(t.rows[size_t(r)]));
        return;
    }
    ChunkedList<std::vector<Cell>> kept;
    for (int r = 0; r < rows; ++r)
        if (shape.keptRow(r) >= 0)
            kept.push_back(shape.apply(r, std::move(t.rows[size_t(r)])));
    t.rows = std::move(kept);
    t.widths = shape.widths();
    t.format.widest = shape.widest(t.format.widest);
}

} // namespace qtf
