#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
// The log's lines about the money chest.
std::vector<std::string> ChestLines(const TempFolder& folder)
{
    std::ifstream log(folder / "cache/skyrally/skyrally.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        if (line.find("Money chest: ") != std::string::npos)
            lines.push_back(line.substr(line.find("Money chest: ")));
    return lines;
}
} // namespace

// From a fresh profile the player closes the welcome, glides to the chest and opens it: the
// day's reward is collected and saved, and its popup shows. The same launch again finds the
// chest closed until the next midnight, and its popup shows the wait.
TEST(VillageChestGameTest, TheChestIsCollectedOnceADay)
{
    TempFolder folder;
    const std::string arguments = "--headless --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z --script " +
                                  ScriptPath("village_chest.json");
    const SCommandRun first = RunLauncher(folder, arguments, "TZ=UTC");
    ASSERT_EQ(first.status, 0) << ResultLine(first);
    std::vector<std::string> chest = ChestLines(folder);
    ASSERT_EQ(chest.size(), 1u);
    EXPECT_EQ(chest[0].rfind("Money chest: collected, 20 zedezo money and 0 tokens", 0), 0u) << chest[0];

    const SCommandRun second = RunLauncher(folder, arguments, "TZ=UTC");
    ASSERT_EQ(second.status, 0) << ResultLine(second);
    chest = ChestLines(folder);
    ASSERT_EQ(chest.size(), 1u) << "each launch keeps a log of its own";
    EXPECT_EQ(chest[0].rfind("Money chest: closed until ", 0), 0u) << chest[0];
}
