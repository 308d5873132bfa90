#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The collectible event's popup over the main menu, as the launcher opens it: a player with 25
// collectibles claims twice, which spends 20 and grants both of the event's rewards, then closes it.
TEST(CollectiblePopupGameTest, TwoClaimsSpendTwentyAndGrantBothRewards)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    profile.CollectibleEvent.currency = 25;
    profile.CollectibleEvent.reward_idx = 0;
    // The start-up popups have tests of their own: this player has seen the welcome and the event.
    profile.SetViewedScreenHelp("WelcomePopup4.5");
    profile.LastCollectibleEventPopup = "collectible-1";
    const int64_t money = profile.ZedezoMoney;
    const int64_t tokens = profile.Tokens;
    ASSERT_TRUE(profile.Flush(world.t.io.get()));

    const SCommandRun run = RunLauncher(
        world.t.folder, std::string("--headless --seed 1 --fixed-dt 0.05 --settings-file ") + SKYRALLY_TEST_DATA_DIR +
                            "/Settings/collectible.json --scripted Assets/Scripts/collectionEvent_popup.lua --script " +
                            ScriptPath("collect_claim.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::exists(world.t.folder / "collectible_popup.png"));
    const std::string log = world.t.folder.Read("cache/skyrally/skyrally.log");
    for (const char* error : {"failed to execute script", "Failed to", "doesn't return a module table", "_WMAssert"})
        EXPECT_EQ(log.find(error), std::string::npos) << error << "\n" << log;

    const json_spirit::mObject saved = CJSONWrapper(world.t.io.get()).ReadObject("Profile.save", true);
    const json_spirit::mObject& record = saved.at("CollectibleEvent").get_obj();
    EXPECT_EQ(record.at("currency").get_int64(), 5);
    EXPECT_EQ(record.at("reward_idx").get_int64(), 2);
    EXPECT_EQ(saved.at("ZedezoMoney").get_int64(), money + 300);
    EXPECT_EQ(saved.at("Tokens").get_int64(), tokens + 3);
}

// The measuring overlay of --measure: three taps at one point on the main menu draw the grid, which
// covers the 568 × 320 layout (57 vertical and 32 horizontal lines), and the frame after is captured.
TEST(CollectiblePopupGameTest, ThreeTapsAtOnePointDrawTheMeasuringGrid)
{
    TempFolder folder;
    const SCommandRun run = RunLauncher(folder, "--headless --seed 1 --fixed-dt 0.05 --measure --script " +
                                                    ScriptPath("measure_grid.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "measure_grid.png"));
    const std::string log = folder.Read("cache/skyrally/skyrally.log");
    EXPECT_NE(log.find("Measuring grid of 89 lines"), std::string::npos) << log;
}
