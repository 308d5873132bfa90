/*
 * Checks where a sprite puts its vertices, how it colours them, and what reaches the render
 * batches when it is drawn. Some tests read the sprite's own vertices through GetVertices(), which
 * are local and need UpdateVerts() after a change of alignment or size. Others draw and read the
 * transformed copies through Drawn(). Most of the numbers follow from one frame of 100 by 50,
 * which centred on its place spans -50 to 50 and -25 to 25. Batches pile up until Reset(), so
 * tests that draw more than once reset in between. Screen settings and legacy switches are shared
 * state, and the fixture restores them.
 */
#include "Graphics/Objects/Sprite.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Support/Colours.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace
{
const CRGBA White(255, 255, 255, 255);

class SpriteTest : public RenderRecording
{
protected:
    // The screen information is copied in the initialiser, before a test can change its scale or
    // size.
    SpriteTest() : savedScreen(*CScreenInfo::GetInstance())
    {
        // A 100 × 50 frame of a 128 × 64 texture, unscaled.
        frame = MakeSpriteInfo(128, 64, 0, 0, 100, 50, 1, 1, 0, 0, 0, 0);
        // Has as many vertices as the first frame but a different size, so a sprite can swap
        // between the two and keep its colours.
        other = MakeSpriteInfo(128, 64, 0, 0, 20, 10, 1, 1, 0, 0, 0, 0);
    }
    // Both are shared beyond this fixture, so a changed content scale or a switch left on would
    // reach the tests that run next.
    ~SpriteTest() override
    {
        *CScreenInfo::GetInstance() = savedScreen;
        LegacyFeatures::ResetAll();
    }

    // The vertices the drawing appended to the batches this frame.
    static std::vector<STexturedVertex> Drawn()
    {
        // The vertices are copied in batch order, so the result stays usable after Reset(). With
        // two batches, those of the first come first.
        std::vector<STexturedVertex> vertices;
        for (const IRenderBatch* batch : Batches())
            vertices.insert(vertices.end(), Vertices<STexturedVertex>(batch),
                            Vertices<STexturedVertex>(batch) + batch->GetVertexCount());
        return vertices;
    }

    // Taken over the x and y of all vertices separately, so the result is a corner of the bounding
    // box and need not be a vertex. An empty list gives back the starting value of 1e9.
    template <typename Vertices> static CVec2 Min(const Vertices& v)
    {
        CVec2 m(1e9f, 1e9f);
        for (const STexturedVertex& p : v)
            m = CVec2(std::min(m.x, p.x), std::min(m.y, p.y));
        return m;
    }
    template <typename Vertices> static CVec2 Max(const Vertices& v)
    {
        CVec2 m(-1e9f, -1e9f);
        for (const STexturedVertex& p : v)
            m = CVec2(std::max(m.x, p.x), std::max(m.y, p.y));
        return m;
    }

    CScreenInfo savedScreen;
    SSpriteInfo frame;
    SSpriteInfo other;
    LogCapture log;
};
} // namespace

TEST_F(SpriteTest, AlignmentPlacesTheGeometry)
{
    // A new sprite is centred and has its vertices ready without a call to UpdateVerts().
    CSprite sprite(&frame, false, 0, 0);
    EXPECT_EQ(sprite.GetW(), 100.0f);
    EXPECT_EQ(Min(sprite.GetVertices()), CVec2(-50, -25)) << "centred";

    // The alignment names the side of the sprite that lies on its origin: left and top give 0 to
    // 100 and 0 to 50, right and bottom give -100 to 0 and -50 to 0.
    sprite.SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    sprite.UpdateVerts();
    EXPECT_EQ(Min(sprite.GetVertices()), CVec2(0, 0));
    EXPECT_EQ(Max(sprite.GetVertices()), CVec2(100, 50));

    sprite.SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM);
    // Setting the alignment only marks the vertices as dirty. They keep their old places until
    // UpdateVerts() runs.
    EXPECT_TRUE(sprite.AreVertsDirty());
    sprite.UpdateVerts();
    EXPECT_EQ(Min(sprite.GetVertices()), CVec2(-100, -50));
    EXPECT_EQ(Max(sprite.GetVertices()), CVec2(0, 0));
    EXPECT_FLOAT_EQ(sprite.GetMinX(), -100.0f);
    EXPECT_FLOAT_EQ(sprite.GetMaxY(), 0.0f);

    // A custom offset is added to the centred position: -50 + 7 is -43 and -25 + 9 is -16.
    sprite.SetCustomAlignmentOffset(CVec2(7, 9));
    sprite.SetAlignment(SPRITE_ALIGN_CUSTOM, SPRITE_ALIGN_CUSTOM);
    sprite.UpdateVerts();
    EXPECT_EQ(Min(sprite.GetVertices()), CVec2(-43, -16));

    // A vertical value on the horizontal axis is logged and keeps the offset it had.
    sprite.SetXAlignment(SPRITE_ALIGN_TOP);
    sprite.UpdateVerts();
    EXPECT_TRUE(log.Contains("Unhandled case in horizontal sprite alignment."));
    EXPECT_FLOAT_EQ(sprite.GetAppliedAlignmentOffset().x, 7.0f);
}

