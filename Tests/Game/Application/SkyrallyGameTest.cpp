/*
 * Checks, without starting the game, which engine switches a CSkyrallyGame leaves set and that a
 * locked switch keeps its value. Both tests work on the global LegacyFeatures state and begin by
 * resetting it, so neither depends on what ran before.
 */
#include "BaseApplication/LegacyFeatures.h"
#include "Game/Application/SkyrallyGame.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

TEST(SkyrallyGame, SetsTheEngineSwitchesItNeeds)
{
    LegacyFeatures::ResetAll();
    {
        CSkyrallyGame game;
        EXPECT_EQ(game.GetGameCode(), "zlt5");
    }
    // Read after the game's destruction, so the settings must survive it.
    EXPECT_TRUE(LegacyFeatures::UseLegacyNetworking());
    EXPECT_FALSE(LegacyFeatures::UseTransitionalNetworkQueue());
    EXPECT_FALSE(LegacyFeatures::BackButtonInInputOrder());
    EXPECT_FALSE(LegacyFeatures::RecursiveScreenFlags());
    EXPECT_TRUE(LegacyFeatures::DrawOnlyIfAncestorsVisible());
    EXPECT_FALSE(LegacyFeatures::AnimationTimelineWarnings());
    EXPECT_TRUE(LegacyFeatures::UseLegacyTextWrapping());
    EXPECT_FALSE(LegacyFeatures::FloorTextOffset());
    EXPECT_EQ(LegacyFeatures::MatchmakingServerProfile(), 1);
    EXPECT_TRUE(LegacyFeatures::StripAnalyticsKeyUnderscores());
    LegacyFeatures::ResetAll();
}

TEST(SkyrallyGame, LockedSwitchesRefuseChanges)
{
    LegacyFeatures::ResetAll();
    LogCapture capture;
    LegacyFeatures::SetLocked(true);
    LegacyFeatures::UseLegacyNetworking.Set(true);
    // Unlocking comes before the checks so that the lock does not carry over into other tests.
    LegacyFeatures::SetLocked(false);
    EXPECT_FALSE(LegacyFeatures::UseLegacyNetworking());
    EXPECT_TRUE(capture.Contains("Tried to change locked legacy features"));
}
