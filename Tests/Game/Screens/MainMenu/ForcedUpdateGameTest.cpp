#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// A fresh profile launched with remote settings that ask for a newer game: when the menu is up,
// the forced update asks once for that minimum, in the game's "MoreGames" popup.
TEST(ForcedUpdateGameTest, AMinimumAboveTheGamesVersionAsksForTheUpdateOnce)
{
    TempFolder folder;
    {
        std::ofstream settings(folder / "settings.json");
        settings << R"({"versions": {"minimum": 990000}})";
    }
    const SCommandRun run =
        RunLauncher(folder, "--headless --fixed-dt 0.05 --frames 300 --settings-file " + (folder / "settings.json"));
    ASSERT_EQ(run.status, 0);
    std::ifstream log(folder / "cache/skyrally/skyrally.log");
    int decided = 0;
    for (std::string line; std::getline(log, line);)
    {
        if (line.find("is below the minimum 990000") == std::string::npos)
            continue;
        ++decided;
        EXPECT_NE(line.find("the update is asked for"), std::string::npos) << line;
    }
    EXPECT_EQ(decided, 1);
}
