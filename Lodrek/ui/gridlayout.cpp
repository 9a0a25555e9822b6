/*
 * Turns column widths into text and back, either as ids with widths behind a fixed prefix or as
 * bare widths in order. Both readers return nothing on the first bad entry, so a caller never gets
 * a half-read layout.
 */
#include "ui/gridlayout.h"

#include <QSet>
#include <QStringList>

namespace {
const QString kPrefix = QStringLiteral("grid1|");

std::optional<int> readWidth(const QString &text)
{
    bool ok = false;
    const int w = text.toInt(&ok);
    // Zero and the maximum itself are accepted.
    if (!ok || w < 0 || w > kGridLayoutMaxWidth)
        return std::nullopt;
    return w;
}
} // namespace

QString WriteGridLayout(const GridLayout &layout)
{
    QStringList parts;
    // An entry with id A and width 60, then B with 0, gives A=60;B=0 after the prefix.
    for (const GridLayoutEntry &e : layout)
        parts.append(e.id + QLatin1Char('=') + QString::number(e.width));
    return kPrefix + parts.join(QLatin1Char(';'));
}

std::optional<GridLayout> ReadGridLayout(const QString &text)
{
    if (!text.startsWith(kPrefix))
        return std::nullopt;
    GridLayout out;
    QSet<QString> seen;
    const QStringList parts = text.mid(kPrefix.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        // Split at the last equals sign, so an id may contain one itself. An empty id is refused.
        const int eq = int(p.lastIndexOf(QLatin1Char('=')));
        if (eq <= 0)
            return std::nullopt;
        const QString id = p.left(eq);
        const std::optional<int> w = readWidth(p.mid(eq + 1));
        if (!w || seen.contains(id))
            return std::nullopt;
        seen.insert(id);
        out.push_back({id, *w});
    }
    return out;
}

QString WriteColumnWidths(const std::vector<int> &widths)
{
    QStringList out;
    for (int w : widths)
        out.append(QString::number(w));
    return out.join(QLatin1Char(' '));
}

std::optional<std::vector<int>> ReadColumnWidths(const QString &text)
{
    std::vector<int> widths;
    // Extra blanks are skipped, and an empty text gives an empty list, not a failure.
    for (const QString &p : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::optional<int> w = readWidth(p);
        if (!w)
            return std::nullopt;
        widths.push_back(*w);
    }
    return widths;
}
