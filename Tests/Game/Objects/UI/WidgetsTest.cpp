/*
 * Pins down the arithmetic of small interface widgets: a fill bar, a spinner, a scissor rectangle,
 * a transition group, corner buttons and a latency average. Most checks run a table of inputs and
 * expected numbers through a fresh widget. The fixture writes two low-quality sheets whose frame
 * sizes feed those numbers, and its recording base keeps the draw commands so that clipping and
 * drawing can be inspected. Widgets that need no picture are tested without the fixture.
 */
#include "Game/Managers/CoopLatencyWindow.h"
#include "Game/Objects/UI/FillBar.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Objects/UI/TransitionGroup.h"
#include "Graphics/Render/RenderCommands.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Sets the frame's length and leaves the other fields at their defaults.
GameTime Step(float seconds)
{
    GameTime time;
    time.deltaSeconds = seconds;
    return time;
}

// The widgets over a sheet of their own frames, sized as the cases need.
class WidgetsTest : public RenderRecording
{
protected:
    WidgetsTest()
    {
        // The sizes are chosen to fit together: the background is 102 wide and the fill 100, which
        // leaves one point free at either end of the bar.
        sheets.Image("Low/in_game_hud.png", 128, 32, CRGBA(255, 255, 255, 255));
        sheets.Sheet("Low", "in_game_hud", "png", 128, 32,
                     R"(<Cell name="upgrade_xp_box_bg" x="0" y="0" w="102" h="14"/>)");
        sheets.Image("Low/shared_sheet.png", 128, 32, CRGBA(255, 255, 255, 255));
        sheets.Sheet("Low", "shared_sheet", "png", 128, 32,
                     R"(<Cell name="probar_fill" x="0" y="0" w="100" h="12"/>)"
                     R"(<Cell name="icon" x="0" y="12" w="60" h="20"/>)");
        sheets.Xml("SpriteInfo.xml", R"(<SpriteInformation><SpriteInfoXml name="in_game_hud"/>)"
                                     R"(<SpriteInfoXml name="shared_sheet"/></SpriteInformation>)");
        // Loading comes last, because the index and both sheets it names must be in the folder by
        // then.
        textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
    }

    // Declared first, so the low quality is in force before the loader and manager are built; the
    // sheets are written under "Low" to match.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
};
} // namespace

