#include "qtf/qtf.h"

#include <gtest/gtest.h>

#include <string>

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
