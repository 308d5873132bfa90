#include "Game/Screens/MainMenu/VillageLayout.h"

#include "Graphics/Management/StageData.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The path of the default village: a 466-point tile with plots a quarter and three quarters
// along it, the second one higher.
const std::vector<CVec2> ThreeAnchors{{0.0f, 0.0f}, {233.0f, -20.0f}, {466.0f, 0.0f}};
} // namespace

TEST(VillageLayout, FiveBuildingsGoLapAfterLapOnThreeAnchors)
{
    const std::optional<SVillageLayout> layout = LayOutVillage(ThreeAnchors, 5, 480, 320);
    ASSERT_TRUE(layout);
    // Anchor 0 serves only the first building; the second lap starts at anchor 1, 466 further on.
    const std::vector<CVec2> expected{
        {240.0f, 160.0f}, {473.0f, 140.0f}, {706.0f, 160.0f}, {939.0f, 140.0f}, {1172.0f, 160.0f}};
    EXPECT_EQ(layout->places, expected);
    // An odd count leaves the last tile's second plot empty: the lap closes at the next plot.
    EXPECT_FLOAT_EQ(layout->width, (1172.0f - 240.0f) + 233.0f + 233.0f);
    EXPECT_EQ(layout->pathTiles, 3);

    const std::optional<SVillageLayout> even = LayOutVillage(ThreeAnchors, 4, 480, 320);
    ASSERT_TRUE(even);
    EXPECT_FLOAT_EQ(even->width, (939.0f - 240.0f) + 233.0f);
    EXPECT_EQ(even->pathTiles, 2);
}

TEST(VillageLayout, TooFewBuildingsOrAnchorsMakeNoVillage)
{
    const struct
    {
        const char* name;
        std::vector<CVec2> anchors;
        size_t buildings;
    } cases[] = {
        {"no buildings", ThreeAnchors, 0},
        {"one building", ThreeAnchors, 1},
        {"one anchor", {{0.0f, 0.0f}}, 2},
        {"an odd count on two anchors", {{0.0f, 0.0f}, {233.0f, 0.0f}}, 3},
        {"a lap running left", {{0.0f, 0.0f}, {-233.0f, 0.0f}}, 2},
        {"a lap of no width", {{0.0f, 0.0f}, {0.0f, 0.0f}}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(LayOutVillage(c.anchors, c.buildings, 480, 320));
        EXPECT_TRUE(log.Contains("left empty"));
    }
    // Two anchors are enough for an even count.
    EXPECT_TRUE(LayOutVillage(std::vector<CVec2>{{0.0f, 0.0f}, {233.0f, 0.0f}}, 4, 480, 320));
}

TEST(VillageLayout, AnchorPointsArePairsOfAFloatList)
{
    SStageOption option;
    option.type = STAGE_OPTION_FLOAT_LIST;
    option.floatList = {0.0f, 1.0f, 233.0f, -20.0f, 466.0f};
    EXPECT_EQ(ReadAnchorPoints(&option), (std::vector<CVec2>{{0.0f, 1.0f}, {233.0f, -20.0f}}));
    option.floatList = {5.0f};
    EXPECT_TRUE(ReadAnchorPoints(&option).empty());
    option.type = STAGE_OPTION_FLOAT;
    EXPECT_TRUE(ReadAnchorPoints(&option).empty());
    EXPECT_TRUE(ReadAnchorPoints(nullptr).empty());
}

TEST(VillageLayout, ScrollingKeepsThePositionWithinOneLap)
{
    constexpr float Width = 932.0f;
    const struct
    {
        float start;
        float step;
    } cases[] = {
        {0.0f, -10.0f},           {-5.0f, 5.0f},         {0.0f, 1.0f},
        {0.0f, -Width},           {-1.0f, Width + 1.0f}, {-100.0f, -3.5f * Width},
        {-100.0f, 7.25f * Width}, {0.0f, -1.0e9f},       {-931.0f, 1.0e9f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.step);
        float x = c.start;
        int32_t target = 1;
        WrapScroll(x, target, c.step, Width, 3);
        EXPECT_GT(x, -Width);
        EXPECT_LE(x, 0.0f);
        // The same place on the ring of buildings.
        const float moved = c.start + c.step;
        const double lapsOff = (static_cast<double>(moved) - x) / Width;
        EXPECT_NEAR(lapsOff, std::round(lapsOff), 1e-3);
        EXPECT_EQ(target, 1);
    }
}

TEST(VillageLayout, ATargetOnAWrappedCopyMovesToItsBuildingWhenTheVillageWraps)
{
    constexpr float Width = 932.0f;
    float x = -900.0f;
    int32_t target = 3; // building 0 one lap to the right
    WrapScroll(x, target, -50.0f, Width, 3);
    EXPECT_EQ(target, 0);
    EXPECT_FLOAT_EQ(x, -18.0f);
    target = -1; // the last building one lap to the left
    WrapScroll(x, target, 10.0f, Width, 3);
    EXPECT_EQ(target, -1) << "no wrap yet";
    WrapScroll(x, target, 10.0f, Width, 3);
    EXPECT_FLOAT_EQ(x, 2.0f - Width);
    EXPECT_EQ(target, 2);
}

TEST(VillageLayout, TheLaterBuildingWinsATieAndTheCopiesComeLast)
{
    const std::vector<float> xs{100.0f, 300.0f, 500.0f};
    constexpr float Width = 600.0f;
    const struct
    {
        float centre;
        int32_t index;
        float distance;
    } cases[] = {
        {310.0f, 1, 10.0f},
        {200.0f, 1, -100.0f}, // buildings 0 and 1 alike: the later
        {600.0f, 3, -100.0f}, // building 2 and building 0's copy at 700: the copy
        {0.0f, -1, 100.0f},   // building 0 and building 2's copy at -100: the copy
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.centre);
        const SNearestBuilding nearest = FindNearestBuilding(xs, Width, c.centre);
        EXPECT_EQ(nearest.index, c.index);
        EXPECT_FLOAT_EQ(nearest.distance, c.distance);
    }
    EXPECT_EQ(FindNearestBuilding({}, Width, 0.0f).index, -1);
    EXPECT_EQ(WrapBuildingIndex(-1, 3), 2);
    EXPECT_EQ(WrapBuildingIndex(3, 3), 0);
}

