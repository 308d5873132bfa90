/*
 * Checks what the debug shapes and the scissor object put on the render queue. Each test builds
 * its objects on the stack, calls Draw(true) and reads the recorded batches, vertices or scissor
 * rectangles back through the fixture. The expected numbers follow from the position, size and
 * angle given to the constructors.
 */
#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Objects/DebugLines.h"
#include "Graphics/Objects/DebugOutlineCircle.h"
#include "Graphics/Objects/ScissorObject.h"
#include "Support/Colours.h"
#include "Support/RenderRecording.h"

#include <gtest/gtest.h>
#include <vector>

using DebugDrawTest = RenderRecording;

TEST_F(DebugDrawTest, QuarterCircleRimRunsFromTheXAxisToTheYAxisInScreenSpace)
{
    CDebugCircle circle(CVec2(100, 50), 10.0f, Red, 90.0f);
    circle.Draw(true);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    // The fan holds the centre in v[0] and 71 rim points, so v[1] lies at 0 degrees and v[71] at
    // 90, with steps of 90 / 70 degrees.
    ASSERT_EQ(batches[0]->GetVertexCount(), 72u); // 70 triangles
    EXPECT_EQ(batches[0]->GetPrimitive(), PRIMITIVE_TRIANGLE_FAN);
    const SColouredVertex* v = Vertices(batches[0]);
    EXPECT_FLOAT_EQ(v[0].x, 100.0f);
    EXPECT_FLOAT_EQ(v[0].y, 50.0f);
    EXPECT_NEAR(v[1].x, 110.0f, 1e-4);
    EXPECT_NEAR(v[1].y, 50.0f, 1e-4);
    EXPECT_NEAR(v[71].x, 100.0f, 1e-4);
    EXPECT_NEAR(v[71].y, 60.0f, 1e-4);
    EXPECT_EQ(v[71].colour, Red);

    // The public form starts one step round; the next draw rebuilds only while dirty.
    circle.GenerateVertices();
    // These vertices are local, without the 100 of the position: 10 × cos(1.29°) is about 9.997.
    EXPECT_NEAR(circle.GetVertices()[1].x, 10.0f * std::cos(90.0f / 70.0f * 3.14159265f / 180.0f), 1e-4);
}

TEST_F(DebugDrawTest, LineObjectsShareABatchSoAnOddPointPairsWithTheNext)
{
    CDebugLines first(CVec2(0, 0), Red), second(CVec2(10, 0), Red);
    first.AddPoint(CVec2(0, 0));
    first.AddPoint(CVec2(5, 0));
    first.AddPoint(CVec2(5, 5));
    second.AddPoint(CVec2(0, 1), CRGBA(0, 255, 0, 255));
    first.Draw(true);
    second.Draw(true);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    // Three points and one point make two lines, (0, 0)-(5, 0) and (5, 5)-(10, 1); the second one
    // joins the two objects.
    ASSERT_EQ(batches[0]->GetVertexCount(), 4u);
    EXPECT_EQ(batches[0]->GetPrimitive(), PRIMITIVE_LINES);
    EXPECT_FLOAT_EQ(Vertices(batches[0])[3].x, 10.0f); // second's point, moved by its position
    EXPECT_FLOAT_EQ(Vertices(batches[0])[3].y, 1.0f);
}

TEST_F(DebugDrawTest, ClearedLinesDrawNothingNotEvenTheirChildren)
{
    CDebugLines lines(CVec2(0, 0), Red);
    CDebugOutlineCircle child(CVec2(0, 0), 5.0f, Red);
    lines.AddChild(&child);
    lines.AddPoint(CVec2(1, 1));
    lines.AddPoint(CVec2(2, 2));
    lines.Clear();
    lines.Draw(true);
    EXPECT_TRUE(Batches().empty());
}

TEST_F(DebugDrawTest, OutlineCircleIsAClosedStripDrawnEvenWhenHidden)
{
    CDebugOutlineCircle outline(CVec2(0, 0), 8.0f, Red);
    outline.SetVisible(false);
    outline.Draw(true);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    // 20 points make 19 segments; the last point repeats the first, which closes the strip.
    ASSERT_EQ(batches[0]->GetVertexCount(), 20u);
    EXPECT_EQ(batches[0]->GetPrimitive(), PRIMITIVE_LINE_STRIP);
    EXPECT_NEAR(Vertices(batches[0])[19].x, Vertices(batches[0])[0].x, 1e-4);
    EXPECT_NEAR(Vertices(batches[0])[19].y, Vertices(batches[0])[0].y, 1e-4);
}

TEST_F(DebugDrawTest, ScissorObjectsClipTheirChildrenBetweenAPushAndAPop)
{
    CBasePositionableObject parent;
    parent.SetXY(200, 100);
    CScissorObject relative(CVec2(0, 0), CVec2(30, 40));
    // A relative rectangle moves with the parent: local (0, 0) is pushed as (200, 100), while the
    // size stays 30 × 40.
    relative.m_relative = true;
    parent.AddChild(&relative);
    CDebugCircle inside(CVec2(5, 5), 2.0f, Red, 360.0f);
    relative.AddChild(&inside);
    parent.Draw(true);

    const CRenderCommandList& queue = Recorded();
    ASSERT_EQ(queue.size(), 4u); // push, shader, the circle, pop
    EXPECT_EQ(queue.front().type, RC_PUSH_SCISSOR);
    EXPECT_EQ(queue.back().type, RC_POP_SCISSOR);
    const auto pushed = Scissors();
    EXPECT_FLOAT_EQ(pushed[0].x, 200.0f);
    EXPECT_FLOAT_EQ(pushed[0].y, 100.0f);
    EXPECT_FLOAT_EQ(pushed[0].w, 30.0f);
    EXPECT_FLOAT_EQ(pushed[0].h, 40.0f);

    // Drops the commands of the first draw, so the counts below cover the second one alone.
    // Disabling removes the clip but not the child, hence one batch.
    Reset();
    relative.m_enabled = false;
    parent.Draw(true);
    EXPECT_TRUE(Scissors().empty());
    EXPECT_EQ(Batches().size(), 1u);
}
