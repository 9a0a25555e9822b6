#pragma once

#include "core/convert.h"
#include "ui/editfield.h"

#include <QPointer>
#include <QString>

class QAbstractItemDelegate;
class QWidget;
class GridCtrl;

// One value column of a grid: a shown column (AddColumn) or a hidden index
// (AddIndex). Setters return the column for chaining:
//   grid.AddColumn("ACCOUNT", "Konto", 60).SetConvert(upper).Edit(accountEdit);
class GridColumn {
public:
    QString Id() const { return m_id; }
    QString Caption() const { return m_caption; }
    int GetWidth() const { return m_width; }
    bool IsHidden() const { return m_hidden; }

    GridColumn &Width(int w);
    GridColumn &Header(const QString &caption);
    GridColumn &Hidden(bool on = true);
    // Format of every cell (not owned). Without one, a column edited by an
    // EditField (xCombo, AxEditDate, ...) shows its cells through the
    // editor's converter, so a key column shows the look-up text.
    GridColumn &SetConvert(const Converter &c);
    const Converter &GetConvert() const;
    // A column that shows dates is never narrower than a whole date. One
    // whose converter shows dates (ConvertDate, AxConvertDate,
    // xGDateConvert, a date field as editor) does by itself; Dates() says
    // so of a column that shows date values as they come.
    GridColumn &Dates(bool on = true);
    bool ShowsDates() const;
    // A column whose values are never cut: it is never narrower than the
    // widest value of its rows in view (GridWidths). A column of figures
    // (its converter takes numbers) keeps them whole by itself; Whole()
    // says so of another, an account number's.
    GridColumn &Whole(bool on = true);
    bool KeepsValuesWhole() const;
    // The editor of the column's cells: a field owned by the grid's owner
    // (a form member), shown over the cell while the row is edited. Any
    // ValueCtrl that is a QWidget: EditField, xCombo, AxEditDate, xOption...
    // The grid never deletes it.
    GridColumn &Edit(ValueCtrl &editor);
    GridColumn &NoEdit();
    ValueCtrl *Editor() const;
    // Shows the column as check boxes (xOptionDisplay): ticked for "1".
    GridColumn &Option();
    // Any other cell display (not owned).
    GridColumn &SetDisplay(QAbstractItemDelegate &display);
    GridColumn &AlignLeft();
    GridColumn &AlignRight();
    GridColumn &AlignCenter();
    Qt::Alignment Align() const { return m_align; }

private:
    // The grid makes its columns and shows them; its open row puts values
    // into their editors; its widths set their shown widths.
    friend class GridCtrl;
    friend class GridRowEdit;
    friend class GridWidths;
    // A column set up without a width is one its window does not show (one
    // that another type of document has): no part of it is drawn.
    bool shown() const { return !m_hidden && m_defaultWidth > 0; }
    GridCtrl *m_grid = nullptr;
    int m_index = 0;
    QString m_id;
    QString m_caption;
    int m_width = 50;
    int m_defaultWidth = 50; // as set up: what a damaged saved width gets
    bool m_hidden = false;
    bool m_dates = false;
    bool m_whole = false;
    const Converter *m_convert = nullptr;
    QPointer<QWidget> m_editor;
    ValueCtrl *m_valueCtrl = nullptr;
    QAbstractItemDelegate *m_display = nullptr;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
};