TEST_F(SpriteTest, SnapToPixelMovesOddSizesOntoThePixelGrid)
{
    // What counts is the width in pixels, width times content scale. An odd number of pixels is
    // moved by half a pixel, given in the sprite's units: 33 at scale 1 moves by 0.5, and 32.5 at
    // scale 2 is 65 pixels and moves by 0.25. At scale 2 a width of 33 is 66 pixels, which is
    // even, and stays.
    const struct
    {
        float contentScale, width, offset;
    } cases[] = {{1.0f, 33.0f, 0.5f}, {1.0f, 32.0f, 0.0f}, {2.0f, 33.0f, 0.0f}, {2.0f, 32.5f, 0.25f}};
    for (const auto& c : cases)
    {
        // Set before the sprite updates its vertices, since the offset is worked out from it.
        CScreenInfo::GetInstance()->contentScale = c.contentScale;
        CSprite sprite(&frame, false, 0, 0);
        sprite.SetSnapToPixel(true);
        sprite.SetWH(c.width, 10.0f);
        sprite.UpdateVerts();
        EXPECT_FLOAT_EQ(sprite.GetAppliedAlignmentOffset().x, c.offset) << c.contentScale << " " << c.width;
    }
}

TEST_F(SpriteTest, CornerColoursAndAlpha)
{
    CSprite sprite(&frame, false, 0, 0);
    // The six vertices form two triangles over four corners. Corner 1 is vertex 1, corner 2 is
    // vertex 4, corner 3 is vertices 2 and 3, and corner 0 is vertices 0 and 5. A corner with two
    // vertices must have both coloured, or the quad would show a seam along its diagonal.
    sprite.SetColour(Red, 2);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sprite.GetVertices()[i].colour, i == 4 ? Red : White) << i;
    EXPECT_EQ(sprite.GetColour(2), Red);

    // The casts choose the overload that takes bytes; plain zeros would fit the float one equally
    // well and be ambiguous.
    sprite.SetColour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0), 0);
    sprite.SetColour(White, 2);
    EXPECT_EQ(sprite.GetVertices()[5].colour, CRGBA(0, 0, 0, 0)) << "corner 0 is vertices 0 and 5";
    // Index 4 reads the average of the four corners. One is all zero and three are 255, so 765 / 4
    // gives 191 after truncation. The alpha is averaged as a fraction, 3 / 4, and not taken from
    // the truncated byte, as 191 / 255 would be about 0.749.
    EXPECT_EQ(sprite.GetColour(4), CRGBA(191, 191, 191, 191));
    EXPECT_FLOAT_EQ(sprite.GetAlpha(4), 0.75f);

    // Float components are scaled by 255 and truncated, so 0.5 becomes 127.
    sprite.SetColour(1.0f, 0.5f, 0.0f, 1.0f, 3);
    EXPECT_EQ(sprite.GetVertices()[2].colour, CRGBA(255, 127, 0, 255));
    EXPECT_EQ(sprite.GetVertices()[3].colour, CRGBA(255, 127, 0, 255));
    EXPECT_EQ(sprite.GetVertices()[1].colour, White);

    sprite.SetAlpha(0.5f, AllCorners);
    for (const STexturedVertex& v : sprite.GetVertices())
        EXPECT_EQ(v.colour.a, 127);
    // Changes the three colour components and leaves the alpha of 127 set just before.
    sprite.SetColourRGB(uint8_t(1), uint8_t(2), uint8_t(3), 1);
    EXPECT_EQ(sprite.GetColour(1), CRGBA(1, 2, 3, 127));
    sprite.SetColour(Red, 5);
    EXPECT_EQ(sprite.GetColour(1), CRGBA(1, 2, 3, 127)) << "corner 5 changes nothing";

    // Another frame of the same vertex count keeps the colours; the sprite takes its size.
    sprite.SetSpriteInfo(&other, false);
    EXPECT_EQ(sprite.GetColour(1), CRGBA(1, 2, 3, 127));
    EXPECT_EQ(sprite.GetW(), 20.0f);
    // Both lists shrink together so that each vertex still has its texture coordinate. With three
    // vertices the old six colours cannot be carried over.
    SSpriteInfo triangle = other;
    triangle.vertices.resize(3);
    triangle.texCoords.resize(3);
    sprite.SetSpriteInfo(&triangle, false);
    ASSERT_EQ(sprite.GetVertices().size(), 3u);
    EXPECT_EQ(sprite.GetVertices()[1].colour, White) << "another count starts white";
}