TEST_F(WidgetsTest, FillBarGrowsFromOnePointInsideItsBackground)
{
    CFillBar bar(&textures);
    ASSERT_EQ(bar.GetBackground()->GetW(), 102.0f);
    // The background is centred, so its left edge is at -102 / 2 = -51, and the fill starts one
    // point in, at -50. Its left alignment makes it grow to the right from there.
    EXPECT_EQ(bar.GetFill()->GetXY(), CVec2(1.0f - 51.0f, -0.5f));
    EXPECT_EQ(bar.GetFill()->GetScale().y, 0.85f);
    EXPECT_EQ(bar.GetFill()->GetXAlignment(), SPRITE_ALIGN_LEFT);
    const struct
    {
        // Fractions are held to 0..1, so 1.5 fills 100 points and -0.5 none. NaN counts as empty
        // and does not reach the scale.
        float fraction;
        float width;
    } cases[] = {{0.0f, 0.0f},   {0.5f, 50.0f}, {1.0f, 100.0f},
                 {1.5f, 100.0f}, {-0.5f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        bar.SetProgress(c.fraction);
        EXPECT_FLOAT_EQ(bar.GetFill()->GetScaledW(), c.width);
    }
}

TEST(Spinner, TurnsInWholeStepsAndCatchesUpMissedFrames)
{
    const struct
    {
        float interval;
        std::vector<float> steps;
        float angle;
        // Time short of a whole interval is carried to the next frame. With 0.05 s, a frame of
        // 0.12 s gives two steps of 30 degrees and keeps 0.02 s, while 0.04 s gives no turn and is
        // kept whole.
        float kept;
    } cases[] = {
        {0.05f, {0.12f}, 60.0f, 0.02f},              // two steps caught up, the rest kept
        {0.05f, {0.05f, 0.05f, 0.05f}, 90.0f, 0.0f}, // 30 degrees every 0.05 s
        {0.05f, {0.04f}, 0.0f, 0.04f},
        {0.0f, {0.12f, 1.0f}, 0.0f, 0.0f}, // an interval of 0 never turns (nor hangs)
        {-1.0f, {0.12f}, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.interval);
        CSpinner spinner(nullptr, c.interval, 30.0f);
        for (float step : c.steps)
            spinner.Process(Step(step));
        EXPECT_FLOAT_EQ(spinner.GetAngle(), c.angle);
        EXPECT_NEAR(spinner.GetElapsed(), c.kept, 1e-6f);
    }
}

TEST_F(WidgetsTest, ScissorClipsToItsRectangleByItsVerticalAlignment)
{
    // The y of 100 is the edge or centre the alignment names, and the height is 40: top starts at
    // 100, bottom at 100 - 40 = 60, centre at 100 - 20 = 80.
    const struct
    {
        SPRITE_ALIGNMENT vertical;
        float top;
    } cases[] = {{SPRITE_ALIGN_TOP, 100.0f}, {SPRITE_ALIGN_BOTTOM, 60.0f}, {SPRITE_ALIGN_CENTRE, 80.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vertical);
        // Clears the previous case's commands, so the count of one push below belongs to this
        // case.
        Reset();
        CBasePositionableObject parent;
        // The parent's offset has to reach the rectangle: 10 + 40.5 = 50.5 before half the width
        // is taken off.
        parent.SetXY(10.0f, 0.0f);
        ZLT5::CScissorObject scissor;
        scissor.SetParent(&parent);
        scissor.SetXY(40.5f, 100.0f);
        scissor.SetWH(30.0f, 40.0f);
        scissor.SetAlignment(SPRITE_ALIGN_LEFT, c.vertical); // the horizontal one moves nothing
        scissor.Draw(true);
        const std::vector<SScissorCommand> pushed = Scissors();
        ASSERT_EQ(pushed.size(), 1u);
        EXPECT_EQ(pushed[0].x, 35.0f); // 50.5 - 15, truncated
        EXPECT_EQ(pushed[0].y, c.top);
        EXPECT_EQ(pushed[0].w, 30.0f);
        EXPECT_EQ(pushed[0].h, 40.0f);
        // The pop must come last, or the clip would stay in force for whatever is drawn next.
        EXPECT_EQ(Recorded().back().type, RC_POP_SCISSOR);
    }
}

TEST_F(WidgetsTest, AHiddenScissorDrawsNothingAndAnUnclippedOnePushesNoRectangle)
{
    ZLT5::CScissorObject scissor;
    scissor.SetWH(30.0f, 40.0f);
    CSprite* child = new CSprite(textures.GetSpriteInfoPtr("shared_sheet", "icon"), false, 0.0f, 0.0f);
    scissor.AddChild(child);
    scissor.SetVisible(false);
    scissor.Draw(true);
    EXPECT_TRUE(Recorded().empty());

    scissor.SetVisible(true);
    // With clipping off the children are still drawn, just without a rectangle around them.
    scissor.m_ClipEnabled = false;
    scissor.Draw(true);
    EXPECT_TRUE(Scissors().empty());
    EXPECT_FALSE(Batches().empty());
    // The child was made with new, so it is destroyed through its parent here.
    scissor.DestroyChildren();
}

TEST(TransitionGroup, ScalesEachChildInPlaceAndKeepsItsOwnScale)
{
    const struct
    {
        float scale;
        bool allowNegative;
        // A negative scale becomes 0 unless it is allowed. The scale goes to the children and not
        // to the group, whose own stays at 1, so the child at x = 20 does not move towards the
        // group's centre.
        float childScale;
    } cases[] = {{0.5f, false, 0.5f}, {-0.5f, false, 0.0f}, {-0.5f, true, -0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        CTransitionGroup group;
        CBasePositionableObject first;
        CBasePositionableObject second;
        first.SetParent(&group);
        second.SetParent(&group);
        second.SetXY(20.0f, 0.0f);
        group.SetUniformScale(c.scale, c.allowNegative);
        EXPECT_EQ(group.GetScale(), CVec2(1.0f, 1.0f));
        for (const CBasePositionableObject* child : {&first, &second})
            EXPECT_EQ(child->GetScale(), CVec2(c.childScale, c.childScale));
        EXPECT_EQ(second.GetXY(), CVec2(20.0f, 0.0f));
    }
}

TEST_F(WidgetsTest, CurrencyCornersFromTheScreenMetrics)
{
    // 480 points wide unless the row gives insets (usable width less than the full width).
    const struct
    {
        // Half the difference between the widths is the inset on one side: (568 - 524) / 2 = 22.
        // With the edge flag the position moves outwards by that much, 505 + 22 = 527 on the right
        // and 19 - 22 = -3 on the left.
        int32_t usable;
        int32_t full;
        int32_t side;
        bool edge;
        float halfWidth;
        float halfHeight;
        // The icon keeps five points from the side: 480 - 30 - 5 = 445 on the right and 30 + 5 =
        // 35 on the left. On the left the height follows the icon too, 20 + 5 = 25.
        CVec2 at;
    } cases[] = {
        {480, 480, 1, false, 30, 20, {445, 23}}, // right-hand: a fixed height
        {480, 480, 0, false, 30, 20, {35, 25}},
        {480, 480, 1, true, 30, 20, {445, 23}}, // equal widths: the edge flag changes nothing
        {480, 480, 0, true, 30, 20, {35, 25}},
        {480, 480, 1, false, 14, 14, {461, 23}}, // the shipped 28-point icons
        {480, 480, 0, false, 14, 14, {19, 19}},
        {524, 568, 1, false, 14, 14, {505, 23}},
        {524, 568, 1, true, 14, 14, {527, 23}}, // measured from the full view's edge
        {524, 568, 0, true, 14, 14, {-3, 19}},
        {480, 480, 0, false, 14.5f, 14.5f, {20, 20}}, // halves round up
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.usable << " side " << c.side << " edge " << c.edge);
        CScreenInfo screen;
        screen.width = c.usable;
        screen.fullWidth = c.full;
        EXPECT_EQ(CSpriteButtonExtra::CornerPosition(screen, c.side, c.edge, c.halfWidth, c.halfHeight),
                  c.at);
    }
}

TEST_F(WidgetsTest, ADisabledButtonDrawsNothingAndItsExtraSpriteFollowsIt)
{
    // The button reads the shared screen metrics, so they are set to known widths here and put
    // back at the end for the tests that follow.
    const CScreenInfo saved = *CScreenInfo::GetInstance();
    CScreenInfo::GetInstance()->width = CScreenInfo::GetInstance()->fullWidth = 480;
    CPlayerCurrencyButton button(nullptr, nullptr, "Tokens",
                                 textures.GetSpriteInfoPtr("shared_sheet", "icon"), false, 0.0f, 0.0f);
    EXPECT_FALSE(button.HasPressLook());
    EXPECT_FALSE(button.HasHoverLook());
    button.SetAmountText("before any text"); // nothing to change yet
    EXPECT_EQ(button.GetAmountText(), nullptr);
    button.SetExtraSprite(textures.GetSpriteInfoPtr("shared_sheet", "icon"), 4.0f, -2.0f, 1.0f, -1.0f);
    button.SetCorner(1, false);
    // The icon is 60 points wide, so its centre lies at 480 - 30 - 5 = 445.
    EXPECT_EQ(button.GetXY(), CVec2(445.0f, 23.0f));

    button.SetDisabled(true);
    button.Draw(true);
    EXPECT_TRUE(Batches().empty());
    button.SetDisabled(false);
    button.MoveXY(10.0f, 5.0f);
    button.Draw(true);
    // The extra sprite keeps its offset of (4, -2) from the button: 445 + 10 + 4 = 459 and 23 + 5
    // - 2 = 26.
    EXPECT_EQ(button.GetExtraSprite()->GetXY(), CVec2(459.0f, 26.0f));
    EXPECT_FALSE(Batches().empty());

    // The first argument decides whether the extra sprite takes the new scale; with false it keeps
    // the (1, -1) it was given.
    button.SetButtonScale(false, 2.0f, 2.0f);
    EXPECT_EQ(button.GetExtraSprite()->GetScale(), CVec2(1.0f, -1.0f));
    button.SetButtonScale(true, 2.0f, 2.0f);
    EXPECT_EQ(button.GetExtraSprite()->GetScale(), CVec2(2.0f, 2.0f));
    button.SetAddSymbolVisible(false); // without a group: nothing
    *CScreenInfo::GetInstance() = saved;
}

TEST(CoopLatencyWindow, KeepsTheLastFiveSamplesAndTheirMean)
{
    const struct
    {
        // Six samples leave the last five: (0.2 + 0.3 + 0.4 + 0.5 + 0.6) / 5 = 0.4. Rejected
        // samples do not count in the divisor either, so 0.2 alone stays 0.2, and an empty window
        // gives 0.
        std::vector<double> samples;
        double mean;
    } cases[] = {
        {{}, 0.0},
        {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 0.4}, // 0.1 made room
        {{0.3}, 0.3},
        {{0.2, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}, 0.2}, // nonsense is left out
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.samples.size());
        CCoopLatencyWindow window;
        for (double sample : c.samples)
            window.AddLatencySample(sample);
        EXPECT_NEAR(window.GetAverageLatency(), c.mean, 1e-12);
    }
}
