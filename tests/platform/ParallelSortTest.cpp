#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/ParallelSort.h"

namespace tolmi {
namespace {

// Enough elements for every thread count to split them, with runs of equal ones and
// sorted stretches, which a quicksort must handle without losing or doubling any.
TEST(ParallelSortTest, SortsLikeStdSortOnAnyNumberOfThreads) {
    std::mt19937 random(11);
    std::vector<std::string> input;
    for (int i = 0; i < 30000; ++i) input.push_back("name" + std::to_string(random() % 10000));
    for (int i = 0; i < 10000; ++i) input.push_back("sorted" + std::to_string(100000 + i));
    input.insert(input.end(), 10000, "same");
    std::vector<std::string> expected = input;
    std::sort(expected.begin(), expected.end(), std::greater<>());
    for (unsigned threads : {1u, 2u, 3u, 9u, 64u}) {
        std::vector<std::string> v = input;
        ParallelSort(v.begin(), v.end(), std::greater<>(), threads);
        EXPECT_EQ(v, expected) << threads << " threads";
    }
    std::vector<std::string> empty;
    ParallelSort(empty.begin(), empty.end(), std::greater<>(), 9);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace tolmi
