#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

// On 2026-03-02 (day 20514) a fresh profile's village deals PopPuffets and TracksCompleted in the
// first two slots and the first long quest in the third, and the Postie opens them; a day later
// the popup, opened again, finds the two short ones run out and deals CollectCash and
// SpecialAbility in their slots while the long quest stays.
TEST(DailyQuestsGameTest, TheVillageDealsTheDaysQuestsAndTheNextDayReplacesTheShortOnes)
{
    TempFolder folder;
    const std::string script = folder / "next_day.json";
    std::ofstream(script) << R"([
  {"wait_screen": "MainMenuScreen", "max_frames": 400},
  {"wait": "popup", "screen": "InfoBoxPopUp", "max_frames": 120, "if_shown": true},
  {"tap": "Close", "max_frames": 30, "if_shown": true},
  {"wait": "frames", "frames": 60},
  {"advance_clock": "24h"},
  {"wait": "frames", "frames": 10},
  {"tap": "Postie"},
  {"wait": "popup", "screen": "DailyQuests"},
  {"wait": "frames", "frames": 40},
  {"expect": {"profile": {"/Quests/QuestProgress/0/Name": "CollectFigs",
                          "/Quests/QuestProgress/1/Name": "FireAbilities",
                          "/Quests/QuestProgress/2/Name": "EarnMoreZedezoMoney",
                          "/Quests/QuestProgress/2/Day": 20514}}}
])";
    const std::string launch = "--headless --seed 1 --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z --script ";
    const SCommandRun today = RunLauncher(folder, launch + ScriptPath("quest_deals.json"));
    EXPECT_EQ(today.status, 0);
    EXPECT_EQ(LinesStartingWith(today.lines, "CAPTURED quests.png").size(), 1u);
    TempFolder fresh;
    const SCommandRun tomorrow = RunLauncher(fresh, launch + script);
    EXPECT_EQ(tomorrow.status, 0);
}

// The day's quests played out: a fresh profile sees the three quests at the Postie, wins a
// quick-play game of the short test mode (rounds 14 to 16 of zedezo_lane on Easy, with money for
// the towers), which completes the pop and track quests; the village marks the reward, and the
// Postie's Collect buttons add both rewards to the win's zedezo money and mark both claimed. A
// day later the two short quests have run out and two new ones stand in their slots, while the
// long quest keeps its place and what it had counted.
TEST(DailyQuestsGameTest, ADayOfQuestsIsPlayedCollectedAndReplacedTheNextDay)
{
    TempFolder folder;
    const SCommandRun run =
        RunLauncher(folder, "--headless --seed 1 --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z --quick-play-mode " +
                                ScriptPath("quest_day.mode") + " --script " + ScriptPath("quest_day.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "CAPTURED reward_ready.png").size(), 1u);
    EXPECT_EQ(ResultLine(run).rfind("RESULT won round=16 ", 0), 0u) << ResultLine(run);
    EXPECT_TRUE(MatchesKeptResult(run, "quest_day"));
}

// A test mode that cannot be read, or that is no JSON object, is refused before the game starts.
TEST(DailyQuestsGameTest, AQuickPlayModeThatIsNoModeIsRefused)
{
    TempFolder folder;
    std::ofstream(folder / "list.mode") << "[{\"Rules\": {}}]";
    std::ofstream(folder / "broken.mode") << "{\"Rules\": ";
    for (const std::string& mode : {folder / "missing.mode", folder / "list.mode", folder / "broken.mode"})
    {
        SCOPED_TRACE(mode);
        EXPECT_EQ(RunLauncher(folder, "--headless --quick-play-mode " + mode).status, 2);
    }
}