TEST_F(SpriteTest, DrawingTransformsAndTintsCopiesOnly)
{
    CSprite sprite(&frame, false, 10, 20);
    // The multiplier is applied as the vertices are copied into the batch: 255 times 0.5 gives an
    // alpha of 127 there, and 255 stays in the sprite.
    sprite.SetColourMultiply(1.0f, 1.0f, 1.0f, 0.5f);
    sprite.Draw(true);
    const std::vector<STexturedVertex> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    // Vertex 0 is the top left corner: -50 + 10 is -40 and -25 + 20 is -5.
    EXPECT_EQ(drawn[0].x, -40.0f);
    EXPECT_EQ(drawn[0].y, -5.0f);
    EXPECT_EQ(drawn[0].colour, CRGBA(255, 255, 255, 127));
    // Vertex 2 is on the right edge. The frame covers 100 of the texture's 128 texels, so u ends
    // there and not at 1.
    EXPECT_FLOAT_EQ(drawn[2].u, 100.0f / 128.0f);
    EXPECT_EQ(sprite.GetVertices()[0].colour.a, 255) << "the sprite's own vertices are untouched";
    EXPECT_EQ(sprite.GetVertices()[0].x, -50.0f);

    // The two multipliers are combined component by component: red is 1 times 0.5, and alpha is
    // 0.5 times 1.
    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    sprite.SetSecondaryColourMultiply(half);
    EXPECT_FLOAT_EQ(sprite.GetCombinedColourMultiply()[0], 0.5f);
    EXPECT_FLOAT_EQ(sprite.GetCombinedColourMultiply()[3], 0.5f);
}

