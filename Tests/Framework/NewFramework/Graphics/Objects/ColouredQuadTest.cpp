/*
 * Checks a flat quad from its four local corner vertices to the six transformed vertices that are
 * drawn, along with its colours and hit test, and a button built on such a quad. Changes of size
 * or alignment reach the corners only through SetVerts or the next Draw, so the tests call one of
 * them before they look at the new layout.
 */
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/ColouredButton.h"

#include "BaseApplication/Input.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"

#include <gtest/gtest.h>

namespace
{
using ColouredQuadTest = RenderRecording;

// Returns corners 0 and 3, which are the smallest and the largest corner of the layout, relative
// to the quad's position.
std::pair<CVec2, CVec2> Corners(const CRenderableColouredObject& quad)
{
    const auto& v = quad.GetVertices();
    return {{v[0].x, v[0].y}, {v[3].x, v[3].y}};
}
} // namespace

TEST_F(ColouredQuadTest, LaysOutByAlignmentAndReportsItsEdges)
{
    CColouredQuad quad(10, 20, 100, 50);
    EXPECT_EQ(Corners(quad), std::make_pair(CVec2(-50, -25), CVec2(50, 25)));
    EXPECT_FLOAT_EQ(quad.GetMinX(), -40.0f);
    EXPECT_FLOAT_EQ(quad.GetMaxY(), 45.0f);

    quad.SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM);
    quad.SetVerts();
    EXPECT_EQ(Corners(quad), std::make_pair(CVec2(0, -50), CVec2(100, 0)));
    EXPECT_FLOAT_EQ(quad.GetMinX(), 10.0f);
    EXPECT_FLOAT_EQ(quad.GetMaxY(), 20.0f);

    // Only the vertical alignment is custom, so the 6 shifts y from -25..25 to -19..31 while the 5
    // is not used; x follows the right alignment.
    quad.SetCustomAlignmentOffset({5, 6});
    quad.SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CUSTOM);
    quad.SetVerts();
    EXPECT_EQ(Corners(quad), std::make_pair(CVec2(-100, -19), CVec2(0, 31)));

    // A negative scale still keeps min below max.
    quad.SetScale(-2.0f, 1.0f);
    // The local x range -100..0 times -2 is 0..200, and the position adds 10: the edges are 10 and
    // 210.
    EXPECT_FLOAT_EQ(quad.GetMinX(), 10.0f + 100.0f - 100.0f);
    EXPECT_FLOAT_EQ(quad.GetMaxX(), 10.0f + 100.0f + 100.0f);

    LogCapture log;
    // TOP is not a horizontal alignment: it is logged and the x layout stays as it was.
    quad.SetXAlignment(SPRITE_ALIGN_TOP);
    quad.SetVerts();
    EXPECT_TRUE(log.Contains("Unhandled case in horizontal sprite alignment."));
    EXPECT_EQ(Corners(quad).first.x, -100.0f);
}

TEST_F(ColouredQuadTest, SizeChangesWaitForTheNextDraw)
{
    CColouredQuad quad(0, 0, 100, 50);
    quad.SetW(80);
    EXPECT_TRUE(quad.IsDirty());
    EXPECT_EQ(quad.GetVertices()[1].x, 50.0f);
    quad.Draw(false);
    EXPECT_FALSE(quad.IsDirty());
    EXPECT_EQ(quad.GetVertices()[1].x, 40.0f);
}

TEST_F(ColouredQuadTest, CornerColours)
{
    CColouredQuad quad(0, 0, 10, 10);
    const CRGBA c(10, 20, 30, 40);
    quad.SetColour(c, CColouredQuad::AllCorners);
    EXPECT_EQ(quad.GetColour(4), c);
    quad.SetColour(0, 0, 0, 0, 0);
    quad.SetColour(255, 255, 255, 255, 1);
    quad.SetColour(2, 1.0f, 1.0f, 1.0f, 1.0f);
    quad.SetColour(CRGBA(255, 255, 255, 255), 3);
    // Index 4 reads the average of the corners: (0 + 255 + 255 + 255) / 4 = 191.25, cut to 191.
    EXPECT_EQ(quad.GetColour(4), CRGBA(191, 191, 191, 191));
    quad.SetAlpha(4, 0.5f);
    for (int32_t corner = 0; corner < 4; ++corner)
        EXPECT_EQ(quad.GetColour(corner).a, 127);
    quad.SetColourRGB(1, 2, 3, 1);
    EXPECT_EQ(quad.GetColour(1), CRGBA(1, 2, 3, 127));
    // The byte overload takes the alpha first and the corner second, the reverse of the float one;
    // the cast picks it.
    quad.SetAlpha(uint8_t(9), 0);
    EXPECT_EQ(quad.GetColour(0).a, 9);
}

