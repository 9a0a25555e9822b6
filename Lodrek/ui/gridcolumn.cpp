/*
 * Chainable setters that store a column's settings and, once the column belongs to a grid, tell
 * the grid so it can update its view. The alignment setters just store theirs. The getters work
 * from the same members: the converter found by GetConvert() also decides whether the column shows
 * dates or keeps its values whole.
 */
#include "ui/gridcolumn.h"

#include "ui/grid.h"

GridColumn &GridColumn::Width(int w)
{
    m_width = w;
    m_defaultWidth = w;
    // A hidden column just remembers the new width; the grid is not told.
    if (m_grid && !m_hidden)
        m_grid->columnWidthSet(m_index, w);
    return *this;
}

GridColumn &GridColumn::Header(const QString &caption)
{
    m_caption = caption;
    if (m_grid) {
        m_grid->Model()->CaptionChanged(m_index);
        m_grid->columnFormatSet();
    }
    return *this;
}

GridColumn &GridColumn::Hidden(bool on)
{
    m_hidden = on;
    if (m_grid)
        m_grid->columnHiddenSet(m_index);
    return *this;
}

GridColumn &GridColumn::SetConvert(const Converter &c)
{
    m_convert = &c;
    if (m_grid)
        m_grid->columnFormatSet();
    return *this;
}

const Converter &GridColumn::GetConvert() const
{
    if (m_convert)
        return *m_convert;
    // The column's own converter wins. An editor that is no EditField offers none, so its column
    // falls through to the standard one.
    if (m_editor)
        if (auto *f = qobject_cast<EditField *>(m_editor.data()))
            return f->GetConvert();
    return StdConvert();
}

GridColumn &GridColumn::Dates(bool on)
{
    m_dates = on;
    if (m_grid)
        m_grid->columnFormatSet();
    return *this;
}

GridColumn &GridColumn::Whole(bool on)
{
    m_whole = on;
    if (m_grid)
        m_grid->columnFormatSet();
    return *this;
}

bool GridColumn::KeepsValuesWhole() const
{
    // With a display delegate set, a number converter no longer counts; Whole() still does.
    return m_whole || (!m_display && GetConvert().EntryKind() == Converter::Entry::Number);
}

bool GridColumn::ShowsDates() const
{
    if (m_dates)
        return true;
    const Converter *c = &GetConvert();
    return dynamic_cast<const ConvertDate *>(c) || dynamic_cast<const AxConvertDate *>(c)
        || dynamic_cast<const xGDateConvert *>(c);
}

GridColumn &GridColumn::Edit(ValueCtrl &editor)
{
    // The old editor is released before its pointer is overwritten. Setting the same editor again
    // skips the release.
    if (m_editor && m_grid && m_editor != dynamic_cast<QWidget *>(&editor))
        m_grid->releaseEditor(m_editor);
    m_valueCtrl = &editor;
    m_editor = dynamic_cast<QWidget *>(&editor);
    if (m_editor && m_grid) {
        m_grid->attachEditor(*m_editor);
        m_grid->columnFormatSet();
    }
    return *this;
}

GridColumn &GridColumn::NoEdit()
{
    if (m_editor && m_grid)
        m_grid->releaseEditor(m_editor);
    m_editor = nullptr;
    m_valueCtrl = nullptr;
    if (m_grid)
        m_grid->columnFormatSet();
    return *this;
}

// m_editor turns null when its widget is destroyed but m_valueCtrl does not, so the raw pointer is
// handed out just while the widget lives.
ValueCtrl *GridColumn::Editor() const { return m_editor ? m_valueCtrl : nullptr; }

GridColumn &GridColumn::Option()
{
    if (m_grid)
        m_grid->showAsOption(m_index);
    return *this;
}

GridColumn &GridColumn::SetDisplay(QAbstractItemDelegate &display)
{
    m_display = &display;
    if (m_grid)
        m_grid->setItemDelegateForColumn(m_index, &display);
    return *this;
}

GridColumn &GridColumn::AlignLeft()
{
    m_align = Qt::AlignLeft | Qt::AlignVCenter;
    return *this;
}

GridColumn &GridColumn::AlignRight()
{
    m_align = Qt::AlignRight | Qt::AlignVCenter;
    return *this;
}

GridColumn &GridColumn::AlignCenter()
{
    m_align = Qt::AlignCenter;
    return *this;
}
