#pragma once

#include "data/globals.h"
#include "core/filtersettings.h"
#include "ui/grid.h"

#include <QHeaderView>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

// What the document lists (trade and payment documents) show and keep.

// What a grid shows of its columns, one entry per column in column order,
// joined by " | ": the id, then "hidden" or the caption in quotes and the
// width, then "right" for a right-aligned column and "tick" for one shown as
// check boxes:
//   ID hidden | ENTRYNO "Kande nr" 70 | TOTALSUM "Summa" 70 right
inline std::string shownColumns(GridCtrl &g)
{
    QStringList out;
    for (int c = 0; c < g.GetColumnCount(); ++c) {
        GridColumn &col = g.Column(c);
        QString text = col.Id();
        if (col.IsHidden())
            text += QStringLiteral(" hidden");
        else
            text += QStringLiteral(" \"%1\" %2").arg(col.Caption()).arg(col.GetWidth());
        if (col.Align() & Qt::AlignRight)
            text += QStringLiteral(" right");
        if (g.itemDelegateForColumn(c))
            text += QStringLiteral(" tick");
        out << text;
    }
    return out.join(QStringLiteral(" | ")).toStdString();
}

// The texts a row's shown cells display, in column order, joined by " | ".
inline std::string shownCells(GridCtrl &g, int row)
{
    QStringList out;
    for (int c = 0; c < g.GetColumnCount(); ++c)
        if (!g.Column(c).IsHidden())
            out << g.model()->data(g.CellIndex(row, c), Qt::DisplayRole).toString();
    return out.join(QStringLiteral(" | ")).toStdString();
}

// The user moves the client's name first and narrows the list to a
// department, then closes it: the layout goes to the list's layoutSlot of
// Params, the filter to its filterSlot of ParamsLocal, and the next list of
// the type gets both back.
template <class List>
void expectSettingsKept(List &list, const QString &type, int layoutSlot, int filterSlot)
{
    QHeaderView *h = list.gridCtrl.horizontalHeader();
    h->moveSection(h->visualIndex(list.gridCtrl.FindCol(QStringLiteral("NAME"))), 1);
    const QString layout = list.gridCtrl.StoreAsString();
    FilterSettings f;
    f.department = QStringLiteral("YLD");
    f.UpdateActive();
    list.SetFilter(f);
    list.ClosePanel();
    EXPECT_EQ(Params().slot(layoutSlot), layout);
    EXPECT_EQ(ParamsLocal().slot(filterSlot), f.storeAsString());
    List again(type);
    EXPECT_EQ(again.gridCtrl.StoreAsString(), layout);
    EXPECT_EQ(again.GetFilter().department, f.department);
}