TEST_F(ColouredQuadTest, DrawsSixTransformedVerticesWithCornerColours)
{
    CBasePositionableObject parent;
    parent.SetXY(100, 0);
    CColouredQuad quad(10, 20, 100, 50);
    quad.SetParent(&parent);
    quad.SetScale(2.0f, 1.0f);
    quad.SetColour(CRGBA(255, 0, 0, 255), 0);
    quad.SetColour(CRGBA(0, 0, 255, 255), 2);
    parent.Draw(true);

    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0]->GetVertexCount(), 6u);
    const SColouredVertex* v = Vertices(batches[0]);
    // Parent 100 plus position 10 plus the local corner -50 × 2 gives 10; the opposite corner ends
    // at 210.
    EXPECT_FLOAT_EQ(v[0].x, 100 + 10 - 100);
    EXPECT_FLOAT_EQ(v[0].y, 20 - 25);
    EXPECT_FLOAT_EQ(v[3].x, 100 + 10 + 100);
    EXPECT_EQ(v[0].colour, CRGBA(255, 0, 0, 255));
    // The two triangles share a diagonal, so the colours of corners 0 and 2 each appear on two of
    // the six vertices.
    EXPECT_EQ(v[5].colour, CRGBA(255, 0, 0, 255));
    EXPECT_EQ(v[2].colour, CRGBA(0, 0, 255, 255));
    EXPECT_EQ(v[3].colour, CRGBA(0, 0, 255, 255));
    EXPECT_EQ(v[1].colour, CRGBA(255, 255, 255, 255));

    quad.SetVisible(false);
    Reset();
    parent.Draw(true);
    EXPECT_TRUE(Batches().empty());
}

TEST_F(ColouredQuadTest, HitTestIgnoresScaleAndExcludesTheBorder)
{
    CColouredQuad quad(10, 20, 100, 50);
    quad.SetScale(3.0f, 3.0f);
    // At scale 1 the quad spans x -40..60 and y -5..45. With the scale of 3 applied, (100, 20)
    // would be a hit too.
    EXPECT_TRUE(quad.HitTest({59, 44}, 1.0f));
    EXPECT_FALSE(quad.HitTest({60, 20}, 1.0f));
    EXPECT_FALSE(quad.HitTest({10, -5}, 1.0f));
    EXPECT_FALSE(quad.HitTest({100, 20}, 1.0f));
}

TEST_F(ColouredQuadTest, ButtonShrinksWhilePressed)
{
    CInput input;
    CColouredButton button(&input, "flat", true, 100, 100, 40, 20);
    button.SetScale(2.0f, 2.0f);
    button.TouchBegan(0, {100, 100});
    button.ProcessInput();
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.8f);
    // Applying the look again must not shrink the button further, to 1.8 × 0.9 = 1.62.
    button.ApplyPressedLook();
    EXPECT_FLOAT_EQ(button.GetScale().x, 1.8f);
    // Still inside at the unpressed edge (60 scaled units away), outside beyond it.
    button.TouchMoved(0, {139, 100});
    // At scale 2 the unpressed button covers x 60..140 and the pressed picture 64..136, so 139 is
    // inside only by the unpressed size.
    button.ProcessInput();
    EXPECT_TRUE(button.IsPressedLookApplied());
    button.TouchEnded(0, {139, 100});
    button.ProcessInput();
    EXPECT_EQ(button.GetScale(), CVec2(2.0f, 2.0f));

    // A custom hit area survives size changes.
    button.SetCustomHitArea(std::make_unique<AABoundingBox2D>(-1.0f, -1.0f, 2.0f, 2.0f));
    button.SetWH(400, 400);
    button.Draw(false);
    // 10 units right of the centre is well inside the resized quad but outside the small custom
    // area.
    button.TouchBegan(0, {110, 100});
    button.ProcessInput();
    EXPECT_FALSE(button.IsPressedLookApplied());

    LogCapture log;
    AnalyticsRecorder analytics;
    button.SetInvisibleAndDisabled();
    EXPECT_TRUE(log.Contains("Calling empty base method: CBaseButton::SetInvisibleAndDisabled()."));
    EXPECT_TRUE(button.IsVisible());
}
