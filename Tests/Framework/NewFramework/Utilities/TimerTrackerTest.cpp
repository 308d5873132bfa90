#include "Utilities/TimerTracker.h"
#include "Utilities/TimerTrackerGraph.h"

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

class TimerTrackerGraphTest : public ::testing::Test
{
protected:
    // One report of a frame split into two parts.
    void ReportFrame(double update, double wait)
    {
        tracker.AddTime("Frame", "Update", update);
        tracker.AddTime("Frame", "Render wait", wait);
        tracker.AddTime("Ignored", "Update", 1.0);
        tracker.Report();
    }

    CTimerTracker tracker;
    CTimerTrackerGraph graph{nullptr};
};

TEST_F(TimerTrackerGraphTest, EachReportStacksSubEntriesIntoANewBar)
{
    tracker.AddListener(&graph);
    graph.AddSeries("Frame", 10.0f);
    ReportFrame(0.01, 0.004);

    const CTimerTrackerGraph::SSeries* series = graph.GetSeries("Frame");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(graph.GetSeries("Ignored"), nullptr);
    ASSERT_EQ(series->bars.size(), 1u);
    const CTimerGraphLines& bar = *series->bars[0];
    EXPECT_FLOAT_EQ(bar.GetX(), 0.0f);
    // Sub-entries stack upwards in name order: "Render wait" then "Update".
    ASSERT_EQ(bar.points.size(), 4u);
    const CRGBA red(255, 0, 0, 255), yellow(255, 255, 0, 255);
    EXPECT_FLOAT_EQ(bar.points[0].y, 0.0f);
    EXPECT_FLOAT_EQ(bar.points[1].y, -0.2f);
    EXPECT_FLOAT_EQ(bar.points[2].y, -0.2f);
    EXPECT_FLOAT_EQ(bar.points[3].y, -0.7f);
    EXPECT_EQ(bar.points[0].colour, red);
    EXPECT_EQ(bar.points[1].colour, red);
    EXPECT_EQ(bar.points[2].colour, yellow);
    EXPECT_EQ(bar.points[3].colour, yellow);
    // Nothing was drawn before this report, so there is nothing to scale yet.
    EXPECT_FLOAT_EQ(series->container->GetScaleY(), 0.0f);
    EXPECT_LT(series->peak, 0.0f);

    // The next report scrolls the first bar and scales the tallest one to the bar height.
    ReportFrame(0.02, 0.0);
    ASSERT_EQ(series->bars.size(), 2u);
    EXPECT_FLOAT_EQ(series->bars[0]->GetX(), 1.0f);
    EXPECT_FLOAT_EQ(series->bars[1]->GetX(), 0.0f);
    EXPECT_FLOAT_EQ(series->peak, 0.014f);
    EXPECT_NEAR(series->container->GetScaleY(), 50.0f / 0.7f, 1e-3f);
    EXPECT_FLOAT_EQ(series->container->GetScaleX(), 0.1f);

    ReportFrame(0.0, 0.0);
    EXPECT_FLOAT_EQ(series->peak, 0.02f);
}

TEST_F(TimerTrackerGraphTest, BarsPastTheWidthAreReused)
{
    tracker.AddListener(&graph);
    graph.AddSeries("Frame", 0.35f); // at time scale 0.1, bars up to x = 3.5 stay
    for (int report = 0; report < 4; ++report)
        ReportFrame(0.01, 0.01);
    const CTimerTrackerGraph::SSeries* series = graph.GetSeries("Frame");
    ASSERT_EQ(series->bars.size(), 4u);

    ReportFrame(0.03, 0.0);
    ASSERT_EQ(series->bars.size(), 4u);
    // The oldest bar, now at x = 4, came back to the left edge with the new values.
    const CTimerGraphLines& reused = *series->bars[0];
    EXPECT_FLOAT_EQ(reused.GetX(), 0.0f);
    ASSERT_EQ(reused.points.size(), 4u);
    EXPECT_FLOAT_EQ(reused.points[3].y, -1.5f);
    EXPECT_FLOAT_EQ(series->bars[1]->GetX(), 3.0f);

    for (int report = 0; report < 20; ++report)
        ReportFrame(0.01, 0.01);
    EXPECT_EQ(series->bars.size(), 4u);
}

TEST_F(TimerTrackerGraphTest, SubEntryColoursFollowFirstAppearance)
{
    const char* names[] = {"f", "e", "d", "c", "b", "a", "g"};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(graph.GetColour(names[i]), CTimerTrackerGraph::Palette[i % 6]) << names[i];
    EXPECT_EQ(graph.GetColour("c"), CRGBA(0, 0, 255, 255));
    EXPECT_EQ(graph.GetColour("a"), CRGBA(0, 255, 255, 255));
}
