/*
 * Checks when CMainThreadQueue runs its tasks. Posting only stores a task; RunDue takes the
 * current time, moves the queue's clock forward and runs what is due, and delays count from that
 * clock.
 */
#include "Platform/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

TEST(MainThreadQueueTest, TasksRunBetweenFramesInDueOrderNeverInsideThePost)
{
    CMainThreadQueue queue;
    std::string ran;
    // Sets the clock to 10, so the delays of 2.0 and 0.4 fall due at 12.0 and 10.4.
    queue.RunDue(10.0);
    queue.PostAfter(2.0, [&] { ran += "late "; });
    queue.Post([&] { ran += "now "; });
    queue.PostAfter(0.4, [&] { ran += "soon "; });
    queue.Post([&] { ran += "now2 "; });
    EXPECT_EQ(ran, "");
    EXPECT_EQ(queue.GetPendingCount(), 4u);

    queue.RunDue(10.0);
    EXPECT_EQ(ran, "now now2 ");
    queue.RunDue(10.39);
    EXPECT_EQ(ran, "now now2 ");
    // A long frame runs what fell due during it, the earliest first.
    queue.RunDue(12.5);
    EXPECT_EQ(ran, "now now2 soon late ");
    EXPECT_EQ(queue.GetPendingCount(), 0u);
}

TEST(MainThreadQueueTest, ATaskPostedWhileTheQueueRunsWaitsForTheNextFrame)
{
    CMainThreadQueue queue;
    std::vector<int> ran;
    queue.Post(
        [&]
        {
            ran.push_back(1);
            queue.Post([&] { ran.push_back(2); });
        });
    queue.RunDue(0.0);
    EXPECT_EQ(ran, std::vector<int>{1});
    // The time is the same as before: the inner task needed another call, not a later clock.
    queue.RunDue(0.0);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(MainThreadQueueTest, BadDelaysAndClocksAndShutdown)
{
    CMainThreadQueue queue;
    int ran = 0;
    queue.RunDue(5.0);
    // A clock that steps back or reads NaN does not move the queue's time back.
    queue.RunDue(std::numeric_limits<double>::quiet_NaN());
    queue.RunDue(1.0);
    EXPECT_DOUBLE_EQ(queue.GetTime(), 5.0);
    // Negative and infinite delays both count as due at once, and the null task is not stored,
    // which leaves two pending.
    queue.PostAfter(-3.0, [&] { ++ran; });
    queue.PostAfter(std::numeric_limits<double>::infinity(), [&] { ++ran; });
    queue.Post(nullptr);
    EXPECT_EQ(queue.GetPendingCount(), 2u);
    queue.RunDue(5.0);
    EXPECT_EQ(ran, 2);

    queue.PostAfter(1.0, [&] { ++ran; });
    // Drops the task due at 6, so running at 100 adds nothing.
    queue.Clear();
    queue.RunDue(100.0);
    EXPECT_EQ(ran, 2);
}
