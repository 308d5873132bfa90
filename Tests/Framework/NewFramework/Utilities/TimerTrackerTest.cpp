#include "Utilities/TimerTracker.h"

#include <gtest/gtest.h>

namespace
{
class TableCopy : public ITimerTrackerListener
{
public:
    void TimerTracker(const STimerTable& table) override
    {
        ++reports;
        frameSum = table.timers.count("Frame") ? table.timers.at("Frame")->accumulated : -1.0;
    }

    int reports = 0;
    double frameSum = -1.0;
};

const STimerEntry* Find(const TimerMap& timers, const std::string& name)
{
    auto found = timers.find(name);
    return found == timers.end() ? nullptr : found->second.get();
}
} // namespace

TEST(TimerTracker, AddTimeSumsPerName)
{
    CTimerTracker tracker;
    EXPECT_DOUBLE_EQ(tracker.AddTime("Frame", 0.25), 0.25);
    EXPECT_DOUBLE_EQ(tracker.AddTime("Frame", 0.25), 0.5);
    EXPECT_DOUBLE_EQ(tracker.AddTime("Other", 1.0), 1.0);

    const STimerEntry* frame = Find(tracker.GetTable().timers, "Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->accumulated, 0.5);
    EXPECT_TRUE(frame->subEntries.empty());
    EXPECT_FLOAT_EQ(tracker.GetTable().timeScale, 0.1f);
}

TEST(TimerTracker, AddTimeWithSubNameFillsOnlyTheSubEntry)
{
    CTimerTracker tracker;
    EXPECT_DOUBLE_EQ(tracker.AddTime("Frame", "Update", 0.01), 0.01);
    EXPECT_DOUBLE_EQ(tracker.AddTime("Frame", "Update", 0.02), 0.03);
    tracker.AddTime("Frame", "Render wait", 0.005);

    const STimerEntry* frame = Find(tracker.GetTable().timers, "Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->accumulated, 0.0);
    ASSERT_EQ(frame->subEntries.size(), 2u);
    EXPECT_DOUBLE_EQ(Find(frame->subEntries, "Update")->accumulated, 0.03);
    EXPECT_DOUBLE_EQ(Find(frame->subEntries, "Render wait")->accumulated, 0.005);
}

TEST(TimerTracker, ReportHandsOverTheTableAndStartsAfresh)
{
    CTimerTracker tracker;
    TableCopy listener;
    EXPECT_FALSE(tracker.HasListeners());
    tracker.AddListener(&listener);
    EXPECT_TRUE(tracker.HasListeners());

    tracker.AddTime("Frame", 0.5);
    tracker.AddTime("Frame", "Update", 0.25);
    tracker.Report();
    EXPECT_EQ(listener.reports, 1);
    EXPECT_DOUBLE_EQ(listener.frameSum, 0.5);

    const STimerEntry* frame = Find(tracker.GetTable().timers, "Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->accumulated, 0.0);
    EXPECT_DOUBLE_EQ(Find(frame->subEntries, "Update")->accumulated, 0.0);
}
