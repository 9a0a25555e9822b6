#include "ui/gridwidths.h"

#include "ui/gridcolumn.h"
#include "ui/gridlayout.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <utility>

GridWidths::GridWidths(QTableView &view, const Columns &columns) : m_view(view), m_cols(columns) {}

void GridWidths::SetAbsolute(bool on)
{
    m_absolute = on;
    Refit();
}

void GridWidths::Refit()
{
    if (m_refitting || !m_ready)
        return;
    measureShown();
    for (auto &[column, widths] : m_valueWidths)
        widths.fitted = widths.widest();
    QHeaderView *h = m_view.horizontalHeader();
    std::vector<const GridColumn *> shown;
    std::vector<int> weights;
    std::vector<int> least;
    for (const auto &c : m_cols) {
        if (!c->shown())
            continue;
        shown.push_back(c.get());
        weights.push_back(c->m_width);
        // The header keeps every section at its least size anyway.
        least.push_back(std::max(LeastWidth(*c), h->minimumSectionSize()));
    }
    std::vector<int> widths;
    if (m_absolute) {
        for (size_t i = 0; i < shown.size(); ++i)
            widths.push_back(std::max(h->sectionSize(shown[i]->m_index), least[i]));
    } else {
        const int avail = m_view.viewport()->width();
        if (avail <= 0 || shown.empty())
            return;
        widths = GridFitWidths(weights, least, avail);
    }
    // A section already of its width is left as it is.
    m_refitting = true;
    for (size_t i = 0; i < shown.size(); ++i)
        h->resizeSection(shown[i]->m_index, widths[i]);
    m_refitting = false;
}

int GridWidths::LeastWidth(const GridColumn &col) const
{
    return std::max({dateWidth(col), headingWidth(col), valuesWidth(col)});
}

void GridWidths::ValueWidths::forget(std::size_t row)
{
    int &w = rows[row];
    if (w == kUnmeasured)
        return;
    if (const auto at = counts.find(w); at != counts.end() && --at->second == 0)
        counts.erase(at);
    w = kUnmeasured;
}

std::vector<std::pair<int, GridWidths::ValueWidths *>> GridWidths::wholeColumns() const
{
    if (m_view.font() != m_valueFont) {
        m_valueWidths.clear();
        m_valueFont = m_view.font();
    }
    const int rows = m_view.model()->rowCount();
    std::vector<std::pair<int, ValueWidths *>> whole;
    for (const auto &c : m_cols) {
        if (!c->shown() || !c->KeepsValuesWhole())
            continue;
        ValueWidths &v = m_valueWidths[c->m_index];
        if (int(v.rows.size()) != rows) {
            // Not of these rows: none of them measured.
            v.rows.assign(size_t(rows), kUnmeasured);
            v.counts.clear();
        }
        whole.emplace_back(c->m_index, &v);
    }
    return whole;
}

bool GridWidths::measureShown() const
{
    const std::vector<std::pair<int, ValueWidths *>> whole = wholeColumns();
    if (whole.empty())
        return false;
    const QAbstractItemModel *model = m_view.model();
    const int rows = model->rowCount();
    const int height = m_view.viewport()->height();
    int first = rows > 0 && height > 0 ? m_view.rowAt(0) : -1;
    int last = -1;
    if (first >= 0) {
        last = m_view.rowAt(height - 1);
        if (last < 0)
            last = rows - 1;
    }
    const QFontMetrics fm = m_view.fontMetrics();
    bool changed = false;
    for (auto &[column, widths] : whole) {
        for (int row = first; row >= 0 && row <= last; ++row) {
            int &w = widths->rows[size_t(row)];
            if (w != kUnmeasured)
                continue;
            const QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
            w = text.isEmpty() ? 0 : cellWidth(fm, text);
            ++widths->counts[w];
        }
        changed = changed || widths->widest() != widths->fitted;
    }
    return changed;
}

void GridWidths::refitForValues()
{
    if (measureShown())
        Refit();
}

void GridWidths::RowsInserted(int first, int last)
{
    for (auto &[column, widths] : m_valueWidths) {
        if (first < 0 || last < first || first > int(widths.rows.size())) {
            widths.rows.clear(); // not of these rows: measured again as they show
            widths.counts.clear();
            continue;
        }
        widths.rows.insert(widths.rows.begin() + first, size_t(last - first + 1), kUnmeasured);
    }
    refitForValues();
}

