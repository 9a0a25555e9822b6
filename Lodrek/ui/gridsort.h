#pragma once

#include "ui/convert.h"

#include <QVariant>
#include <cstddef>
#include <functional>
#include <vector>

// The order of a grid's rows under its sort keys, as a plain function of the
// cells' values and the columns' converters (no widget involved).
//
// Each cell sorts by its converter's SortValue: numbers as numbers, dates as
// dates, texts as shown, compared the Estonian way with case ignored (the
// way the look-ups fold them). Empty cells come first, then numbers, dates
// and texts. Rows with equal keys keep their order, in either direction.
struct GridSortKey {
    int col;
    bool descending;
};

// value(row, col): the cell's stored value; convert(col): the column's converter.
std::vector<std::size_t> GridSortOrder(std::size_t rowCount, const std::vector<GridSortKey> &keys,
                                       const std::function<QVariant(std::size_t row, int col)> &value,
                                       const std::function<const Converter &(int col)> &convert);

// The sort keys after a click on the header of col. A plain click sorts by
// col alone, or turns its direction when it is the only key already; an
// adding click (Ctrl, where several columns may sort) turns col's direction
// when it is one of the keys, else adds it as the last key, ascending.
std::vector<GridSortKey> GridSortKeysAfterClick(std::vector<GridSortKey> keys, int col, bool adding);
