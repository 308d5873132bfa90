/*
 * Opens the widgets demo, runs 120 frames and judges the result by the pixels of the last frame.
 * Positions are taken from the live widgets, and the colours found there are compared with limits
 * or with expected values. One test covers the scroller, the particles, the line and the faded
 * card in turn, all from the same image.
 */
#include "Demo/WidgetsDemoScreen.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/ThickLines.h"
#include "Support/HeadlessApp.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr uint32_t Width = 480;
constexpr uint32_t Height = 320;

// The widgets demo in a 480 × 320 frame.
class WidgetsDemoTest : public ContentScreenTest
{
protected:
    WidgetsDemoTest() : ContentScreenTest(Width, Height) {}

    CRGBA At(const CVec2& point)
    {
        // The cast cuts off fractions, so 10.9 reads pixel 10. The point must lie inside the
        // frame, as a negative value has no valid conversion to an unsigned number.
        return frame.At(static_cast<uint32_t>(point.x), static_cast<uint32_t>(point.y));
    }
};

CRGBA Blend(const CRGBA& over, const CRGBA& under, float alpha)
{
    // For example, 255 over 100 at alpha 0.4 gives 102 + 60 = 162.
    auto mix = [&](uint8_t a, uint8_t b)
    { return static_cast<int>(std::lround(a * alpha + b * (1.0f - alpha))); };
    return CRGBA(mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 255);
}
} // namespace

TEST_F(WidgetsDemoTest, After120FramesTheScrollerParticlesLineAndFadedCardAreOnScreen)
{
    auto* screen = new CWidgetsDemoScreen;
    Open(screen);
    ASSERT_EQ(screen->GetState(), CBaseScreen::STATE_RUNNING);
    for (int i = 0; i < 120; ++i)
        Frame();

    const CRGBA background(static_cast<int>(CWidgetsDemoScreen::BackgroundColour[0]),
                           static_cast<int>(CWidgetsDemoScreen::BackgroundColour[1]),
                           static_cast<int>(CWidgetsDemoScreen::BackgroundColour[2]), 255);

    // The scroller has glided to its fourth card: blue card face beside the icon, background in
    // the gaps between cards.
    CDynamicScroller& scroller = *screen->GetScroller();
    // An exact match is expected: the glide must have ended on its target, not just near it. The
    // index below counts from zero.
    EXPECT_EQ(scroller.GetScrollPosition(), CWidgetsDemoScreen::IntroScrollPosition);
    EXPECT_EQ(scroller.GetCentredIndex(), 3);
    const CVec3 centre = scroller.GetAbsolutePosition();
    // 22 to the left and 18 down is on the card but clear of its icon; 38 to the right is already
    // past the card's edge.
    const CRGBA face = At(CVec2(centre.x - 22.0f, centre.y + 18.0f));
    EXPECT_GT(face.b, 180);
    EXPECT_LT(face.r, 140);
    ExpectPixelNear(At(CVec2(centre.x + 38.0f, centre.y)), background, 3, "gap between cards");

    // Sparkles around the emitter.
    const CVec2 source = screen->GetEmitter()->GetPosition();
    // Counts warm, bright pixels in a square of 101 × 101 around the emitter, so the sparkles may
    // be anywhere in it. The emitter has to be at least 50 pixels from each edge of the frame for
    // the reads to stay inside.
    int bright = 0;
    for (int y = -50; y <= 50; ++y)
        for (int x = -50; x <= 50; ++x)
        {
            const CRGBA p = At(source + CVec2(static_cast<float>(x), static_cast<float>(y)));
            bright += p.r > 150 && p.g > 110 && p.b < p.r ? 1 : 0;
        }
    EXPECT_GT(bright, 30);

    // The rope: red along the middle of a segment.
    const CThickLines& line = *screen->GetLine();
    const auto& points = line.GetPoints();
    // Points 4 and 5 are read next, so at least six are needed.
    ASSERT_GT(points.size(), 5u);
    const CVec2 middle((points[4].x + points[5].x) * 0.5f, (points[4].y + points[5].y) * 0.5f);
    // The points are in the line's own space, and its matrix takes them to the screen.
    const CRGBA rope = At(line.GetMatrix().TransformPoint(middle));
    EXPECT_GT(rope.r, 170);
    EXPECT_LT(rope.g, 130);
    EXPECT_LT(rope.b, 130);

    // The card has faded to 40 % over the background: its paper shows through blended.
    CSprite& card = *screen->GetFadingCard();
    // One step of an 8-bit channel is allowed as tolerance.
    EXPECT_NEAR(card.GetAlpha(AllCorners), CWidgetsDemoScreen::FadedAlpha, 1.0f / 255.0f);
    const CRGBA paper(255, 243, 214, 255);
    // At 40 % the paper's red of 255 adds 102, and the rest comes from 60 % of the background.
    ExpectPixelNear(At(card.GetXY()), Blend(paper, background, CWidgetsDemoScreen::FadedAlpha), 8,
                    "faded card");

    // Comes after the checks, since only then is it known whether one has failed.
    KeepImageOnFailure("widgets_demo");
}