void GridWidths::RowsRemoved(int first, int last)
{
    for (auto &[column, widths] : m_valueWidths) {
        if (first < 0 || last < first || last >= int(widths.rows.size())) {
            widths.rows.clear();
            widths.counts.clear();
            continue;
        }
        for (int row = first; row <= last; ++row)
            widths.forget(size_t(row));
        widths.rows.erase(widths.rows.begin() + first, widths.rows.begin() + last + 1);
    }
    refitForValues();
}

void GridWidths::ValuesChanged(int firstRow, int lastRow, int firstColumn, int lastColumn, const QList<int> &roles)
{
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
        return; // the look of the rows, not their values
    for (auto &[column, widths] : m_valueWidths)
        if (column >= firstColumn && column <= lastColumn)
            for (int row = std::max(firstRow, 0); row <= lastRow && row < int(widths.rows.size()); ++row)
                widths.forget(size_t(row));
    refitForValues();
}

void GridWidths::RowsPermuted(const std::vector<std::size_t> &order)
{
    for (auto &[column, widths] : m_valueWidths) {
        if (widths.rows.size() != order.size()) {
            widths.rows.clear();
            widths.counts.clear();
            continue;
        }
        std::vector<int> moved;
        moved.reserve(order.size());
        for (const std::size_t from : order)
            moved.push_back(from < widths.rows.size() ? widths.rows[from] : kUnmeasured);
        widths.rows = std::move(moved);
    }
    m_permuted = true;
}

void GridWidths::ValuesReset()
{
    if (!std::exchange(m_permuted, false))
        m_valueWidths.clear();
    refitForValues();
}

void GridWidths::RowsScrolled() { refitForValues(); }

int GridWidths::cellWidth(const QFontMetrics &fm, const QString &text) const
{
    const int margin = m_view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &m_view) + 1;
    // The text's width to the fraction of a pixel, rounded up: the cell
    // display cuts a text a fraction wider than its room.
    return int(std::ceil(QFontMetricsF(fm).horizontalAdvance(text))) + 2 * margin + (m_view.showGrid() ? 1 : 0);
}

int GridWidths::valuesWidth(const GridColumn &col) const
{
    if (!col.KeepsValuesWhole())
        return 0;
    const auto at = m_valueWidths.find(col.m_index);
    return at == m_valueWidths.end() ? 0 : at->second.widest();
}

int GridWidths::dateWidth(const GridColumn &col) const
{
    if (!col.ShowsDates())
        return 0;
    // A date of the widest digits, as the cell display draws it.
    const QFontMetrics fm = m_view.fontMetrics();
    QChar widest = u'0';
    int widestAdvance = fm.horizontalAdvance(widest);
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (const int advance = fm.horizontalAdvance(QChar(d)); advance > widestAdvance) {
            widest = QChar(d);
            widestAdvance = advance;
        }
    const QString two(2, widest);
    return cellWidth(fm, two + u'.' + two + u'.' + two + two);
}

int GridWidths::headingWidth(const GridColumn &col) const
{
    // A column set up without a width is one the window does not show (one
    // that another type of document has): no heading of it is seen.
    const QHeaderView *h = m_view.horizontalHeader();
    if (col.m_defaultWidth <= 0 || !h->isVisibleTo(&m_view))
        return 0;
    const QString caption = m_view.model()->headerData(col.m_index, Qt::Horizontal).toString();
    if (caption.isEmpty())
        return 0;
    // As the header measures a section for its size hint: the caption in
    // the header's font made bold, inside the style's section margins. Room
    // for the sort arrow only in the column that shows it, where the style
    // takes that room from the caption.
    h->ensurePolished();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.orientation = Qt::Horizontal;
    opt.section = col.m_index;
    QFont bold = h->font();
    bold.setBold(true);
    opt.fontMetrics = QFontMetrics(bold);
    opt.text = caption;
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() == col.m_index)
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
}

std::vector<int> GridFitWidths(const std::vector<int> &weights, const std::vector<int> &least, int avail)
{
    const size_t n = weights.size();
    std::vector<bool> pinned(n, false); // held at its least width
    long long rest = avail;             // what the columns not pinned share
    long long total = 0;                // their weights
    const auto weight = [&weights](size_t i) { return (long long)std::max(weights[i], 1); };
    const auto share = [&](size_t i) { return rest > 0 && total > 0 ? int(weight(i) * rest / total) : 0; };
    // Pinning a column leaves less to the others: repeat until no share falls short.
    for (bool again = true; again;) {
        rest = avail;
        total = 0;
        for (size_t i = 0; i < n; ++i) {
            if (pinned[i])
                rest -= least[i];
            else
                total += weight(i);
        }
        // The shares stand until the next round: pinning here changes none.
        again = false;
        for (size_t i = 0; i < n; ++i)
            if (!pinned[i] && share(i) < least[i])
                pinned[i] = again = true;
    }
    std::vector<int> widths(n, 0);
    long long used = 0;
    int last = -1;
    for (size_t i = 0; i < n; ++i) {
        widths[i] = pinned[i] ? least[i] : share(i);
        used += widths[i];
        if (!pinned[i])
            last = int(i);
    }
    if (last >= 0)
        widths[size_t(last)] = std::max(1, int(widths[size_t(last)] + avail - used));
    return widths;
}

