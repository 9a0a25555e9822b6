#pragma once

#include <QString>

// The largest amount the books take, negative, as a figure column prints it
// with `decimals` decimals: the widest figure of a row, by which a report
// states its columns of figures before it reads them.
QString largestAmountText(int decimals = 2);
