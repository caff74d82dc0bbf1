#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Items come back in index order, every one once, while no more than `ahead` wait their turn.
TEST(ParallelTest, InOrderHandsOverEveryItemInOrderWithFewAhead) {
    for (const std::size_t count :
         {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(5000)}) {
        std::atomic<int> waiting{0};
        int mostWaiting = 0;
        std::vector<std::size_t> order;
        Parallel::inOrder(
            count,
            [&](std::size_t i) {
                ++waiting;
                return std::to_string(i);
            },
            [&](std::size_t i, std::string item) {
                mostWaiting = std::max(mostWaiting, waiting.load());
                --waiting;
                EXPECT_EQ(item, std::to_string(i));
                order.push_back(i);
            },
            Parallel::FileTable::shared, 8);
        ASSERT_EQ(order.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(order[i], i);
        // Made before their turn: at most `ahead`, besides the one being handed over.
        EXPECT_LE(mostWaiting, 9);
    }
}

} // namespace
