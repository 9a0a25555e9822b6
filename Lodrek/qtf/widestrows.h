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

// A print's table whose columns state their widest texts (qtfWidest), the
// headings in bold over the rows: the one way the prints of rows write one.
// Each row is given as read; add gathers its texts for the widths and hands
// them back escaped, every one, for the caller's pattern. The columns' code
// is known once every row is in: then the table is put together (whole), or
// a caller that writes its heading and its rows as two tables takes the code
// for both (code).
class StatedWidthsTable {
public:
    // size: the text size the rows are measured at (qtfWidest's; -1 the size
    // in force where the code stands).
    StatedWidthsTable(const QStringList &headings, const std::vector<bool> &breaks, int size = -1);
    // The row's texts escaped.
    QStringList add(const QStringList &row);
    // The headings escaped.
    QStringList headings() const;
    // The columns' code of the rows so far.
    QString code() const;
    // The table as one piece: opening (the table's format and shares, up to
    // the codes: "[2* {{1:2~"), the code, the heading row as the caller wrote
    // it from headings(), then the rows in the rows' size (1), and the table
    // closed with the space after it.
    QString whole(const QString &opening, const QString &headingRow, const QString &rows) const;

private:
    QStringList m_headings;
    int m_size;
    WidestOfRows m_widest;
};
