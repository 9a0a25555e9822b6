#pragma once

#include "qtf/qtf.h"

#include <QStringList>
#include <vector>

// The widest texts of a table's columns (see qtfWidest) gathered row by row:
// of each column the few longest texts by characters (as longestTexts keeps
// them), as printed before escaping, and its heading in bold. The columns
// breaks marks hold text that breaks into lines. Holds no more than those few
// texts, however many rows it is given.
class WidestOfRows {
public:
    WidestOfRows(const QStringList &headings, const std::vector<bool> &breaks);
    // A row's texts, one per column.
    void add(const QStringList &row);
    const std::vector<WidestTexts> &columns() const { return m_columns; }

private:
    std::vector<WidestTexts> m_columns;
};
