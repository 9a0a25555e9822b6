#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class GridColumn;
class QTableView;

// The widths of a grid's shown columns: refitted in proportion to the
// grid's width (or each kept as given: absolute widths), taken over from the
// user's drags, and saved and restored as text together with the columns'
// order. Whatever its width or proportion, a column is never narrower than
// its heading in the header's font (while the header shows, and the column
// was set up with a width), nor one that shows dates than a whole date in
// the grid's font, nor one that keeps its values whole than the widest of
// them. Owned by its grid; the columns are the grid's.
class GridWidths {
public:
    using Columns = std::vector<std::unique_ptr<GridColumn>>;
    GridWidths(QTableView &view, const Columns &columns);
    GridWidths(const GridWidths &) = delete;
    GridWidths &operator=(const GridWidths &) = delete;

    bool IsAbsolute() const { return m_absolute; }
    void SetAbsolute(bool on); // refits at once
    // Off while the columns are set up: nothing is refitted meanwhile.
    void SetReady(bool on) { m_ready = on; }
    // The shown columns share the grid's width in proportion to their widths
    // (absolute widths: keep theirs), none narrower than its least width.
    void Refit();
    // What col needs to show its heading and its values whole: the widest
    // of its heading, in a column that shows dates a whole date, and in one
    // that keeps its values whole the widest value of its rows.
    int LeastWidth(const GridColumn &col) const;
    // The grid's rows came, went, changed, moved or scrolled (rows first to
    // last; in ValuesChanged the columns first to last and the roles changed,
    // all for none): a column that keeps its values whole forgets the
    // measures of the rows that changed and measures the rows in view that
    // it has not measured yet, and refits when its widest value changed.
    // Only rows in view are ever measured, so what a change or a step of
    // scrolling costs does not grow with the rows: a long list widens a
    // column as a wider value comes into view.
    void RowsInserted(int first, int last);
    void RowsRemoved(int first, int last);
    void ValuesChanged(int firstRow, int lastRow, int firstColumn, int lastColumn, const QList<int> &roles);
    void ValuesReset();
    // Row i is about to become the row that was at order[i] (a sort): the
    // measures move with their rows.
    void RowsPermuted(const std::vector<std::size_t> &order);
    void RowsScrolled();

    // The columns as they stand now are those as set up: what a saved
    // layout that does not fit them gives way to.
    void ColumnsSetUp();
    // The grid has no columns any more.
    void Clear() { m_defaultState.clear(); }
    // The user dragged the edge of col to width; true when the widths took it.
    bool UserResized(int col, int width);

    // GridCtrl::StoreAsString and LoadFromString. Load is true when it laid
    // the columns out: by the text, or as set up when the text is damaged or
    // names other columns.
    QString Store() const;
    bool Load(const QString &text);
    // GridCtrl::GetColumnWidths and ColumnWidths.
    QString Widths() const;
    void SetWidths(const QString &text);

private:
    int dateWidth(const GridColumn &col) const;   // 0: shows no dates
    int valuesWidth(const GridColumn &col) const; // 0: does not keep its values whole
    // The measures of a column that keeps its values whole: each row's
    // width as its cell shows its value (kUnmeasured until the row is seen),
    // and how many rows were measured at each width.
    struct ValueWidths {
        std::vector<int> rows;
        std::map<int, int> counts;
        int fitted = 0; // the widest when the columns were last refitted
        void forget(std::size_t row);
        int widest() const { return counts.empty() ? 0 : counts.rbegin()->first; }
    };
    static constexpr int kUnmeasured = -1;
    // The measures of each shown column that keeps its values whole, of
    // the rows and font there are now.
    std::vector<std::pair<int, ValueWidths *>> wholeColumns() const;
    // Measures the rows in view not measured yet; true when a widest value
    // differs from the one the columns were fitted to.
    bool measureShown() const;
    // Refits when a widest value changed.
    void refitForValues();
    // A text's width as the cell display draws it: inside the style's text
    // margins, left of the grid line.
    int cellWidth(const QFontMetrics &fm, const QString &text) const;
    int headingWidth(const GridColumn &col) const; // 0: no heading seen
    // The width a saved layout gives col: its own, or the default for 0.
    int savedWidth(const GridColumn &col, int width) const;
    int findShown(const QString &id) const; // -1: none, or hidden

    QTableView &m_view;
    const Columns &m_cols;
    bool m_absolute = false;
    bool m_ready = true;
    bool m_refitting = false;
    QString m_defaultState;                                     // Store() of the columns as set up
    mutable std::unordered_map<int, ValueWidths> m_valueWidths; // by model column
    mutable QFont m_valueFont;                                  // the font they were measured in
    bool m_permuted = false;                                    // the measures moved with the rows already
};

// The widths of columns that share avail in proportion to their weights
// (a weight below 1 counts as 1), none narrower than its least width: a
// column whose share falls short gets its least width and the others share
// the rest. The last column that got a share takes what rounding left, so
// the widths fill avail exactly unless the least widths alone exceed it.
std::vector<int> GridFitWidths(const std::vector<int> &weights, const std::vector<int> &least, int avail);
