#include "Support/ProfileRegistry.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
struct SScriptedRun
{
    int status = -1;
    std::vector<std::string> lines; // what the game printed, without the log
};

// skyrally on the synthetic clock, its documents and cache in the folder; the lines it prints.
SScriptedRun RunScriptedGame(const TempFolder& folder, const std::string& assetRoot, const std::string& game,
                             const std::string& script)
{
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string command = std::string(SKYRALLY_LAUNCHER) +
                                " --headless --size 480x320 --seed 1 --fixed-dt 0.1" + " --asset-root " +
                                assetRoot + " --game " + game + " --script " + script + " 2>/dev/null";
    SScriptedRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        run.lines.push_back(text);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    return found;
}

std::string ScriptPath(const std::string& name)
{
    return std::string(SKYRALLY_TEST_DATA_DIR) + "/Scripts/" + name;
}

std::string ResultLine(const SScriptedRun& run)
{
    return run.lines.empty() ? "" : run.lines.back();
}
} // namespace

// The test pack's towers placed by the mode file hold all three rounds: the game is won at the
// target round, and a second run prints the same result, hash included.
TEST(ScriptedGameGameTest, PrePlacedTowersHoldToTheTargetRound)
{
    const std::string game = "TestMap:Easy:Test/Hold.mode";
    TempFolder first, second;
    const SScriptedRun run =
        RunScriptedGame(first, SKYRALLY_TEST_PACK_DIR, game, ScriptPath("rounds_to_target.json"));
    EXPECT_EQ(run.status, 0);
    for (const char* round : {"1", "2", "3"})
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(LinesStartingWith(run.lines, std::string("ROUND ") + round + " started").size(), 1u);
        EXPECT_EQ(LinesStartingWith(run.lines, std::string("ROUND ") + round + " ended").size(), 1u);
    }
    EXPECT_EQ(ResultLine(run).rfind("RESULT won round=3 ", 0), 0u) << ResultLine(run);
    const SScriptedRun again =
        RunScriptedGame(second, SKYRALLY_TEST_PACK_DIR, game, ScriptPath("rounds_to_target.json"));
    EXPECT_EQ(ResultLine(again), ResultLine(run));
}

// Two rounds on the shipped map end neither won nor lost, and the game's save holds round 2.
TEST(ScriptedGameGameTest, TwoRoundsLeaveTheirSave)
{
    TempFolder folder;
    const SScriptedRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("two_rounds.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=2 ", 0), 0u) << ResultLine(run);

    ProfileRegistry registry;
    registry.t.folder.Write(
        TestFileIO::DocumentFolder() + CGameProfile::GetSaveFileName(StandardGame),
        folder.Read("data/skyrally/Documents/" + CGameProfile::GetSaveFileName(StandardGame)));
    CGameProfile saved(&registry.registry);
    ASSERT_TRUE(saved.Load(StandardGame, false));
    EXPECT_EQ(saved.m_CurrentRound, 2);

    TempFolder again;
    EXPECT_EQ(ResultLine(RunScriptedGame(again, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                         ScriptPath("two_rounds.json"))),
              ResultLine(run));
}

// A map that is not there ends the script with nothing played; a script that cannot be read
// stops the launch before the game starts.
TEST(ScriptedGameGameTest, FailuresEndWithANonZeroStatus)
{
    TempFolder folder;
    const SScriptedRun missingMap =
        RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "NoSuchMap:Easy", ScriptPath("two_rounds.json"));
    EXPECT_EQ(missingMap.status, 1);
    EXPECT_EQ(ResultLine(missingMap), "RESULT none round=0 lives=0 cash=0 hash=0000000000000000");

    folder.Write("bad.json", R"(["start_round", {"wait": "soon"}])");
    const SScriptedRun badScript =
        RunScriptedGame(folder, SKYRALLY_TEST_PACK_DIR, "TestMap:Easy", folder / "bad.json");
    EXPECT_EQ(badScript.status, 2);
    EXPECT_TRUE(badScript.lines.empty());
}

// With no towers and the rounds starting themselves, the escapes end the game on the shipped map;
// the same seed loses the same way.
TEST(ScriptedGameGameTest, AnIdlePlayerLosesEveryLife)
{
    TempFolder first, second;
    const SScriptedRun run =
        RunScriptedGame(first, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("idle_loss.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ResultLine(run).rfind("RESULT lost ", 0), 0u) << ResultLine(run);
    EXPECT_NE(ResultLine(run).find(" lives=0 "), std::string::npos) << ResultLine(run);
    EXPECT_EQ(ResultLine(RunScriptedGame(second, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                         ScriptPath("idle_loss.json"))),
              ResultLine(run));
}

// Two ZodaZuzeve bought before round 1 pop all of its 18 Reds: the script's expectation after the
// round holds 800 - 2 x 160 + 18 pops + the round bonus of 100, and every life.
TEST(ScriptedGameGameTest, TwoPlacedTowersPayForThemselves)
{
    TempFolder folder;
    const SScriptedRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy", ScriptPath("two_pins.json"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "PLACED ZodaZuzeve ").size(), 2u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 5 held").size(), 1u);
    EXPECT_EQ(ResultLine(run).rfind("RESULT none round=1 lives=150 cash=598 ", 0), 0u) << ResultLine(run);
}

// A co-op host with no connection: the partner's "loaded" ends the loading screen's wait, and the
// partner's tower on a free spot is confirmed.
TEST(ScriptedGameGameTest, TheHostConfirmsAPartnerTowerOnAFreeSpot)
{
    TempFolder folder;
    const SScriptedRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy:coop=0",
                        std::string(SKYRALLY_TEST_DATA_DIR) + "/Scripts/partner_tower.json");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LinesStartingWith(run.lines, "PARTNER"), (std::vector<std::string>{"PARTNER 8", "PARTNER 18"}));
    EXPECT_EQ(LinesStartingWith(run.lines, "SENT"), (std::vector<std::string>{"SENT 19"}));
}
