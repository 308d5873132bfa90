#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace
{
// The special missions' unlock notices shown already, so the row is the screen's only business.
const std::vector<std::string> SpecialMissionNotices = {
    "full_house",  "vazi_madness", "protect_zedezo_town", "there_can_be_only_one", "special_agents_only",
    "covert_pops", "wizard_lord",  "fast_upgrades",       "short_lived",           "no_escape"};

// A rank-30 player, as one who has played the games that took them there: every regular tower and
// its level-ups held, every tip seen; the notices of the unlocks named already shown.
void WriteRankThirtyProfile(const TempFolder& folder, const std::vector<std::string>& viewedUnlocks)
{
    ProfileRegistry player;
    CPlayerProfileV1& profile = player.Profile();
    profile.Rank = 30;
    profile.TipsSeen = ~0u;
    profile.ViewedMapUnlocks = viewedUnlocks;
    for (uint32_t bit = 1; bit <= 23; ++bit)
    {
        const uint64_t type = uint64_t(1) << bit;
        profile.UnlockTower(type);
        profile.UnlockLevel4Upgrade(type);
        for (int32_t path = 0; path < 2; ++path)
            for (int32_t level = 0; level < 4; ++level)
                profile.UnlockTowerLevelUp(type, path, level);
    }
    EXPECT_TRUE(profile.InternalSave(player.t.io.get(), true, true));
    folder.Write("data/skyrally/Documents/Profile.save",
                 player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
}
} // namespace

// A rank-30 player pages to the last special mission by swipes and plays it on its one life: the
// first escape loses, and the game-over popup's quit leaves for the village.
TEST(MissionsGameTest, TheLastSpecialMissionIsPlayedOnOneLifeAndQuitLeavesForTheVillage)
{
    TempFolder folder;
    WriteRankThirtyProfile(folder, SpecialMissionNotices);
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                                    " --script " + ScriptPath("special_mission.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);

    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u) << ResultLine(run);
    EXPECT_NE(games[0].find("type=Special files="), std::string::npos) << games[0];
    EXPECT_TRUE(games[0].ends_with(",special_missions/no_escape.mode")) << games[0];
    for (const std::string& failed : LinesStartingWith(run.lines, "FAILED"))
        ADD_FAILURE() << failed;
}

// The first visit shows the random missions' notice; the centred card plays its mission, one the
// player's rank reaches.
TEST(MissionsGameTest, TheCentredRandomMissionStartsItsGame)
{
    TempFolder folder;
    WriteRankThirtyProfile(folder, {});
    const SCommandRun run = RunLauncher(folder, std::string("--headless --seed 1") + NarrowScriptedView +
                                                    " --script " + ScriptPath("random_mission.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);

    const std::vector<std::string> games = LinesStartingWith(run.lines, "GAME ");
    ASSERT_EQ(games.size(), 1u) << ResultLine(run);
    EXPECT_NE(games[0].find("type=Random "), std::string::npos) << games[0];
    const size_t at = games[0].rfind(",missions/");
    ASSERT_NE(at, std::string::npos) << games[0];
    ASSERT_TRUE(games[0].ends_with(".txt")) << games[0];
    const std::string digits = games[0].substr(at + 10, games[0].size() - at - 14);
    int number = -1;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    EXPECT_GE(number, 0) << games[0];
    EXPECT_LT(number, 110) << games[0];
    for (const std::string& failed : LinesStartingWith(run.lines, "FAILED"))
        ADD_FAILURE() << failed;
}
