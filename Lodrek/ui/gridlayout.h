#pragma once

#include <QString>
#include <optional>
#include <vector>

// The saved column layout of a grid as text, read and written without a
// widget: the shown columns in their order, each with its width,
// "grid1|NAME=120;CODE=60". Whether the columns fit a grid is the grid's
// business (GridCtrl::LoadFromString).
struct GridLayoutEntry {
    QString id;
    int width = 0;
    bool operator==(const GridLayoutEntry &) const = default;
};
using GridLayout = std::vector<GridLayoutEntry>;

// The largest width a layout text may give.
inline constexpr int kGridLayoutMaxWidth = 100000;

QString WriteGridLayout(const GridLayout &layout);
// nullopt for a text that is no layout: another prefix, an entry without an
// id or "=", a width that is no whole number from 0 to kGridLayoutMaxWidth,
// an id named twice. A width of 0 reads as 0: the grid decides what it means.
std::optional<GridLayout> ReadGridLayout(const QString &text);

// Widths only, "60 120 80"; nullopt when any is no whole number from 0 to
// kGridLayoutMaxWidth.
QString WriteColumnWidths(const std::vector<int> &widths);
std::optional<std::vector<int>> ReadColumnWidths(const QString &text);
