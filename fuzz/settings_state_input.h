#pragma once

// The saved states read from settings slots (list filters, grid columns, the
// company dialogs' and the help window's states), for the settings fuzzer and
// the test that replays its corpus. Each check gives the broken promise as
// text (empty when all held).

#include "settings_input.h"

#include "data/globals.h"
#include "shell/companydialogstate.h"
#include "shell/helpwindow.h"
#include "core/filtersettings.h"
#include "ui/grid.h"
#include "ui/gridlayout.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace fuzzinput {

// The windows the states are restored into, made once.
struct StateWindows {
    QWidget window;
    GridCtrl grid{&window};
    std::unique_ptr<HelpWindow> help;
    QString gridDefault;
    QByteArray windowDefault;
    QString helpDefault;

    StateWindows()
    {
        grid.Ready(false);
        grid.AddIndex(QStringLiteral("ID"));
        grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi"), 100);
        grid.AddColumn(QStringLiteral("FILE"), QStringLiteral("Fail"), 60);
        grid.AddColumn(QStringLiteral("NO"), QStringLiteral("Nr"), 30);
        grid.Ready(true);
        window.resize(400, 300);
        gridDefault = grid.StoreAsString();
        windowDefault = window.saveGeometry();
        help = std::make_unique<HelpWindow>();
        helpDefault = help->saveState();
    }
};

inline FilterSettings sampleFilter()
{
    FilterSettings f;
    f.active = true;
    f.dateFrom = QStringLiteral("2026-01-01");
    f.dateTo = QStringLiteral("2026-12-31");
    f.client = QStringLiteral("K\u00f5ik");
    f.account = QStringLiteral("1000");
    f.department = QStringLiteral("A");
    f.project = QStringLiteral("P");
    f.paid = FilterSettings::Unpaid;
    return f;
}

inline QString stateFaults(QByteArrayView bytes, StateWindows &w)
{
    QStringList faults;
    const QString text = slotText(bytes);

    // A list filter: refused whole, or loaded and stored back the same way.
    const FilterSettings before = sampleFilter();
    FilterSettings filter = before;
    if (!filter.loadFromString(text)) {
        if (!(filter == before))
            faults << QStringLiteral("failed filter load changed the filter");
    } else {
        FilterSettings again = before;
        if (!again.loadFromString(filter.storeAsString()) || again.storeAsString() != filter.storeAsString())
            faults << QStringLiteral("a loaded filter does not store and load back");
    }

    // The layout text itself, without a grid: what reads writes back to a
    // text that reads the same.
    if (const std::optional<GridLayout> layout = ReadGridLayout(text)) {
        if (ReadGridLayout(WriteGridLayout(*layout)) != layout)
            faults << QStringLiteral("a read grid layout does not write back");
    }
    if (const std::optional<std::vector<int>> widths = ReadColumnWidths(text)) {
        if (ReadColumnWidths(WriteColumnWidths(*widths)) != widths)
            faults << QStringLiteral("read column widths do not write back");
    }

    // Grid columns, by the text as a whole and by widths only; any text
    // leaves a layout that stores and loads again.
    w.grid.LoadFromString(text);
    const QString stored = w.grid.StoreAsString();
    w.grid.LoadFromString(stored);
    if (w.grid.StoreAsString() != stored)
        faults << QStringLiteral("grid state does not load back: ") + stored;
    w.grid.ColumnWidths(text);
    w.grid.LoadFromString(w.gridDefault);

    // The company dialogs' state (window placement and grid) from its slot.
    constexpr int dialogSlot = 54;
    Params().setSlot(dialogSlot, text);
    restoreDialogState(w.window, w.grid, dialogSlot);
    Params().setSlot(dialogSlot, QString());
    w.grid.LoadFromString(w.gridDefault);
    w.window.restoreGeometry(w.windowDefault);

    // The help window's state.
    if (w.help->restoreState(text)) {
        const QString helpStored = w.help->saveState();
        if (!w.help->restoreState(helpStored))
            faults << QStringLiteral("help window state does not load back");
    }
    w.help->restoreState(w.helpDefault);
    return faults.join(QLatin1String("; "));
}

} // namespace fuzzinput
