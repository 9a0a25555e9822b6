/*
 * Gathers the longest texts of each table column row by row and turns them into width code through
 * qtfWidest. StatedWidthsTable measures each row unescaped and hands it back escaped. The width
 * code covers only rows already added, so code and whole belong after the last add.
 */
#include "qtf/widestrows.h"

WidestOfRows::WidestOfRows(const QStringList &headings, const std::vector<bool> &breaks) : m_columns(breaks.size())
{
    for (size_t c = 0; c < breaks.size(); ++c)
        m_columns[c] = {breaks[c], {}, {headings.value(qsizetype(c))}};
}

void WidestOfRows::add(const QStringList &row)
{
    constexpr qsizetype keep = 3; // longestTexts' few
    for (size_t c = 0; c < m_columns.size(); ++c) {
        QStringList &kept = m_columns[c].regular;
        const QString text = row.value(qsizetype(c));
        // Longest first; of texts as long, the earlier.
        qsizetype at = 0;
        // With kept lengths 9, 5, 5, a new text of 5 moves at to 3 and is dropped; one of 7 goes
        // in at 1 and the last 5 falls off.
        while (at < kept.size() && kept[at].size() >= text.size())
            ++at;
        if (at == keep)
            continue;
        kept.insert(at, text);
        if (kept.size() > keep)
            kept.removeLast();
    }
}

StatedWidthsTable::StatedWidthsTable(const QStringList &headings, const std::vector<bool> &breaks, int size)
    : m_headings(headings), m_size(size), m_widest(headings, breaks)
{}

QStringList StatedWidthsTable::add(const QStringList &row)
{
    m_widest.add(row);
    return qtfEscaped(row);
}

QStringList StatedWidthsTable::headings() const { return qtfEscaped(m_headings); }

QString StatedWidthsTable::code() const { return qtfWidest(m_widest.columns(), m_size); }

QString StatedWidthsTable::whole(const QString &opening, const QString &headingRow, const QString &rows) const
{
    // The code outside the patterns: a text it states is never filled in.
    return opening + code() + headingRow + QStringLiteral("][1 ") + rows + QStringLiteral(" }} ] &&&&&&");
}
