/*
 * Checks the box and circle shapes, mostly against hand-computed results. Rays go through the
 * common base class by way of CheckRays, which compares hit, distance and surface normal. The
 * remaining tests call the shapes directly for containment, overlap, scaling and outlines.
 */
#include "Math/CollisionDetection/BoundingGeometry.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// For a miss, distance and normal are placeholders and are not compared.
struct SRayCase
{
    const char* name;
    SRay2D ray;
    bool hit;
    float distance;
    CVec2 normal;
};

// A wrong hit result leaves this helper through ASSERT_EQ and skips the rest of its list, but the
// calling test carries on.
void CheckRays(const CBoundingGeometryBase& shape, float tolerance, std::initializer_list<SRayCase> cases)
{
    for (const SRayCase& c : cases)
    {
        // No case expects a negative distance, so a hit that forgets to set it fails the
        // comparison.
        float distance = -1.0f;
        CVec2 normal;
        ASSERT_EQ(shape.RayIntersect(c.ray, distance, normal), c.hit) << c.name;
        if (!c.hit)
            continue;
        EXPECT_NEAR(distance, c.distance, tolerance) << c.name;
        EXPECT_NEAR(normal.x, c.normal.x, tolerance) << c.name;
        EXPECT_NEAR(normal.y, c.normal.y, tolerance) << c.name;
    }
}
} // namespace

TEST(BoundingGeometry, BoxRaysReportEntryOrExitFace)
{
    // The arguments are the low corner and the size. A ray from outside reports the face it
    // enters, and one from inside the face it leaves; in both cases the normal points out of the
    // box.
    const AABoundingBox2D box(0.0f, 0.0f, 10.0f, 10.0f);
    CheckRays(box, 1e-3f,
              {
                  {"from the left", {{-5, 5}, {1, 0}}, true, 5.0f, {-1, 0}},
                  {"from the right", {{15, 5}, {-1, 0}}, true, 5.0f, {1, 0}},
                  {"from low y", {{5, -2}, {0, 1}}, true, 2.0f, {0, -1}},
                  {"from high y", {{5, 12}, {0, -1}}, true, 2.0f, {0, 1}},
                  {"inside, leaving right", {{5, 5}, {1, 0}}, true, 5.0f, {1, 0}},
                  {"inside, leaving low y", {{5, 5}, {0, -1}}, true, 5.0f, {0, -1}},
                  {"pointing away", {{-5, 5}, {-1, 0}}, false, 0, {}},
                  {"passing by", {{-5, 15}, {1, 0}}, false, 0, {}},
                  {"negative zero counts as negative", {{5, 5}, {-0.0f, 1}}, true, 5.0f, {0, 1}},
              });
}

TEST(BoundingGeometry, CircleRays)
{
    const BoundingCircle2D circle(0.0f, 0.0f, 1.0f);
    // The circle test takes its square root from the fast approximation (within 0.2 %).
    CheckRays(circle, 0.005f,
              {
                  {"head on", {{-3, 0}, {1, 0}}, true, 2.0f, {-1, 0}},
                  {"from inside", {{0, 0}, {0, 1}}, true, 1.0f, {0, 1}},
                  {"missing", {{-3, 2}, {1, 0}}, false, 0, {}},
                  {"behind", {{3, 0}, {1, 0}}, false, 0, {}},
              });
    float distance;
    CVec2 normal;
    // A circle without radius is not hit, even by a ray straight through its centre.
    EXPECT_FALSE(BoundingCircle2D(0, 0, 0).RayIntersect({{-3, 0}, {1, 0}}, distance, normal));
}

TEST(BoundingGeometry, ContainmentIsStrict)
{
    const AABoundingBox2D box(0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_TRUE(box.ContainsPoint({5, 5}));
    EXPECT_FALSE(box.ContainsPoint({0, 5}));
    EXPECT_FALSE(box.ContainsPoint({10, 10}));
    const BoundingCircle2D circle(1.0f, 1.0f, 2.0f);
    EXPECT_TRUE(circle.ContainsPoint({2, 2}));
    // (3, 1) lies exactly one radius, 2, from the centre (1, 1), and the border does not count as
    // inside.
    EXPECT_FALSE(circle.ContainsPoint({3, 1}));

    EXPECT_TRUE(box.Intersects(AABoundingBox2D(9, 9, 5, 5)));
    EXPECT_FALSE(box.Intersects(AABoundingBox2D(10, 0, 5, 5))); // touching
    EXPECT_EQ(box.GetType(), 0);
    EXPECT_EQ(circle.GetType(), 2);
}

TEST(BoundingGeometry, ScalingAndOutlines)
{
    const BoundingCircle2D circle(1.0f, 2.0f, 2.0f);
    std::unique_ptr<CBoundingGeometryBase> scaled = circle.GetScaled(CVec2(1.0f, 3.0f));
    const auto* scaledCircle = dynamic_cast<const BoundingCircle2D*>(scaled.get());
    ASSERT_NE(scaledCircle, nullptr);
    // The radius stays a single number under uneven scaling: the factors 1 and 3 average 2, and 2
    // * 2 = 4. The centre is scaled per axis, from (1, 2) to (1, 6).
    EXPECT_EQ(scaledCircle->radius, 4.0f);
    EXPECT_EQ(scaledCircle->GetCentre(), CVec2(1.0f, 6.0f));

    AABoundingBox2D box(1.0f, 2.0f, 3.0f, 4.0f);
    AABoundingBox2D out;
    EXPECT_EQ(box.GetScaled({2.0f, -1.0f}, out), &out);
    EXPECT_EQ(out.minX, 2.0f);
    EXPECT_EQ(out.maxX, 8.0f);
    EXPECT_EQ(out.minY, -2.0f);
    // The edges 2 and 6 are multiplied by -1 and not swapped, so after a negative factor minY is
    // greater than maxY.
    EXPECT_EQ(out.maxY, -6.0f);

    LogCapture log;
    // The output must be of the same shape type; a box offered to a circle gives null and a log
    // line.
    EXPECT_EQ(circle.GetScaled({1, 1}, out), nullptr);
    EXPECT_TRUE(log.Contains("You are passing the wrong geometry type."));

    // Outlines are appended: the existing point stays at index 0, and the returned 6 is the new
    // total of 1 + 5. The box adds its four corners and repeats the first to close the loop.
    std::vector<CVec2> points{{99, 99}};
    EXPECT_EQ(box.GetOutline(points), 6u);
    EXPECT_EQ(points[1], CVec2(1, 2));
    EXPECT_EQ(points[3], CVec2(4, 6));
    EXPECT_EQ(points[5], points[1]);

    points.clear();
    EXPECT_EQ(circle.GetOutline(points), 50u);
    EXPECT_NEAR(points.front().x, points.back().x, 1e-4f);
    EXPECT_NEAR(points.front().y, points.back().y, 1e-4f);
    // The circle's outline starts at angle 0, which is centre x 1 plus radius 2.
    EXPECT_NEAR(points[0].x, 3.0f, 1e-5f);
}
