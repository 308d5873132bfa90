/*
 * Checks how a polyline with a width at each point becomes triangles. Points are only collected
 * until Rebuild turns them into local vertices, six per segment and six per joint between
 * segments. Draw then sends those vertices out in screen space without changing the built ones.
 * Most tests compare the built vertices with corners worked out by hand, and the drawing tests
 * read the recorded batches.
 */
#include "Graphics/Objects/ThickLines.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Support/RenderRecording.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Adds nothing to the recording fixture; it only gives these tests their own suite name.
class ThickLinesTest : public RenderRecording
{
};

const CRGBA Rope(200, 150, 90, 255);
const CRGBA Knot(40, 30, 20, 255);

// The tolerance absorbs rounding in the computed corners; the last argument only labels a failure.
void ExpectAt(const STexturedVertex& v, float x, float y, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
}
} // namespace

TEST_F(ThickLinesTest, OneSegmentIsAQuadFromTheOuterCorners)
{
    // The width given to a point reaches out to each side, so 2 puts corners at y 2 and y -2 and
    // the strip is 4 thick.
    CThickLines line(CVec2(), Rope);
    line.AddPoint(CVec2(0, 0), 2.0f);
    line.AddPoint(CVec2(10, 0), 2.0f);
    line.Rebuild();

    const auto& v = line.GetVertices();
    ASSERT_EQ(v.size(), 6u);
    // A1, A2, B2, B2, B1, A1.
    const float expected[6][2] = {{0, 2}, {0, -2}, {10, -2}, {10, -2}, {10, 2}, {0, 2}};
    for (size_t k = 0; k < 6; ++k)
    {
        ExpectAt(v[k], expected[k][0], expected[k][1], "vertex");
        EXPECT_EQ(v[k].colour, Rope);
        EXPECT_EQ(v[k].u, 0.0f);
        EXPECT_EQ(v[k].v, 0.0f);
    }
    // The corners are stored as x, y pairs, so indices 1 and 3 are the two y values at the line's
    // end.
    const auto& ends = line.GetEndCorners();
    EXPECT_NEAR(ends[1], 2.0f, 1e-5f);
    EXPECT_NEAR(ends[3], -2.0f, 1e-5f);
}

TEST_F(ThickLinesTest, InnerPointsAddAJointBetweenTheSegments)
{
    CThickLines line(CVec2(), Rope);
    line.AddPoint(CVec2(0, 0), 3.0f);
    line.AddPoint(CVec2(10, 0), 3.0f);
    line.AddPoint(CVec2(10, 10), 3.0f);
    line.Rebuild();

    const auto& v = line.GetVertices();
    // Three points give two segments and one joint of six vertices each: 0 to 5, then the joint at
    // 6 to 11, then 12 to 17.
    ASSERT_EQ(v.size(), 18u);
    // The joint at (10, 0): the end edge of the first segment, then the start edge of the
    // second (heading 90 degrees), its left corner pulled along the unrotated line's +x.
    const float bend = 1.0f / 6.0f;
    const float joint[6][2] = {{10, 3}, {10, -3}, {13, 0}, {13, 0}, {7 + bend, 0}, {10, 3}};
    for (size_t k = 0; k < 6; ++k)
        ExpectAt(v[6 + k], joint[k][0], joint[k][1], "joint");

    // The second segment ends with its left corner pulled along its own heading (+y).
    ExpectAt(v[16], 7.0f, 10.0f + bend, "B1");
    // Indices 14 and 16 are the third and fifth vertices of the second segment, following the A1,
    // A2, B2, B2, B1, A1 order.
    ExpectAt(v[14], 13.0f, 10.0f, "B2");
}

TEST_F(ThickLinesTest, NothingIsBuiltOrDrawnBelowTwoPoints)
{
    CThickLines line(CVec2(5, 5), Rope);
    CThickLines child(CVec2(), Rope);
    child.AddPoint(CVec2(0, 0), 1.0f);
    child.AddPoint(CVec2(4, 0), 1.0f);
    child.Rebuild();
    line.AddChild(&child);

    // The child has two points and is built, so an empty batch list shows that the parent's single
    // point stops the whole subtree.
    line.AddPoint(CVec2(1, 1), 1.0f);
    line.Rebuild();
    EXPECT_TRUE(line.GetVertices().empty());
    line.Draw(true);
    EXPECT_TRUE(Batches().empty()); // not even the children
}

