#pragma once

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

// Amounts kept per code and rolled up by code prefix: the total of a code is
// the sum over every code that begins with it, its own included. The prefix
// test is exact (case-sensitive, no wildcards), the same test that groups the
// printed lines. Codes are held sorted, so the codes below a prefix form one
// contiguous run, found by binary search: a roll-up is one sorted pass, not a
// query per code.
//
//   CodeRollup<double> r;
//   r.add("111", 5); r.add("112", 7); r.add("12", 1);
//   r.finish();
//   r.total("11");   // 12
//   r.own("11");     // nullptr: no amount under "11" itself
//
// Amount needs a default constructor and +=.
template <class Amount>
class CodeRollup {
public:
    using Entry = std::pair<QString, Amount>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Adds to the amount of code; a null code (no row) is dropped, since no
    // prefix covers it. Call finish() after the last add. An amount handed
    // over (a temporary, std::move) is taken as it is, not copied: amounts
    // may be whole maps of sums, handed over all at once when a reading ends.
    void add(const QString &code, Amount amount)
    {
        if (code.isNull())
            return;
        m_entries.emplace_back(code, std::move(amount));
        m_finished = false;
    }

    // Sorts the codes and merges equal ones.
    void finish()
    {
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.first < b.first; });
        std::vector<Entry> merged;
        merged.reserve(m_entries.size());
        for (Entry &e : m_entries) {
            if (!merged.empty() && merged.back().first == e.first)
                merged.back().second += e.second;
            else
                merged.push_back(std::move(e));
        }
        m_entries = std::move(merged);
        m_finished = true;
    }

    bool isFinished() const { return m_finished; }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry> &entries() const { return m_entries; }

    // The codes that begin with prefix, in code order. A null prefix covers
    // nothing; an empty one covers every code.
    std::pair<const_iterator, const_iterator> range(const QString &prefix) const
    {
        if (prefix.isNull())
            return {m_entries.end(), m_entries.end()};
        auto first = std::lower_bound(m_entries.begin(), m_entries.end(), prefix,
                                      [](const Entry &e, const QString &p) { return e.first < p; });
        auto last = std::partition_point(first, m_entries.end(), [&](const Entry &e) { return e.first.startsWith(prefix); });
        return {first, last};
    }

    // The sum over the codes that begin with prefix.
    Amount total(const QString &prefix) const
    {
        Amount sum{};
        const auto [first, last] = range(prefix);
        for (auto it = first; it != last; ++it)
            sum += it->second;
        return sum;
    }

    // The amount of an entry, to change in place (its code, and so the
    // order, stays).
    Amount &amount(const_iterator it) { return m_entries[size_t(it - m_entries.cbegin())].second; }

    // The amount kept under exactly this code; nullptr when none.
    const Amount *own(const QString &code) const
    {
        const auto [first, last] = range(code);
        return first != last && first->first == code ? &first->second : nullptr;
    }

private:
    std::vector<Entry> m_entries;
    bool m_finished = true;
};