// The frame's opaque area lands where its quad does, while nothing makes it draw less than opaque.
TEST_F(SpriteTest, TheOpaqueAreaIsPlacedAsTheQuadAndOnlyWhileItDrawsOpaque)
{
    // Rows 10 to 40 of the 100 × 50 frame: one texel in, x from -49 to 49 and y from -14 to 14.
    SetOpaqueRows(frame, 1.0f, 1.0f, 10, 40);
    using Area = CollisionDetection::SRectBounds;
    // At (100, 50) the area is 51 to 149 by 36 to 64. Scaling by 2 and 0.5 makes the half sizes 98
    // and 7, hence 2 to 198 and 43 to 57. Mirroring swaps the sides, but the minimum must still be
    // the smaller one. The cases with no area are those where the rectangle would be turned, not
    // fully opaque, drawn by another shader, or not drawn.
    const struct
    {
        const char* name;
        std::function<void(CSprite&)> change;
        std::optional<Area> area;
    } cases[] = {
        {"as it stands", [](CSprite&) {}, Area{51.0f, 149.0f, 36.0f, 64.0f}},
        {"stretched", [](CSprite& s) { s.SetScale(2.0f, 0.5f); }, Area{2.0f, 198.0f, 43.0f, 57.0f}},
        {"mirrored", [](CSprite& s) { s.SetScale(-1.0f, 1.0f); }, Area{51.0f, 149.0f, 36.0f, 64.0f}},
        {"moved since it last drew", [](CSprite& s) { s.SetX(0.0f); }, Area{-49.0f, 49.0f, 36.0f, 64.0f}},
        {"turned", [](CSprite& s) { s.SetAngle(90.0f); }, std::nullopt},
        {"a corner not opaque", [](CSprite& s) { s.SetAlpha(static_cast<uint8_t>(254), 2); }, std::nullopt},
        {"fading", [](CSprite& s) { s.SetColourMultiply(1.0f, 1.0f, 1.0f, 0.99f); }, std::nullopt},
        {"tinted but opaque", [](CSprite& s) { s.SetColourMultiply(0.5f, 1.0f, 1.0f, 1.0f); },
         Area{51.0f, 149.0f, 36.0f, 64.0f}},
        {"another shader", [](CSprite& s) { s.SetShader(CSprite::DefaultShaderId() + 1); }, std::nullopt},
        {"hidden", [](CSprite& s) { s.SetVisible(false); }, std::nullopt},
        {"a frame without opaque rows", [&](CSprite& s) { s.SetSpriteInfo(&other, false); }, std::nullopt},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        CSprite sprite(&frame, false, 100.0f, 50.0f);
        // Drawing first brings the sprite's transform up to date, so a change made afterwards also
        // shows whether the area is worked out from the present state and not from the last draw.
        sprite.Draw(true);
        test.change(sprite);
        const std::optional<Area> area = sprite.OpaqueScreenArea();
        // Must stop the test on a mismatch, because the lines below read both values.
        ASSERT_EQ(area.has_value(), test.area.has_value());
        if (!area)
            continue;
        EXPECT_FLOAT_EQ(area->minX, test.area->minX);
        EXPECT_FLOAT_EQ(area->maxX, test.area->maxX);
        EXPECT_FLOAT_EQ(area->minY, test.area->minY);
        EXPECT_FLOAT_EQ(area->maxY, test.area->maxY);
    }

    // A baked sprite goes where its parent now stands, before the parent draws again.
    CBasePositionableObject root;
    CSprite baked(&frame, true, 100.0f, 50.0f);
    baked.SetParent(&root);
    root.Draw(true);
    // The root moves by -100 and is not drawn again, so the baked sprite's centre goes from 100 to
    // 0 and its area to -49 to 49.
    root.SetX(-100.0f);
    const std::optional<Area> area = baked.OpaqueScreenArea();
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(area->minX, -49.0f);
    EXPECT_FLOAT_EQ(area->maxX, 49.0f);
}

TEST_F(SpriteTest, BakedSpritesKeepTheirPlaceAndHiddenAncestorsHideDrawing)
{
    CBasePositionableObject root;
    root.SetXY(100, 0);
    // The second argument bakes the place given here into the vertices. The parent's transform is
    // still applied when it draws.
    CSprite baked(&frame, true, 10, 20);
    baked.SetParent(&root);
    baked.SetXY(500, 500); // no effect once baked
    root.Draw(true);
    std::vector<STexturedVertex> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 6u);
    // Parent 100, baked place 10 and half the width give 60. The 500 set after baking plays no
    // part.
    EXPECT_EQ(drawn[0].x, 100.0f + 10.0f - 50.0f);
    EXPECT_EQ(drawn[0].y, 20.0f - 25.0f);
    Reset();

    // A hidden parent's sprite still draws through its own Draw unless the switch says otherwise.
    root.SetVisible(false);
    // Called on the sprite directly, so the drawing does not pass through the hidden root.
    baked.Draw(true);
    EXPECT_EQ(Drawn().size(), 6u);
    Reset();
    LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true);
    baked.Draw(true);
    EXPECT_TRUE(Drawn().empty());
}

// A baked sprite's vertices hold its own transform, but its children still hang from its place
// in the world.
TEST_F(SpriteTest, ChildrenOfABakedSpriteFollowItsAncestors)
{
    // The child must get the baked sprite's place of (10, 20) as well as the root's. If baking
    // made the parent pass on no offset of its own, the child would land at the root.
    CBasePositionableObject root;
    root.SetXY(100, 0);
    CSprite baked(&frame, false, 10, 20);
    baked.SetParent(&root);
    baked.BakeLocalTransform(); // as a compound sprite bakes its static actors
    CSprite child(&other, false, 0, 0);
    child.SetParent(&baked);
    root.Draw(true);
    std::vector<STexturedVertex> drawn = Drawn();
    // The parent's six vertices come first, so index 6 is the child's top left corner. The child
    // is 20 by 10, which puts that corner 10 and 5 before its centre.
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawn[6].x, 100.0f + 10.0f - 10.0f);
    EXPECT_EQ(drawn[6].y, 20.0f - 5.0f);
    Reset();

    // Moves the root after everything has been drawn once, so a world transform kept from the
    // first frame would show as a wrong place for either sprite.
    root.SetXY(200, 0);
    root.Draw(true);
    drawn = Drawn();
    EXPECT_EQ(drawn[0].x, 200.0f + 10.0f - 50.0f);
    EXPECT_EQ(drawn[6].x, 200.0f + 10.0f - 10.0f);
}