TEST_F(ThickLinesTest, DrawnVerticesAreTheBuiltOnesInScreenSpace)
{
    CThickLines line(CVec2(100, 50), Rope);
    line.AddPoint(CVec2(0, 0), 2.0f);
    line.AddPoint(CVec2(10, 0), 2.0f);
    line.Rebuild();
    line.AddPoint(CVec2(20, 20), 2.0f); // not drawn until the next rebuild
    line.SetAngle(90.0f);
    line.Draw(true);

    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0]->GetVertexCount(), 6u);
    const STexturedVertex* out = Vertices<STexturedVertex>(batches[0]);
    // Turned a quarter clockwise on screen about (100, 50): (x, y) goes to (100 - y, 50 + x).
    ExpectAt(out[0], 98.0f, 50.0f, "A1");
    // B1 is built at (10, 2), so it lands at (100 - 2, 50 + 10).
    ExpectAt(out[4], 98.0f, 60.0f, "B1");
    ExpectAt(line.GetVertices()[0], 0.0f, 2.0f, "built A1 stays local");
}

TEST_F(ThickLinesTest, ColourTintsUntilTheNextRebuild)
{
    CThickLines line(CVec2(), Rope);
    line.AddPoint(CVec2(0, 0), 2.0f);
    line.AddPoint(CVec2(10, 5), 2.0f);
    line.Rebuild();
    // SetColour overwrites the built vertices only. Rebuild makes them afresh with the colour
    // given to the constructor.
    line.SetColour(Knot);
    for (const STexturedVertex& v : line.GetVertices())
        EXPECT_EQ(v.colour, Knot);
    line.Rebuild();
    for (const STexturedVertex& v : line.GetVertices())
        EXPECT_EQ(v.colour, Rope);
    line.Clear();
    EXPECT_TRUE(line.GetVertices().empty());
    EXPECT_TRUE(line.GetPoints().empty());
}

TEST_F(ThickLinesTest, ZeroWidthPointsGiveFiniteCorners)
{
    CThickLines line(CVec2(), Rope);
    // With zero width the corners on both sides of a point coincide, so a division by width or
    // corner distance would show up here as a non-finite value. The quads are still emitted, 18
    // vertices in all.
    line.AddPoint(CVec2(0, 0), 0.0f);
    line.AddPoint(CVec2(10, 10), 0.0f);
    line.AddPoint(CVec2(20, -5), 0.0f);
    line.Rebuild();
    ASSERT_EQ(line.GetVertices().size(), 18u);
    for (const STexturedVertex& v : line.GetVertices())
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST_F(ThickLinesTest, FrameCoordinatesFollowTheVerticesFromTheSecondPair)
{
    SSpriteInfo frame = MakeSpriteInfo(64, 64, 16, 0, 16, 32, 1.0f, 1.0f, 0, 0, 0, 0);
    CThickLines line(CVec2(), Rope);
    line.SetFrame(&frame);
    line.AddPoint(CVec2(0, 0), 4.0f);
    line.AddPoint(CVec2(0, 40), 4.0f);
    line.AddPoint(CVec2(30, 40), 4.0f);
    line.Rebuild();
    const auto& v = line.GetVertices();
    ASSERT_EQ(v.size(), 18u);
    // The mapping repeats for each group of six, joints included: vertex 0 takes pair 1, vertex 4
    // takes pair 5, and vertex 5 wraps round to pair 0.
    for (size_t k = 0; k < v.size(); ++k)
    {
        EXPECT_EQ(v[k].u, frame.texCoords[(k + 1) % 6].x) << k;
        EXPECT_EQ(v[k].v, frame.texCoords[(k + 1) % 6].y) << k;
    }
}
