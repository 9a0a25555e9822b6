#include "ui/gridwidths.h"

#include "ui/gridcolumn.h"
#include "ui/gridlayout.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

GridWidths::GridWidths(QTableView &view, const Columns &columns) : m_view(view), m_cols(columns) {}

void GridWidths::SetAbsolute(bool on)
{
    m_absolute = on;
    if (!on)
        Refit();
}

void GridWidths::Refit()
{
    if (m_absolute || m_refitting || !m_ready)
        return;
    const int avail = m_view.viewport()->width();
    if (avail <= 0)
        return;
    long long total = 0;
    for (const auto &c : m_cols)
        if (!c->m_hidden)
            total += std::max(c->m_width, 1);
    if (total <= 0)
        return;
    m_refitting = true;
    int used = 0;
    int last = -1;
    for (const auto &c : m_cols)
        if (!c->m_hidden)
            last = c->m_index;
    for (const auto &c : m_cols) {
        if (c->m_hidden)
            continue;
        int w = int(std::max(c->m_width, 1) * avail / total);
        if (c->m_index == last)
            w = std::max(1, avail - used);
        used += w;
        m_view.horizontalHeader()->resizeSection(c->m_index, w);
    }
    m_refitting = false;
}

void GridWidths::ColumnsSetUp() { m_defaultState = Store(); }

bool GridWidths::UserResized(int col, int width)
{
    if (m_refitting || col < 0 || col >= int(m_cols.size()))
        return false;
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
