#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string PremiumSettingsFile(const char* name)
{
    return std::string(" --settings-file ") + SKYRALLY_TEST_DATA_DIR + "/Settings/" + name;
}
} // namespace

// From the launch on a new profile with the saver enabled remotely: the village's store building
// opens the premium shop after its first-visit help; Healthy Bananas is bought at the local store
// and switched off again on its card; the saver bought next opens its award screen, whose
// confirmation pays the first day's 200.
TEST(PremiumAlmanacGameTest, AnUpgradeIsBoughtAndSwitchedOffAndTheSaverPaysItsFirstAward)
{
    TempFolder folder;
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                                    PremiumSettingsFile("premium_saver.json") + " --script " +
                                                    ScriptPath("premium_shop.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    for (const char* step : {"EXPECT step 31 held", "EXPECT step 34 held", "EXPECT step 43 held"})
        EXPECT_EQ(LinesStartingWith(run.lines, step).size(), 1u) << step;
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
}

// From the launch on a rank-28 player whose pops toward the Deep Diver suffice: building 0's
// present opens its parcel and unlocks the tower; the almanac opens on the Deep Diver for its
// reveal, and its level-up is bought at the local store; the track row then opens challenger_deep,
// whose rank and required tower are both met.
TEST(PremiumAlmanacGameTest, ThePresentUnlocksTheDeepDiverWhoseLevelUpTheAlmanacSells)
{
    TempFolder folder;
    ProfileRegistry player;
    player.Profile().Rank = 28;
    player.Profile().TowerUnlockPopCount["VuduzuVod"] = 50000;
    ASSERT_TRUE(player.Profile().InternalSave(player.t.io.get(), true, true));
    folder.Write("data/skyrally/Documents/Profile.save",
                 player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                                    " --script " + ScriptPath("almanac_present.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 29 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "TILE challenger_deep class=4 locked=0").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
}
