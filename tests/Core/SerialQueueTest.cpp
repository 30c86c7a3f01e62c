/*
 * Checks that a SerialQueue runs its tasks in order, that sync waits for earlier ones, and that
 * destruction drains the queue.
 */
#include "Core/SerialQueue.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vorn;

TEST(SerialQueue, RunsTasksInOrderAndSyncWaitsForEarlierOnes) {
    SerialQueue queue("test.queue");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) queue.async([&order, i] { order.push_back(i); });
    queue.sync([&] { order.push_back(100); });
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(SerialQueue, SyncFromItsOwnThreadRunsAtOnce) {
    SerialQueue queue("test.queue");
    bool inner = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        // Queued behind the running task, this call would wait for itself forever; it has to run
        // in place.
        queue.sync([&] { inner = true; });
    });
    EXPECT_TRUE(inner);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DestructionRunsWhatIsQueued) {
    int ran = 0;
    {
        // The inner scope destroys the queue before ran is checked.
        SerialQueue queue("test.queue");
        for (int i = 0; i < 10; ++i) queue.async([&ran] { ++ran; });
    }
    EXPECT_EQ(ran, 10);
}
