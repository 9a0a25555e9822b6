#include "journal/roundedparts.h"

#include "data/values.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::vector<qint64> RoundedParts(const std::vector<MoneySum> &parts)
{
    const size_t n = parts.size();
    std::vector<qint64> cents(n);
    // What each part's own rounding left over, exact: from half a cent below
    // to half a cent above.
    std::vector<double> leftOver(n);
    MoneySum figure;
    qint64 rounded = 0;
    for (size_t i = 0; i < n; ++i) {
        figure += parts[i];
        cents[i] = parts[i].cents();
        rounded += cents[i];
        leftOver[i] = (parts[i] - MoneySum(CentsMoney(cents[i]))).value();
    }
    qint64 missing = figure.cents() - rounded;
    if (missing == 0)
        return cents;
    // Cents missing go to the parts rounded down the most, cents too many
    // come off the parts rounded up the most.
    const int step = missing > 0 ? 1 : -1;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (leftOver[a] != leftOver[b])
            return step > 0 ? leftOver[a] > leftOver[b] : leftOver[a] < leftOver[b];
        return std::fabs(parts[a].value()) > std::fabs(parts[b].value());
    });
    // Each part's rounding is off by under half a cent, so the sum of them by
    // under half a cent a part: no part takes more than one cent.
    for (size_t k = 0; missing != 0 && k < n; ++k) {
        cents[order[k]] += step;
        missing -= step;
    }
    return cents;
}