void GridWidths::ColumnsSetUp() { m_defaultState = Store(); }

bool GridWidths::UserResized(int col, int width)
{
    if (m_refitting || col < 0 || col >= int(m_cols.size()))
        return false;
    // A column is not dragged narrower than its date or its heading.
    if (const int least = LeastWidth(*m_cols[size_t(col)]); width < least) {
        m_refitting = true;
        m_view.horizontalHeader()->resizeSection(col, least);
        m_refitting = false;
        width = least;
    }
    if (!m_absolute) {
        // The user's new widths become the proportions kept on refits.
        for (const auto &c : m_cols)
            if (!c->m_hidden)
                c->m_width = m_view.horizontalHeader()->sectionSize(c->m_index);
    } else {
        m_cols[size_t(col)]->m_width = width;
    }
    return true;
}

QString GridWidths::Store() const
{
    GridLayout layout;
    const QHeaderView *h = m_view.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (l < 0 || l >= int(m_cols.size()) || m_cols[size_t(l)]->m_hidden)
            continue;
        const int w = m_absolute ? h->sectionSize(l) : m_cols[size_t(l)]->m_width;
        layout.push_back({m_cols[size_t(l)]->m_id, w});
    }
    return WriteGridLayout(layout);
}

int GridWidths::savedWidth(const GridColumn &col, int width) const
{
    // A width of 0 cannot be dragged back by the user: a damaged entry, so
    // the column gets its width as set up.
    return width > 0 ? width : col.m_defaultWidth;
}

int GridWidths::findShown(const QString &id) const
{
    for (const auto &c : m_cols)
        if (c->m_id == id)
            return c->m_hidden ? -1 : c->m_index;
    return -1;
}

bool GridWidths::Load(const QString &text)
{
    struct Entry {
        int col;
        int width;
    };
    std::vector<Entry> entries;
    const std::optional<GridLayout> layout = ReadGridLayout(text);
    bool ok = layout.has_value();
    if (ok) {
        for (const GridLayoutEntry &e : *layout) {
            const int c = findShown(e.id);
            if (c < 0) {
                ok = false;
                break;
            }
            entries.push_back({c, savedWidth(*m_cols[size_t(c)], e.width)});
        }
        int shown = 0;
        for (const auto &c : m_cols)
            shown += c->m_hidden ? 0 : 1;
        ok = ok && int(entries.size()) == shown;
    }
    if (!ok) {
        // Not ours, or for other columns: the columns as set up.
        if (!m_defaultState.isEmpty() && text != m_defaultState && ReadGridLayout(m_defaultState))
            return Load(m_defaultState);
        return false;
    }
    QHeaderView *h = m_view.horizontalHeader();
    m_refitting = true;
    int visual = 0;
    for (const Entry &e : entries) {
        // Hidden columns keep their visual slots; place the shown ones in order.
        while (visual < h->count() && m_view.isColumnHidden(h->logicalIndex(visual)) && h->logicalIndex(visual) != e.col)
            ++visual;
        const int from = h->visualIndex(e.col);
        if (from != visual && visual < h->count())
            h->moveSection(from, visual);
        ++visual;
        m_cols[size_t(e.col)]->m_width = e.width;
        h->resizeSection(e.col, e.width);
    }
    m_refitting = false;
    Refit();
    return true;
}

QString GridWidths::Widths() const
{
    std::vector<int> widths;
    for (const auto &c : m_cols)
        if (!c->m_hidden)
            widths.push_back(m_absolute ? m_view.horizontalHeader()->sectionSize(c->m_index) : c->m_width);
    return WriteColumnWidths(widths);
}

void GridWidths::SetWidths(const QString &text)
{
    const std::optional<std::vector<int>> widths = ReadColumnWidths(text);
    if (!widths)
        return;
    size_t i = 0;
    m_refitting = true;
    for (const auto &c : m_cols) {
        if (c->m_hidden)
            continue;
        if (i >= widths->size())
            break;
        c->m_width = savedWidth(*c, (*widths)[i++]);
        m_view.horizontalHeader()->resizeSection(c->m_index, c->m_width);
    }
    m_refitting = false;
    Refit();
}
