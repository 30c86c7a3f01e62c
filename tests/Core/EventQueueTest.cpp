/*
 * Checks a queue that runs its tasks one by one on a thread of its own. Tasks go in with async, or
 * with sync when the caller has to wait for the result. Destroying the queue finishes what is
 * waiting and takes its timers along, so the tests use inner scopes to end it at a known point.
 */
#include "Core/EventQueue.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace vorn;

TEST(EventQueue, RunsTasksInOrderOnItsOwnNamedThread) {
    EventQueue queue("vorn test queue");
    std::vector<int> order;
    std::mutex guard;
    QThread* ran = nullptr;
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            std::lock_guard lock(guard);
            order.push_back(i);
            ran = QThread::currentThread();
        });
    queue.sync([] {}); // waits for everything queued before it
    std::lock_guard lock(guard);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_NE(ran, QThread::currentThread());
    EXPECT_EQ(ran->objectName(), "vorn test queue");
    EXPECT_FALSE(queue.isCurrent());
}

TEST(EventQueue, ASyncFromItsOwnThreadRunsAtOnce) {
    EventQueue queue("vorn test queue");
    bool inner = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        // Waiting here for a queued task would never end, as the thread would be waiting for
        // itself; the nested call has to run directly.
        queue.sync([&] { inner = true; });
        EXPECT_TRUE(inner);
    });
}

TEST(EventQueue, TimersMadeByItsTasksFireOnItsThreadAndEndWithIt) {
    std::atomic<int> ticks{0};
    std::atomic<bool> onQueue{true};
    QPointer<QTimer> kept;
    {
        EventQueue queue("vorn test queue");
        queue.sync([&] {
            auto* timer = new QTimer(queue.context());
            timer->setInterval(5);
            // With the context as receiver, the lambda runs on the queue's thread.
            QObject::connect(timer, &QTimer::timeout, queue.context(), [&] {
                onQueue = onQueue && queue.isCurrent();
                ++ticks;
            });
            timer->start();
            kept = timer;
        });
        QThread::msleep(100);
        // About 20 ticks fit in 100 ms; asking for four leaves room for a slow machine.
        EXPECT_GT(ticks.load(), 3);
        EXPECT_TRUE(onQueue.load());
    }
    // The queue's end took its timer with it.
    const int after = ticks.load();
    QThread::msleep(30);
    EXPECT_EQ(ticks.load(), after);
    EXPECT_TRUE(kept.isNull());
}

TEST(EventQueue, WhatWasQueuedRunsBeforeItEnds) {
    std::atomic<int> done{0};
    {
        // No sync here: the end of this scope alone must wait for all ten tasks. The counter is
        // declared outside, so it outlives them.
        EventQueue queue("vorn test queue");
        for (int i = 0; i < 10; ++i)
            queue.async([&] {
                QThread::msleep(2);
                ++done;
            });
    }
    EXPECT_EQ(done.load(), 10);
}
