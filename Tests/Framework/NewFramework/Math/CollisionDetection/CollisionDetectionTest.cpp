/*
 * Checks the free geometry functions with small figures that can be worked out by hand. Touching
 * borders count as outside in the point and circle overlap tests. The line functions take a flag
 * that limits them to the segment between the two points, and each has a case for a line of zero
 * length.
 */
#include "Math/CollisionDetection/CollisionDetection.h"

#include <gtest/gtest.h>

using namespace CollisionDetection;

TEST(CollisionDetection, PointTestsAreStrict)
{
    EXPECT_TRUE(PointInRect(1.0f, 1.0f, 0.0f, 2.0f, 0.0f, 2.0f));
    EXPECT_FALSE(PointInRect(CVec2(0, 1), 0.0f, 2.0f, 0.0f, 2.0f));
    EXPECT_FALSE(PointInRect(CVec2(1, 2), SRectBounds{0, 2, 0, 2}));
    EXPECT_TRUE(PointInRect(CVec2(1, 1), CVec2(0, 0), CVec2(2, 2)));
    // The size is a half extent multiplied by the scale, so the right edge lies at 10 + 1 * 2 =
    // 12.
    EXPECT_TRUE(PointInRectCentered({11.9f, 5}, {10, 5}, {1, 1}, 2.0f));
    EXPECT_FALSE(PointInRectCentered({12.0f, 5}, {10, 5}, {1, 1}, 2.0f));
    EXPECT_TRUE(PointInCircle({0, 0}, 2.0f, {1, 1}));
    EXPECT_FALSE(PointInCircle({0, 0}, 2.0f, {2, 0}));
    EXPECT_TRUE(CirclesIntersect({0, 0}, 1.0f, {1.5f, 0}, 1.0f));
    EXPECT_FALSE(CirclesIntersect({0, 0}, 1.0f, {2, 0}, 1.0f));
}

TEST(CollisionDetection, LineCircleIntersection)
{
    std::vector<CVec2> points;
    EXPECT_TRUE(LineCircleIntersection({-2, 0}, {2, 0}, true, {0, 0}, 1.0f, points));
    // The order matters to this comparison: the crossing farther along the line comes first.
    EXPECT_EQ(points, (std::vector<CVec2>{{1, 0}, {-1, 0}}));

    points.clear();
    // The segment ends inside the circle, so only the crossing at x = -1 lies on it.
    EXPECT_TRUE(LineCircleIntersection({-2, 0}, {0.5f, 0}, true, {0, 0}, 1.0f, points));
    EXPECT_EQ(points, (std::vector<CVec2>{{-1, 0}}));

    points.clear();
    EXPECT_TRUE(LineCircleIntersection({-2, 0}, {-1.5f, 0}, false, {0, 0}, 1.0f, points)); // the whole line
    EXPECT_EQ(points.size(), 2u);

    points.clear();
    EXPECT_TRUE(LineCircleIntersection({-2, 1}, {2, 1}, true, {0, 0}, 1.0f, points)); // tangent
    // A tangent reports its touching point once, not as two equal points.
    EXPECT_EQ(points, (std::vector<CVec2>{{0, 1}}));

    points.clear();
    EXPECT_FALSE(LineCircleIntersection({-2, 3}, {2, 3}, false, {0, 0}, 1.0f, points));
    // Equal end points give no direction, so there is no result although the point lies inside the
    // circle.
    EXPECT_FALSE(LineCircleIntersection({0.5f, 0}, {0.5f, 0}, false, {0, 0}, 1.0f, points));
    EXPECT_TRUE(points.empty());
}

TEST(CollisionDetection, BoxAgainstCircle)
{
    const AABoundingBox2D box(0, 0, 10, 4);
    EXPECT_TRUE(AABBIntersectsCircle(box, BoundingCircle2D(5, 2, 1)));         // near the centre
    EXPECT_FALSE(AABBIntersectsCircle(box, BoundingCircle2D(30, 2, 1)));       // far away
    // The corner (10, 4) is about 1.8 away, more than the radius 1.5, even though the gap along x
    // is just 1.
    EXPECT_FALSE(AABBIntersectsCircle(box, BoundingCircle2D(11, 5.5f, 1.5f))); // beside the corner
    EXPECT_TRUE(AABBIntersectsCircle(box, BoundingCircle2D(9, 4.5f, 1)));      // crosses the top edge
    EXPECT_FALSE(AABBIntersectsCircle(box, BoundingCircle2D(5, 6, 1.5f)));     // just clear of it
    // A small circle wholly inside the far end of a long box meets no edge but still overlaps.
    EXPECT_TRUE(AABBIntersectsCircle(box, BoundingCircle2D(9, 2, 0.5f)));
}

TEST(CollisionDetection, ClosestPointOnLine)
{
    EXPECT_EQ(ClosestPointOnLine({0, 0}, {10, 0}, {4, 3}, true), CVec2(4, 0));
    EXPECT_EQ(ClosestPointOnLine({0, 0}, {10, 0}, {-4, 3}, true), CVec2(0, 0));
    EXPECT_EQ(ClosestPointOnLine({0, 0}, {10, 0}, {14, 3}, true), CVec2(10, 0));
    // Without the limit the result may lie beyond the end point at x = 10.
    EXPECT_EQ(ClosestPointOnLine({0, 0}, {10, 0}, {14, 3}, false), CVec2(14, 0));
    // With no direction to project on, the shared end point is the answer.
    EXPECT_EQ(ClosestPointOnLine({2, 2}, {2, 2}, {5, 5}, false), CVec2(2, 2));
}
