#include "Graphics/Objects/TimerTrackerGraph.h"

#include <gtest/gtest.h>

namespace
{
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
} // namespace

TEST_F(TimerTrackerGraphTest, EachReportStacksSubEntriesIntoANewBar)
{
    tracker.AddListener(&graph);
    graph.AddSeries("Frame", 10.0f);
    ReportFrame(0.01, 0.004);

    const CTimerTrackerGraph::SSeries* series = graph.GetSeries("Frame");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(graph.GetSeries("Ignored"), nullptr);
    ASSERT_EQ(series->bars.size(), 1u);
    const CDebugLines& bar = *series->bars[0];
    EXPECT_FLOAT_EQ(bar.GetX(), 0.0f);
    // Sub-entries stack upwards in name order: "Render wait" then "Update".
    ASSERT_EQ(bar.GetPoints().size(), 4u);
    const CRGBA red(255, 0, 0, 255), yellow(255, 255, 0, 255);
    EXPECT_FLOAT_EQ(bar.GetPoints()[0].y, 0.0f);
    EXPECT_FLOAT_EQ(bar.GetPoints()[1].y, -0.2f);
    EXPECT_FLOAT_EQ(bar.GetPoints()[2].y, -0.2f);
    EXPECT_FLOAT_EQ(bar.GetPoints()[3].y, -0.7f);
    EXPECT_EQ(bar.GetPoints()[0].colour, red);
    EXPECT_EQ(bar.GetPoints()[1].colour, red);
    EXPECT_EQ(bar.GetPoints()[2].colour, yellow);
    EXPECT_EQ(bar.GetPoints()[3].colour, yellow);
    // Nothing was drawn before this report, so there is nothing to scale yet.
    EXPECT_FLOAT_EQ(series->container->GetScale().y, 0.0f);
    EXPECT_LT(series->peak, 0.0f);

    // The next report scrolls the first bar and scales the tallest one to the bar height.
    ReportFrame(0.02, 0.0);
    ASSERT_EQ(series->bars.size(), 2u);
    EXPECT_FLOAT_EQ(series->bars[0]->GetX(), 1.0f);
    EXPECT_FLOAT_EQ(series->bars[1]->GetX(), 0.0f);
    EXPECT_FLOAT_EQ(series->peak, 0.014f);
    EXPECT_NEAR(series->container->GetScale().y, 50.0f / 0.7f, 1e-3f);
    EXPECT_FLOAT_EQ(series->container->GetScale().x, 0.1f);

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
    const CDebugLines& reused = *series->bars[0];
    EXPECT_FLOAT_EQ(reused.GetX(), 0.0f);
    ASSERT_EQ(reused.GetPoints().size(), 4u);
    EXPECT_FLOAT_EQ(reused.GetPoints()[3].y, -1.5f);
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

TEST_F(TimerTrackerGraphTest, SeriesAndBarsAreNodesOfTheGraph)
{
    tracker.AddListener(&graph);
    graph.AddSeries("Frame", 10.0f);
    graph.AddSeries("Load", 10.0f);
    graph.AddSeries("Frame", 20.0f); // a second call only changes the width
    tracker.AddTime("Load", "Textures", 0.1);
    ReportFrame(0.01, 0.01);

    ASSERT_EQ(graph.GetChildren().size(), 2u);
    const CTimerTrackerGraph::SSeries* frame = graph.GetSeries("Frame");
    const CTimerTrackerGraph::SSeries* load = graph.GetSeries("Load");
    EXPECT_FLOAT_EQ(frame->width, 20.0f);
    EXPECT_EQ(frame->container->GetParent(), &graph);
    EXPECT_EQ(frame->bars[0]->GetParent(), frame->container.get());
    EXPECT_EQ(load->bars[0]->GetParent(), load->container.get());
    EXPECT_EQ(frame->bars[0]->GetObjectType(), BASE_OBJECT_COLOURED_LINES);
    // Bars grow upwards from each container, so the second series sits one bar and a gap lower.
    EXPECT_FLOAT_EQ(frame->container->GetY(), CTimerTrackerGraph::BarHeight);
    EXPECT_FLOAT_EQ(load->container->GetY(), 2 * CTimerTrackerGraph::BarHeight + 10.0f);
}
