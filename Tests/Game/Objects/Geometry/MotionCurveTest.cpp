/*
 * Tests a cubic curve that is read through stored samples, and two overlap tests for circles. The
 * curve has 300 samples, number i taken at parameter i / 300, so the last one lies just short of
 * the end point. Most expected values below follow from that, and from a length that compares
 * distances from the origin instead of measuring along the curve.
 */
#include "Game/Objects/Geometry/MotionCurve.h"
#include "Game/Objects/Geometry/CircleTests.h"

#include <gtest/gtest.h>

namespace
{
// Evenly spaced control points make x = 300 * t, so sample i lies at x = i.
CMotionCurve StraightTestCurve()
{
    return {{0.0f, 0.0f}, {100.0f, 0.0f}, {200.0f, 0.0f}, {300.0f, 0.0f}};
}

// A quarter circle of radius 100 about the origin, as a Bezier curve.
CMotionCurve QuarterCircleCurve()
{
    // The usual control distance for a quarter circle, 4/3 * (sqrt(2) - 1), times the radius 100.
    constexpr float k = 55.228475f;
    return {{100.0f, 0.0f}, {100.0f, k}, {k, 100.0f}, {0.0f, 100.0f}};
}
} // namespace

TEST(MotionCurveTest, LengthIsTheChangeOfDistanceFromTheOrigin)
{
    CMotionCurve straight = StraightTestCurve();
    EXPECT_NEAR(straight.GetLength(), 299.0f, 1e-3f);
    // The fraction 0.5 falls on 149.5 and is cut to sample 149, at x = 149.
    EXPECT_NEAR(straight.GetLengthBetween(0.5f, 1.0f), 299.0f - 149.0f, 1e-3f);
    // Running round the origin changes the distance from it hardly at all.
    CMotionCurve arc = QuarterCircleCurve();
    EXPECT_LT(arc.GetLength(), 1.0f);
    CMotionCurve point;
    EXPECT_TRUE(point.IsFinishedLength());
}

TEST(MotionCurveTest, PointsAreLookedUpByParameterAndClamped)
{
    CMotionCurve curve({7.0f, -3.0f}, {50.0f, 80.0f}, {150.0f, -40.0f}, {300.0f, 10.0f});
    EXPECT_EQ(curve.GetPoint(0.0f), CVec2(7.0f, -3.0f));
    const CVec2 last = curve.Evaluate(299.0f / 300.0f);
    EXPECT_EQ(curve.GetPoint(1.0f), last);
    // The end point itself is not among the samples.
    EXPECT_NE(curve.GetPoint(1.0f), CVec2(300.0f, 10.0f));
    // Sample 149 of 0..299, truncated.
    EXPECT_EQ(curve.GetPoint(0.5f), curve.Evaluate(149.0f / 300.0f));
    const struct
    {
        float fraction;
        float same;
    } clamped[] = {{-0.5f, 0.0f}, {-100.0f, 0.0f}, {1.5f, 1.0f}, {42.0f, 1.0f}};
    for (const auto& row : clamped)
    {
        SCOPED_TRACE(row.fraction);
        EXPECT_EQ(curve.GetPoint(row.fraction), curve.GetPoint(row.same));
    }
}

TEST(MotionCurveTest, RotateAndScaleTurnThePointsAboutTheOrigin)
{
    CMotionCurve curve = StraightTestCurve();
    curve.Rotate(MathHelper::Pi / 2.0f);
    curve.Scale(2.0f);
    EXPECT_NEAR(curve.GetEnd().x, 0.0f, 1e-3f);
    // The quarter turn takes (300, 0) to (0, 300) and the scale doubles it. The last sample, 299,
    // becomes 598.
    EXPECT_NEAR(curve.GetEnd().y, 600.0f, 1e-3f);
    EXPECT_NEAR(curve.GetPoint(1.0f).y, 598.0f, 1e-2f);
    // A curve already sampled keeps its samples.
    curve.Scale(0.5f);
    EXPECT_NEAR(curve.GetPoint(1.0f).y, 598.0f, 1e-2f);
}

TEST(CircleTestsTest, CirclesOverlapWhenTouching)
{
    const struct
    {
        CVec2 b;
        // The radii add up to 8: a distance of exactly 8 still overlaps.
        bool overlap;
    } rows[] = {{{8.0f, 0.0f}, true}, {{8.001f, 0.0f}, false}, {{0.0f, 0.0f}, true}, {{3.0f, 4.0f}, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.b.x);
        EXPECT_EQ(CirclesOverlap({0.0f, 0.0f}, 5.0f, row.b, 3.0f), row.overlap);
    }
}

TEST(CircleTestsTest, SegmentMeetsCircleOnlyWhereItCrossesTheBoundary)
{
    const CVec2 centre{100.0f, 100.0f};
    const struct
    {
        const char* name;
        CVec2 start;
        // The full displacement, not a unit vector: a start at x 50 with 30 ends at 80, short of
        // the circle's edge at 90.
        CVec2 direction;
        bool meets;
    } rows[] = {
        {"wholly inside", {95.0f, 100.0f}, {10.0f, 0.0f}, false},
        {"inside to outside", {100.0f, 100.0f}, {30.0f, 0.0f}, true},
        {"outside to inside", {70.0f, 100.0f}, {25.0f, 0.0f}, true},
        {"through and out", {50.0f, 100.0f}, {100.0f, 0.0f}, true},
        {"stops short", {50.0f, 100.0f}, {30.0f, 0.0f}, false},
        {"already past", {130.0f, 100.0f}, {30.0f, 0.0f}, false},
        {"passes beside", {50.0f, 120.0f}, {100.0f, 0.0f}, false},
        {"grazes", {50.0f, 110.0f}, {100.0f, 0.0f}, true},
        {"no length", {110.0f, 100.0f}, {0.0f, 0.0f}, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SegmentMeetsCircle(row.start, row.direction, centre, 10.0f), row.meets);
    }
}
