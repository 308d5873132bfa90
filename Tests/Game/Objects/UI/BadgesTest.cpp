/*
 * Checks a dot that shows a signed count and a sash that holds its count back until a star
 * animation has played. PlayReveal sets a delay, the star runs when it is over, and the star's end
 * shows the count together with a flare that later hides itself. Time moves only through the
 * frames a test steps, so delays are met on whole frames. The last test builds a sash without its
 * animation files, where the count has to appear without a star.
 */
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Objects/UI/NotificationDot.h"

#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/LogCapture.h"
#include "Support/ShippedUi.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

namespace
{
// An eighth of a second is exact in a float, so repeated frames add up to the delays without
// drift.
constexpr float SashFrame = 0.125f;

class BadgesTest : public testing::Test
{
protected:
    ~BadgesTest() override { sash.DestroyChildren(); }

    void Run(float seconds)
    {
        // Stopping half a frame early keeps the number of steps right: 0.375 s gives steps at 0,
        // 0.125 and 0.25, and none at 0.375.
        for (float t = 0.0f; t < seconds - SashFrame / 2.0f; t += SashFrame)
            ui.Step(sash, SashFrame);
    }
    bool StarPlaying() const
    {
        // Anything but paused counts as playing, so this stays true for a star in another state.
        return sash.GetStarAnimation()->GetAnimation()->GetState() != ANIMATION_PAUSED;
    }

    // Declared before the sash, which takes its textures and font from it, and therefore destroyed
    // after it.
    ShippedUi ui;
    CNewSashNotification sash{ui.Textures(), ui.Font(), 7u};
};
} // namespace

TEST_F(BadgesTest, ADotShowsItsCountWithItsSignInRed)
{
    const struct
    {
        int32_t count;
        const char* text;
    } cases[] = {{0, "0"}, {-3, "-3"}, {12, "12"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        CNotificationDot dot(c.count, ui.Textures(), ui.Frame("shared_sheet", "notification_dot"), ui.Font(),
                             5.0f, 6.0f);
        EXPECT_EQ(dot.GetCountText()->GetText(), c.text);
        EXPECT_EQ(dot.GetCountText()->GetXY(), CVec2(0.0f, 0.0f));
        EXPECT_EQ(dot.GetCountText()->GetTopColour(), CRGBA(255, 0, 22, 255));
        EXPECT_EQ(dot.GetW(), 22.0f);
        // Going down by one also takes the 0 case across to -1, so the sign has to appear on an
        // update too.
        dot.SetCount(c.count - 1);
        EXPECT_EQ(dot.GetCount(), c.count - 1);
        EXPECT_EQ(dot.GetCountText()->GetText(), std::to_string(c.count - 1));
    }
}

TEST_F(BadgesTest, ADelayedRevealWaitsItsFramesThenTheStarRevealsTheCountWithAFlare)
{
    ASSERT_NE(sash.GetStarAnimation()->GetAnimation(), nullptr) << "the shipped star animation";
    ASSERT_NE(sash.GetFlare()->GetAnimation(), nullptr) << "the shipped flare";
    EXPECT_EQ(&sash.GetChildren().front(), sash.GetFlare()); // flare, sash, count, star
    EXPECT_EQ(&sash.GetChildren().back(), sash.GetStarAnimation());
    EXPECT_EQ(sash.GetCountText()->GetText(), "7");
    EXPECT_EQ(sash.GetCountText()->GetXY(), CVec2(17.0f, -1.0f));
    EXPECT_TRUE(sash.IsWaitingToReveal());

    sash.PlayReveal(2.0f);
    Run(0.25f);
    sash.PlayReveal(0.5f); // replaces what was left
    // Three frames leave the new delay one frame short. Had the two delays been added up, the star
    // would not start on the next frame either.
    Run(0.375f);
    EXPECT_FALSE(StarPlaying());
    EXPECT_TRUE(sash.IsWaitingToReveal());
    Run(SashFrame); // 0.5 s of frames
    EXPECT_TRUE(StarPlaying());
    EXPECT_FALSE(sash.IsWaitingToReveal());
    EXPECT_FALSE(sash.GetCountText()->IsVisible());

    const float star = sash.GetStarAnimation()->GetAnimation()->GetLength();
    float waited = 0.0f;
    // The limit of 5 s makes a count that stays hidden fail the checks below instead of looping
    // for good.
    while (!sash.GetCountText()->IsVisible() && waited < 5.0f)
    {
        Run(SashFrame);
        waited += SashFrame;
    }
    EXPECT_NEAR(waited, star, 2.0f * SashFrame);
    EXPECT_FALSE(sash.GetStarAnimation()->IsVisible());
    EXPECT_TRUE(sash.GetFlare()->IsVisible());
    EXPECT_FALSE(sash.IsWaitingToReveal());
    Run(sash.GetFlare()->GetAnimation()->GetLength() + 2.0f * SashFrame);
    EXPECT_FALSE(sash.GetFlare()->IsVisible());
    EXPECT_TRUE(sash.GetCountText()->IsVisible());
}

TEST_F(BadgesTest, AStarStoppedBeforeItsMiddleNeverRevealsTheCount)
{
    sash.PlayReveal(0.0f);
    // With a delay of 0 the star starts inside PlayReveal, before any frame is stepped.
    EXPECT_TRUE(StarPlaying());
    Run(SashFrame);
    sash.GetStarAnimation()->GetAnimation()->Pause();
    Run(2.0f);
    EXPECT_FALSE(sash.GetCountText()->IsVisible());
    EXPECT_TRUE(sash.GetStarAnimation()->IsVisible());
}

TEST(Badges, WithoutItsAnimationFilesASashRevealsItsCountWhenAsked)
{
    // The capture has to exist before the sash, because the missing file is reported while the
    // sash is being built.
    LogCapture log;
    TestFileIO files;
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CNewSashNotification sash(&textures, nullptr, 3u);
    EXPECT_TRUE(log.Contains("new_sash_star_animation.json' is missing"));
    GameTime time;
    time.deltaSeconds = 1.0f;
    sash.ProcessRecursive(time);
    EXPECT_FALSE(sash.GetCountText()->IsVisible()) << "not before it is asked";
    EXPECT_TRUE(sash.IsWaitingToReveal());
    sash.PlayReveal(0.0f);
    sash.ProcessRecursive(time);
    EXPECT_TRUE(sash.GetCountText()->IsVisible());
    EXPECT_FALSE(sash.GetFlare()->IsVisible());
    // There is no fixture here to do this, so the children are destroyed by hand before the sash
    // and the textures go.
    sash.DestroyChildren();
}