TEST_F(SpriteTest, HitBoxesAreStrictAndIgnoreTheOwnTransform)
{
    // The box is centred on (25, 35), the parent's place plus the sprite's, with half sizes of 50
    // and 25. The scale of 3 is not applied; if it were, the half width would be 150 and the point
    // at x = 75 would be well inside.
    CBasePositionableObject parent;
    parent.SetXY(5, 5);
    CSprite sprite(&frame, false, 20, 30);
    sprite.SetParent(&parent);
    sprite.SetScale(3.0f, 3.0f);
    EXPECT_TRUE(sprite.HitTest(CVec2(25 + 50 - 0.001f, 35), 1.0f));
    // A point exactly on the edge is outside.
    EXPECT_FALSE(sprite.HitTest(CVec2(25 + 50, 35), 1.0f));
    EXPECT_TRUE(sprite.HitTest(CVec2(25, 35 - 24.9f), 1.0f));
    EXPECT_FALSE(sprite.HitTest(CVec2(25, 35 + 25), 1.0f));
}

TEST_F(SpriteTest, ACullRectangleDropsWhatCannotReachIt)
{
    // The places lie one unit to either side of the limit. At x = 250 the left edge is at 200 and
    // only touches, while at 249 it is at 199 and reaches in. At x = -40 the upright sprite ends
    // at 10; turned by 90 degrees its half width is 25 and it ends at -15.
    const CollisionDetection::SRectBounds view{0.0f, 200.0f, 0.0f, 100.0f};
    // The 100 × 50 frame, centred on its place.
    const struct
    {
        float x, y, angle;
        bool recorded;
    } places[] = {
        {-50.0f, 50.0f, 0.0f, false}, // its right edge on the rectangle's left: touching is not reaching
        {-49.0f, 50.0f, 0.0f, true},
        {250.0f, 50.0f, 0.0f, false},
        {249.0f, 50.0f, 0.0f, true},
        {100.0f, -25.0f, 0.0f, false},
        {100.0f, 125.0f, 0.0f, false},
        {100.0f, 50.0f, 0.0f, true},
        // Upright it reaches in; turned on its side it no longer does.
        {-40.0f, 50.0f, 0.0f, true},
        {-40.0f, 50.0f, 90.0f, false},
    };
    for (const auto& place : places)
    {
        SCOPED_TRACE(testing::Message() << place.x << ", " << place.y << " turned " << place.angle);
        Reset();
        CSprite sprite(&frame, false, place.x, place.y);
        sprite.SetAngle(place.angle);
        {
            // The rectangle applies only inside this scope, and the drawing must happen while it
            // is set.
            const CCullScope culling(view);
            sprite.Draw(true);
        }
        const std::vector<STexturedVertex> drawn = Drawn();
        ASSERT_EQ(drawn.size(), place.recorded ? 6u : 0u);
        if (place.recorded)
        {
            EXPECT_FLOAT_EQ(Max(drawn).x - Min(drawn).x, 100.0f)
                << "a quad that reaches the rectangle is kept whole";
        }
    }

    // Out of a scope the rectangle before it is back.
    Reset();
    // The inner scope opens and closes before anything is drawn. The sprite at x = 1100 lies
    // inside the inner rectangle and outside the outer one, so an empty result shows that the
    // outer one is in force again.
    const CCullScope outer(view);
    {
        const CCullScope inner({1000.0f, 1200.0f, 0.0f, 100.0f});
    }
    CSprite away(&frame, false, 1100.0f, 50.0f);
    away.Draw(true);
    EXPECT_TRUE(Drawn().empty()) << "the outer rectangle culls again";
    // Removes the rectangle altogether, which proves that the sprite can be drawn and that only
    // culling kept it out before.
    CRenderManager::GetInstance()->SetCullRect(std::nullopt);
    away.Draw(true);
    EXPECT_EQ(Drawn().size(), 6u);
}

