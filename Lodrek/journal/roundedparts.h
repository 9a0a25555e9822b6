#pragma once

#include "data/centsums.h"

#include <QtGlobal>
#include <vector>

// The cents of the parts of one figure that the books carry on (an account's
// rows by department, project or client in a period closing or an opening):
// they add up to the figure the reports print, the exact sum of the parts
// rounded once, not to the sum of the parts each rounded. Each part is first
// rounded on its own; the cents those roundings gained or lost against the
// figure are taken back one each from the parts that were rounded the
// furthest the other way, so that every part stays within a cent of its
// exact amount. Of parts rounded equally far, the larger (by its exact
// amount, whatever its sign), then the earlier, takes the cent.
//
// A part of the opposite sign to the figure is rounded like any other, and
// a part of 0 stays 0: the cents go to parts that were rounded away from
// them. The cents are in the parts' order.
std::vector<qint64> RoundedParts(const std::vector<MoneySum> &parts);
