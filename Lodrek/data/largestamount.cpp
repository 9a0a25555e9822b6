/*
 * Formats, negated, kAmountLimit plus 1 less one unit of the last decimal: with 2 decimals,
 * kAmountLimit + 0.99.
 */
#include "data/largestamount.h"

#include "data/values.h"

#include <cmath>

QString largestAmountText(int decimals) { return AmountText(-(kAmountLimit + 1 - std::pow(10.0, -decimals)), decimals); }
