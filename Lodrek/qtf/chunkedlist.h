#pragma once

// qtf::ChunkedList: a list kept in chunks, for the rows of long tables.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace qtf {

// A sequence kept in chunks of kChunk elements, for the rows of a long table
// and their layouts: no step of its growth moves more than one chunk's
// elements, where a vector would now and then move all it holds, and its few
// large chunks leave the heap as whole as one block would.
//
// What holds of an element's place: the first chunk grows as a vector, so
// that a short list takes only the room it needs, and its elements move
// while it grows; every later chunk takes its whole room when it begins.
// Once the first chunk is full, no element moves until it is cut off.
template <class T>
class ChunkedList {
public:
    static constexpr size_t kChunk = 4096;

    ChunkedList() = default;
    ChunkedList(const ChunkedList &) = default;
    ChunkedList &operator=(const ChunkedList &) = default;
    // A list moved from is left empty.
    ChunkedList(ChunkedList &&o) noexcept : m_chunks(std::exchange(o.m_chunks, {})), m_size(std::exchange(o.m_size, 0)) {}
    ChunkedList &operator=(ChunkedList &&o) noexcept
    {
        m_chunks = std::exchange(o.m_chunks, {});
        m_size = std::exchange(o.m_size, 0);
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T &operator[](size_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    const T &operator[](size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }
    T &back() { return (*this)[m_size - 1]; }
    const T &back() const { return (*this)[m_size - 1]; }

    // Elements added are T{}; those cut off go.
    void resize(size_t n)
    {
        while (m_size < n) {
            if (m_chunks.empty() || m_chunks.back().size() == kChunk) {
                m_chunks.emplace_back();
                if (m_chunks.size() > 1)
                    m_chunks.back().reserve(kChunk);
            }
            std::vector<T> &c = m_chunks.back();
            const size_t add = std::min(n - m_size, kChunk - c.size());
            c.resize(c.size() + add);
            m_size += add;
        }
        while (m_size > n) {
            std::vector<T> &c = m_chunks.back();
            const size_t cut = std::min(m_size - n, c.size());
            c.resize(c.size() - cut);
            m_size -= cut;
            if (c.empty())
                m_chunks.pop_back();
        }
    }
    void push_back(T &&v)
    {
        resize(m_size + 1);
        back() = std::move(v);
    }
    void clear()
    {
        m_chunks.clear();
        m_size = 0;
    }

    template <class List, class Item>
    class Iter {
    public:
        Iter(List *list, size_t i) : m_list(list), m_i(i) {}
        Item &operator*() const { return (*m_list)[m_i]; }
        Item *operator->() const { return &(*m_list)[m_i]; }
        Iter &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const Iter &o) const { return m_i == o.m_i; }

    private:
        List *m_list;
        size_t m_i;
    };
    using iterator = Iter<ChunkedList, T>;
    using const_iterator = Iter<const ChunkedList, const T>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    std::vector<std::vector<T>> m_chunks; // all but the last full
    size_t m_size = 0;
};

} // namespace qtf