// A fill stretched across the screen records only its part over the rectangle, on each side it runs
// past, texture coordinates cut with it; a quad that is not such a fill is cut only to the view's
// guard band, half a view wider than the view.
TEST_F(SpriteTest, AFillAcrossTheCullRectangleIsCutToIt)
{
    const CollisionDetection::SRectBounds view{0.0f, 200.0f, 0.0f, 100.0f};
    CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Gives the screen the size of the cull rectangle, so the expected values can be worked out
    // from a single 200 by 100 view.
    screen.width = screen.fullWidth = 200;
    screen.height = screen.fullHeight = 100;
    const float u = 100.0f / 128.0f;
    const float v = 50.0f / 64.0f;
    // Ten frames wide at x = 100 is -400 to 600, and the view's 0 to 200 is the part from 0.4 to
    // 0.6 of it. At seven frames the quad is -250 to 450 and is cut to the guard band, -50 to 250,
    // or 2/7 to 5/7. A quad shaded from left to right goes out whole. Past the top, y runs from
    // -15 to 35, so 15 of its 50 units are cut and v starts at 0.3.
    const struct
    {
        const char* name;
        float x, y, scaleX;
        bool rowGradient;
        float left, right, uLeft, uRight;
        float top, bottom, vTop, vBottom;
    } fills[] = {
        {"a fill ten frames wide", 100.0f, 50.0f, 10.0f, false, 0.0f, 200.0f, 0.4f * u, 0.6f * u, 25.0f, 75.0f, 0.0f, v},
        {"mirrored", 100.0f, 50.0f, -10.0f, false, 0.0f, 200.0f, 0.6f * u, 0.4f * u, 25.0f, 75.0f, 0.0f, v},
        {"stretched less than a fill", 100.0f, 50.0f, 7.0f, false, -50.0f, 250.0f, 2.0f / 7.0f * u, 5.0f / 7.0f * u, 25.0f, 75.0f, 0.0f, v},
        {"shaded along its rows", 100.0f, 50.0f, 10.0f, true, -400.0f, 600.0f, 0.0f, u, 25.0f, 75.0f, 0.0f, v},
        {"past one edge only", 600.0f, 50.0f, 10.0f, false, 100.0f, 200.0f, 0.0f, 0.1f * u, 25.0f, 75.0f, 0.0f, v},
        {"past the top", 100.0f, 10.0f, 10.0f, false, 0.0f, 200.0f, 0.4f * u, 0.6f * u, 0.0f, 35.0f, 0.3f * v, v},
        {"past the bottom", 100.0f, 90.0f, 10.0f, false, 0.0f, 200.0f, 0.4f * u, 0.6f * u, 65.0f, 100.0f, 0.0f, 0.7f * v},
    };
    for (const auto& fill : fills)
    {
        SCOPED_TRACE(fill.name);
        Reset();
        CSprite sprite(&frame, false, fill.x, fill.y);
        sprite.SetScale(fill.scaleX, 1.0f);
        if (fill.rowGradient)
            sprite.SetColour(Red, 1);
        {
            const CCullScope culling(view);
            sprite.Draw(true);
        }
        const std::vector<STexturedVertex> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_FLOAT_EQ(Min(drawn).x, fill.left);
        EXPECT_FLOAT_EQ(Max(drawn).x, fill.right);
        EXPECT_FLOAT_EQ(Min(drawn).y, fill.top);
        EXPECT_FLOAT_EQ(Max(drawn).y, fill.bottom);
        for (const STexturedVertex& vertex : drawn)
        {
            // Each vertex must lie exactly on one of the two sides, since the side decides which
            // coordinate is expected. In the mirrored case the left side holds the larger u.
            EXPECT_NEAR(vertex.u, vertex.x == fill.left ? fill.uLeft : fill.uRight, 1e-6f);
            EXPECT_NEAR(vertex.v, vertex.y == fill.top ? fill.vTop : fill.vBottom, 1e-6f);
        }
        // Vertex 1 is corner 1, the one that was coloured for the shaded case. Cutting must not
        // change the colour of the others.
        EXPECT_EQ(drawn[1].colour, fill.rowGradient ? Red : White);
    }
}

