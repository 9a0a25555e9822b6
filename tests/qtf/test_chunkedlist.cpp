#include "qtf/chunkedlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qtf::ChunkedList;

// Grown and cut across its chunks, the list holds what a vector would: the
// elements kept, and new ones empty.
TEST(ChunkedList, GrowsAndShrinksAsAVector)
{
    ChunkedList<std::string> list;
    std::vector<std::string> model;
    const size_t sizes[] = {1, 4095, 4096, 4097, 10000, 8192, 3, 0, 12289, 4096};
    int stamp = 0;
    for (const size_t n : sizes) {
        list.resize(n);
        model.resize(n);
        // Every element written, so that a new one is seen to come empty.
        ASSERT_EQ(list.size(), model.size());
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(list[i], model[i]) << "size " << n << ", element " << i;
            list[i] = model[i] = std::to_string(stamp++);
        }
    }
    list.push_back("last");
    model.push_back("last");
    size_t seen = 0;
    for (const std::string &s : std::as_const(list))
        EXPECT_EQ(s, model[seen++]);
    EXPECT_EQ(seen, model.size());
    EXPECT_EQ(list.back(), "last");
    list.clear();
    EXPECT_TRUE(list.empty());
}

// What holds of an element's place: once the first chunk is full, an element
// stays where it is however far the list grows on, chunk after chunk.
TEST(ChunkedList, AnElementStaysInPlaceOnceTheFirstChunkIsFull)
{
    constexpr size_t chunk = ChunkedList<int>::kChunk;
    ChunkedList<int> list;
    list.resize(chunk);
    std::vector<const int *> places;
    for (size_t i = 0; i < chunk; ++i)
        places.push_back(&list[i]);
    for (size_t i = chunk; i < 3 * chunk + 7; ++i) {
        list.push_back(int(i));
        places.push_back(&list.back());
    }
    list.resize(2 * chunk + 1);
    for (size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(&list[i], places[i]) << "element " << i;
}
