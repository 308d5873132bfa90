/*
 * Steps an ad manager by hand through request, update and show, and passes its remaining play
 * seconds to the overlay, whose visibility and text are checked after each call.
 */
#include "Game/Application/AdVideoOverlay.h"

#include "AdServer/AdManager.h"
#include "Graphics/Objects/TextObject.h"

#include <gtest/gtest.h>

// The countdown follows the playing ad of the ad manager, second by second, and goes with its end.
TEST(AdVideoOverlayTest, TheCountdownFollowsThePlayingAd)
{
    C_AdManager ads(nullptr, nullptr);
    CAdVideoOverlay overlay(nullptr);
    overlay.Show(ads.GetPlaySecondsLeft());
    EXPECT_FALSE(overlay.IsShown()) << "no ad plays";

    ASSERT_TRUE(ads.RequestAd("zedezomoney", "zedezomoney"));
    // This second passes before the ad is shown, so it takes nothing off the countdown, which
    // still starts at 3.
    ads.Update(1.0f);
    ASSERT_TRUE(ads.ShowAd("zedezomoney", "zedezomoney"));
    for (const char* expected : {"Your reward comes in 3", "Your reward comes in 2", "Your reward comes in 1"})
    {
        overlay.Show(ads.GetPlaySecondsLeft());
        EXPECT_TRUE(overlay.IsShown());
        EXPECT_EQ(overlay.GetCountdown().GetText(), expected);
        // Time moves on after the checks, so the first pass sees the full play time and the third
        // pass brings it to exactly 0.
        ads.Update(1.0f);
    }
    EXPECT_EQ(ads.GetPlaySecondsLeft(), 0.0f);
    overlay.Show(ads.GetPlaySecondsLeft());
    EXPECT_FALSE(overlay.IsShown()) << "the ad has ended";

    // Passed in directly, as the manager's ad is over: 0.25 rounds up to 1.
    overlay.Show(0.25f);
    EXPECT_EQ(overlay.GetCountdown().GetText(), "Your reward comes in 1") << "a part second counts whole";
}
