#include "shell/companydialogstate.h"

#include "data/frame.h"
#include "data/globals.h"
#include "ui/grid.h"
#include "ui/placement.h"

#include <QWidget>

void restoreDialogState(QWidget &window, GridCtrl &grid, int slot)
{
    const QString state = Params().slot(slot);
    if (state.isEmpty())
        return;
    QByteArray geometry;
    QString columns;
    if (frame::loadFromString(state, [&](FrameReader &r) { return r.bytes(geometry) && r.text(columns); })) {
        restorePlacement(window, geometry);
        grid.LoadFromString(columns);
    }
}

void storeDialogState(const QWidget &window, const GridCtrl &grid, int slot)
{
    Params().setSlot(slot, frame::storeAsString([&](FrameWriter &w) {
                         w.bytes(window.saveGeometry());
                         w.text(grid.StoreAsString());
                     }));
}