// A quad with a large opaque area records that area in an opaque batch, after the parts around it
// in a blended one; together they cover the quad once, each texture coordinate where the whole quad
// puts it. A small area, or one the quad cannot be cut around, draws blended with the rest.
TEST_F(SpriteTest, ALargeOpaqueAreaDrawsUnblendedAfterThePartsAroundIt)
{
    SetOpaqueRows(frame, 1.0f, 1.0f, 10, 40);
    // At scale 2 the opaque area is 196 by 56 and is drawn separately; at scale 1 it is 98 by 28
    // and counts as small. Fading leaves nothing opaque, while turning or shading the quad means
    // that it cannot be cut into plain rectangles.
    const struct
    {
        const char* name;
        float scale;
        std::function<void(CSprite&)> change;
        bool cut;
    } cases[] = {
        {"large", 2.0f, [](CSprite&) {}, true},
        {"mirrored", -2.0f, [](CSprite&) {}, true},
        {"tinted but opaque", 2.0f, [](CSprite& s) { s.SetColourMultiply(0.5f, 1.0f, 1.0f, 1.0f); }, true},
        {"small", 1.0f, [](CSprite&) {}, false},
        {"fading", 2.0f, [](CSprite& s) { s.SetColourMultiply(1.0f, 1.0f, 1.0f, 0.99f); }, false},
        {"shaded down its sides", 2.0f, [](CSprite& s) { s.SetColour(Red, 2); }, false},
        {"turned", 2.0f, [](CSprite& s) { s.SetAngle(30.0f); }, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        Reset();
        CSprite sprite(&frame, false, 150.0f, 100.0f);
        // Only the horizontal scale takes the sign, so the negative case is mirrored from left to
        // right and not turned upside down.
        sprite.SetScale(test.scale, std::fabs(test.scale));
        test.change(sprite);
        Reset();
        sprite.Draw(true);
        const std::vector<const IRenderBatch*> batches = Batches();
        // The blended parts are in the first batch and the opaque area in the second. Without a
        // cut there is a single blended batch with the whole quad.
        ASSERT_EQ(batches.size(), test.cut ? 2u : 1u);
        EXPECT_FALSE(batches[0]->IsOpaque());
        if (!test.cut)
        {
            EXPECT_EQ(batches[0]->GetVertexCount(), 6u);
            continue;
        }
        ASSERT_TRUE(batches[1]->IsOpaque());
        ASSERT_EQ(batches[1]->GetVertexCount(), 6u);
        const STexturedVertex* opaque = Vertices<STexturedVertex>(batches[1]);
        const std::vector<STexturedVertex> inner(opaque, opaque + 6);
        // The centre is (150, 100) and the half sizes are 49 and 14 times 2, which gives 52 to 248
        // and 72 to 128.
        EXPECT_FLOAT_EQ(Min(inner).x, 52.0f);
        EXPECT_FLOAT_EQ(Max(inner).x, 248.0f);
        EXPECT_FLOAT_EQ(Min(inner).y, 72.0f);
        EXPECT_FLOAT_EQ(Max(inner).y, 128.0f);

        // The whole quad spans 50..250 by 50..150 with u from 0 to 100/128 and v from 0 to 50/64.
        const std::vector<STexturedVertex> drawn = Drawn();
        float area = 0.0f;
        // Each part is six vertices, and its bounding box is its area. The opaque part covers 196
        // times 56, or 10976, so the parts around it must make up the other 9024 of 20000. A gap
        // would lower the sum and an overlap would raise it.
        for (size_t first = 0; first < drawn.size(); first += 6)
        {
            const std::vector<STexturedVertex> part(drawn.begin() + first, drawn.begin() + first + 6);
            area += (Max(part).x - Min(part).x) * (Max(part).y - Min(part).y);
        }
        EXPECT_FLOAT_EQ(area, 200.0f * 100.0f);
        for (const STexturedVertex& vertex : drawn)
        {
            // The vertex's position as a fraction of the whole quad's width. At x = 52 it is 0.01,
            // so u is 1/128, or 99/128 when mirrored. A cut that started each part's coordinates
            // afresh would fail here.
            const float across = (vertex.x - 50.0f) / 200.0f;
            EXPECT_NEAR(vertex.u, (test.scale < 0.0f ? 1.0f - across : across) * 100.0f / 128.0f, 1e-6f);
            EXPECT_NEAR(vertex.v, (vertex.y - 50.0f) / 100.0f * 50.0f / 64.0f, 1e-6f);
            EXPECT_EQ(vertex.colour.a, 255);
        }
    }
}
