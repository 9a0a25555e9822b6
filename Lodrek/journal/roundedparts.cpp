#include "journal/roundedparts.h"

#include "data/values.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

enum class ZeroFigures { AsAnyOther, Last };

std::vector<qint64> roundedParts(const std::vector<MoneySum> &parts, qint64 figureCents, ZeroFigures zeros,
                                 const std::vector<bool> &creditSide = {})
{
    const size_t n = parts.size();
    std::vector<qint64> cents(n);
    // What each part's own rounding left over, exact: from half a cent below
    // to half a cent above.
    std::vector<double> leftOver(n);
    qint64 rounded = 0;
    for (size_t i = 0; i < n; ++i) {
        // A part of the credit side is rounded as its credit less debit.
        const bool credit = i < creditSide.size() && creditSide[i];
        cents[i] = credit ? -(-parts[i]).cents() : parts[i].cents();
        rounded += cents[i];
        leftOver[i] = (parts[i] - MoneySum(CentsMoney(cents[i]))).value();
    }
    qint64 missing = figureCents - rounded;
    if (missing == 0)
        return cents;
    // Cents missing go to the parts rounded down the most, cents too many
    // come off the parts rounded up the most. Only a part rounded the other
    // way stays within a cent of its amount as it takes one: those come first
    // whatever else is preferred.
    const int step = missing > 0 ? 1 : -1;
    const auto takes = [&](size_t i) { return step > 0 ? leftOver[i] > 0 : leftOver[i] < 0; };
    const auto opens = [&](size_t i) { return zeros == ZeroFigures::AsAnyOther || cents[i] != 0; };
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (takes(a) != takes(b))
            return takes(a);
        if (opens(a) != opens(b))
            return opens(a);
        if (leftOver[a] != leftOver[b])
            return step > 0 ? leftOver[a] > leftOver[b] : leftOver[a] < leftOver[b];
        return std::fabs(parts[a].value()) > std::fabs(parts[b].value());
    });
    // Each part's rounding is off by at most half a cent, and the figure by
    // under a cent from the parts' exact sum: there are as many parts rounded
    // the other way as cents to give, and no part takes more than one.
    for (size_t k = 0; missing != 0 && k < n; ++k) {
        cents[order[k]] += step;
        missing -= step;
    }
    return cents;
}

MoneySum total(const std::vector<MoneySum> &parts)
{
    MoneySum sum;
    for (const MoneySum &p : parts)
        sum += p;
    return sum;
}

} // namespace

std::vector<qint64> RoundedParts(const std::vector<MoneySum> &parts)
{
    return roundedParts(parts, total(parts).cents(), ZeroFigures::AsAnyOther);
}

std::vector<qint64> RoundedParts(const std::vector<MoneySum> &parts, qint64 figureCents)
{
    return roundedParts(parts, figureCents, ZeroFigures::AsAnyOther);
}

std::vector<qint64> OpeningFigures(const std::vector<MoneySum> &accounts, const std::vector<bool> &creditSide)
{
    return roundedParts(accounts, total(accounts).cents(), ZeroFigures::Last, creditSide);
}
