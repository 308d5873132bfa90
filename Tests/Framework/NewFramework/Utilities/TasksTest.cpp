/*
 * Checks that a compound task runs its tasks one after another. Start begins the front task; after
 * that the queue moves only when IsDone is called, which drops finished tasks and starts the next
 * ones. The test task records each start, so the tests can see the order and that none starts
 * twice.
 */
#include "Utilities/Tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Records its starts; done once told, or at once when it finishes at Start.
struct CountingTask : TaskBase
{
    // The list is kept by reference and must outlive the task.
    CountingTask(std::vector<std::string>& log, std::string name, bool doneAtStart)
        : log(log), name(std::move(name)), done(false), doneAtStart(doneAtStart)
    {
    }
    void Start() override
    {
        log.push_back(name);
        // A task already marked done stays done when it is started.
        done = done || doneAtStart;
    }
    bool IsDone() override { return done; }

    std::vector<std::string>& log;
    std::string name;
    bool done;
    bool doneAtStart;
};
} // namespace

TEST(CompoundTask, TasksRunInTurnAndThoseDoneAtStartGoInTheSameCall)
{
    std::vector<std::string> starts;
    CompoundTask queue;
    // The test keeps its own pointer so that it can finish this task from outside later.
    auto slow = std::make_shared<CountingTask>(starts, "slow", false);
    queue.AddTask(slow);
    queue.AddTask(std::make_shared<CountingTask>(starts, "quick1", true));
    queue.AddTask(std::make_shared<CountingTask>(starts, "quick2", true));
    queue.Start();
    EXPECT_EQ(starts, std::vector<std::string>{"slow"});
    EXPECT_FALSE(queue.IsDone());
    EXPECT_FALSE(queue.IsDone()) << "no time-out: the front task holds the queue";
    EXPECT_EQ(starts, std::vector<std::string>{"slow"});
    slow->done = true;
    // One call removes the slow task, then starts and removes both quick ones, as they are done as
    // soon as they start.
    EXPECT_TRUE(queue.IsDone());
    EXPECT_EQ(starts, (std::vector<std::string>{"slow", "quick1", "quick2"})) << "each started once";
    EXPECT_TRUE(queue.IsDone());
    EXPECT_EQ(starts.size(), 3u);

    std::vector<std::string> quickStarts;
    CompoundTask quick;
    quick.AddTask(std::make_shared<CountingTask>(quickStarts, "a", true));
    quick.AddTask(std::make_shared<CountingTask>(quickStarts, "b", true));
    quick.Start();
    EXPECT_TRUE(quick.IsDone()) << "every task done at its start: empty after one call";
    EXPECT_EQ(quickStarts, (std::vector<std::string>{"a", "b"}));
}

TEST(CompoundTask, AnEmptyQueueIsDoneAndStartsNothing)
{
    CompoundTask queue;
    queue.Start();
    // Nothing is left to wait for, so starting an empty queue must not touch a front task.
    EXPECT_TRUE(queue.IsDone());
}
