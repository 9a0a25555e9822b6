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
// them; so does a part of whole cents. The cents are in the parts' order.
std::vector<qint64> RoundedParts(const std::vector<MoneySum> &parts);

// The same, to a figure of the caller's (an account's figure in an opening,
// which may be a cent off its own sum rounded): each part still within a
// cent of its exact amount, since the figure is within a cent of theirs.
std::vector<qint64> RoundedParts(const std::vector<MoneySum> &parts, qint64 figureCents);

// The figures of the accounts an opening carries, as parts of its total (the
// exact sum of the accounts' debits less credits rounded once, none when the
// books balance), so that the opening balances: each account's debit less
// credit in cents, within a cent of its exact sum. The cents go as by
// RoundedParts, but first to accounts that open at all (their own sum
// rounded is not 0), and only when none of them can take one to an account
// that would else open at nothing (a result account left with a fraction
// after a closing). An account of whole cents keeps them. Each account is
// first rounded as the reports print it, on its side: one creditSide marks
// as its credit less debit (half a cent of credit is a cent of credit), any
// other as its debit less credit.
std::vector<qint64> OpeningFigures(const std::vector<MoneySum> &accounts, const std::vector<bool> &creditSide = {});