TEST(VillageLayout, TheVillageRisesToTheHigherOfTheBuildingsAroundTheCentre)
{
    const std::vector<float> xs{100.0f, 300.0f};
    const std::vector<float> ys{150.0f, 130.0f};
    // Half way between: the path at 140 is lifted to 130.
    EXPECT_FLOAT_EQ(*VillageDip(xs, ys, 400.0f, 200.0f), -10.0f);
    // On a building there is nothing to lift.
    EXPECT_FLOAT_EQ(*VillageDip(xs, ys, 400.0f, 300.0f), 0.0f);
    // Across the wrap: from building 1's copy at -100 to building 0.
    EXPECT_FLOAT_EQ(*VillageDip(xs, ys, 400.0f, 0.0f), -10.0f);
    // And from building 1 to building 0's copy at 500.
    EXPECT_FLOAT_EQ(*VillageDip(xs, ys, 400.0f, 450.0f), 130.0f - MathHelper::Lerp(130.0f, 150.0f, 0.75f));
    EXPECT_FALSE(VillageDip(xs, ys, 400.0f, 900.0f));
}

TEST(VillageLayout, TouchesAndFlicks)
{
    // Exactly 10 points is a drag.
    EXPECT_TRUE(HasTravelled({0.0f, 0.0f}, {10.0f, 0.0f}));
    EXPECT_TRUE(HasTravelled({5.0f, 5.0f}, {11.0f, 13.0f}));
    EXPECT_FALSE(HasTravelled({0.0f, 0.0f}, {9.99f, 0.0f}));
    const struct
    {
        float speed;
        int32_t target;
    } flicks[] = {{500.0f, 3}, {499.9f, 4}, {-500.0f, 5}, {-499.9f, 4}, {0.0f, 4}, {2000.0f, 3}};
    for (const auto& flick : flicks)
    {
        SCOPED_TRACE(flick.speed);
        EXPECT_EQ(FlickTarget(4, flick.speed), flick.target);
    }
}

