/*
 * Keeps a window's geometry and its grid's column layout together as one framed string in a Params
 * slot. Both directions go through the same frame order, bytes then text, so a field added to the
 * writer must be added at the same place in the reader.
 */
#include "shell/companydialogstate.h"

#include "data/frame.h"
#include "data/globals.h"
#include "ui/grid.h"
#include "ui/placement.h"

#include <QWidget>

void restoreDialogState(QWidget &window, GridCtrl &grid, int slot)
{
    const QString state = Params().slot(slot);
    QByteArray geometry;
    QString columns;
    // The && chain means a frame that does not read never reaches restoreKeptState, so the grid's
    // columns are not loaded from a half-read string.
    if (!state.isEmpty() && frame::loadFromString(state, [&](FrameReader &r) { return r.bytes(geometry) && r.text(columns); })
        && restoreKeptState(window, geometry, [&] { grid.LoadFromString(columns); }))
        return;
    placeFirst(window); // nothing kept, or not ours
}

void storeDialogState(const QWidget &window, const GridCtrl &grid, int slot)
{
    Params().setSlot(slot, frame::storeAsString([&](FrameWriter &w) {
                         w.bytes(window.saveGeometry());
                         w.text(grid.StoreAsString());
                     }));
}