TEST(VillageLayout, TheSnapGlidesTenTimesTheGapASecondAndStopsWithinAPoint)
{
    EXPECT_FLOAT_EQ(*SnapStep(60.0f, 1.0f / 60.0f), 10.0f);
    EXPECT_FLOAT_EQ(*SnapStep(-60.0f, 1.0f / 60.0f), -10.0f);
    // Never past the centre, however long the frame.
    EXPECT_FLOAT_EQ(*SnapStep(30.0f, 1.0f), 30.0f);
    EXPECT_FALSE(SnapStep(1.0f, 1.0f / 60.0f));
    EXPECT_FALSE(SnapStep(-0.5f, 1.0f / 60.0f));
}

TEST(VillageLayout, ParallaxWrapsOnceAroundTheCentre)
{
    SParallaxLayer layer{0.0f, 0.5f, 1000.0f};
    ApplyParallaxStep(layer, 999.0f);
    EXPECT_FLOAT_EQ(layer.offset, 499.5f);
    ApplyParallaxStep(layer, 1.0f);
    EXPECT_FLOAT_EQ(layer.offset, -500.0f) << "half a wrap comes round to the other side";
    ApplyParallaxStep(layer, -2.0f);
    EXPECT_FLOAT_EQ(layer.offset, 499.0f);
    // A layer without a wrap stays where its steps put it.
    SParallaxLayer still{0.0f, 1.0f, 0.0f};
    ApplyParallaxStep(still, 0.0f);
    EXPECT_FLOAT_EQ(still.offset, 0.0f);
}

TEST(VillageLayout, TheLongestRunOfRowsCoveredAcrossTheViewHidesWhatLiesBeneath)
{
    using Area = CollisionDetection::SRectBounds;
    const Area view{0.0f, 100.0f, 0.0f, 50.0f};
    const struct
    {
        const char* name;
        std::vector<Area> areas;
        std::optional<SRowRun> covered;
    } cases[] = {
        {"nothing", {}, std::nullopt},
        {"one area across the view", {{-10.0f, 110.0f, 10.0f, 20.0f}}, SRowRun{10.0f, 20.0f}},
        {"two overlapping side by side: their common rows",
         {{0.0f, 60.0f, 10.0f, 30.0f}, {50.0f, 100.0f, 15.0f, 40.0f}},
         SRowRun{15.0f, 30.0f}},
        {"edge to edge is no gap",
         {{0.0f, 50.0f, 10.0f, 20.0f}, {50.0f, 100.0f, 10.0f, 20.0f}},
         SRowRun{10.0f, 20.0f}},
        {"a gap between them", {{0.0f, 49.0f, 10.0f, 20.0f}, {50.0f, 100.0f, 10.0f, 20.0f}}, std::nullopt},
        {"short of the view's edge", {{1.0f, 100.0f, 10.0f, 20.0f}}, std::nullopt},
        {"stacked rows join",
         {{0.0f, 100.0f, 10.0f, 20.0f}, {0.0f, 100.0f, 20.0f, 25.0f}},
         SRowRun{10.0f, 25.0f}},
        {"the longer of two runs",
         {{0.0f, 100.0f, 0.0f, 5.0f}, {0.0f, 100.0f, 20.0f, 40.0f}},
         SRowRun{20.0f, 40.0f}},
        {"cut to the view", {{0.0f, 100.0f, -10.0f, 80.0f}}, SRowRun{0.0f, 50.0f}},
        {"an area turned inside out covers nothing", {{0.0f, 100.0f, 30.0f, 20.0f}}, std::nullopt},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        SOpaqueAreas opaque;
        for (const Area& area : test.areas)
            opaque.Add(area);
        const std::optional<SRowRun> covered = LongestCoveredRun(opaque, view);
        ASSERT_EQ(covered.has_value(), test.covered.has_value());
        if (covered)
        {
            EXPECT_FLOAT_EQ(covered->top, test.covered->top);
            EXPECT_FLOAT_EQ(covered->bottom, test.covered->bottom);
        }
    }

    // Areas past the capacity are left out: they can only cover less.
    SOpaqueAreas full;
    for (size_t i = 0; i < full.areas.size(); ++i)
        full.Add({-10.0f, -5.0f, 0.0f, 50.0f});
    full.Add({0.0f, 100.0f, 0.0f, 50.0f});
    EXPECT_EQ(full.count, full.areas.size());
    EXPECT_FALSE(LongestCoveredRun(full, view));
}
