#include "TestPaths.h"
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// What skydef prints for the arguments on the shipped content, read through the data archive.
std::vector<std::string> RunSkyDef(const std::string& arguments, int expectedStatus = 0)
{
    const std::string command = std::string(SKYRALLY_SKYDEF) + " --asset-root " + SKYRALLY_ASSET_ROOT + " " +
                                arguments + " 2>/dev/null";
    std::vector<std::string> lines;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), expectedStatus) << command;
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> Unlocked(const std::vector<std::string>& lines)
{
    std::vector<std::string> towers;
    for (const std::string& line : lines)
        if (line.rfind("unlock ", 0) == 0 && line.find(" path 0 level 0") != std::string::npos)
            towers.push_back(line.substr(7, line.find(' ', 7) - 7));
    return towers;
}
} // namespace

TEST(SkyDefGameTest, PrintsATowerAsTheGameReadsIt)
{
    const std::vector<std::string> lines = RunSkyDef("tower ZodaZuzeve");
    for (const char* expected : {"price 180", "rank 1", "placement land radius 9.0", "mode First",
                                 "slot 0 ZodaZuzeve type ZodaZuzeve range 64.0 cooldown 0.85 fire_delay 0.10",
                                 "  task [0] MultiFire", "  task [0,0] Projectile", "  task [0,0,0] Damage",
                                 "path A levels 4 prices 120,230,900,3400", "stop none"})
        EXPECT_TRUE(Has(lines, expected)) << expected;
    RunSkyDef("tower Pontoon", 1);
    RunSkyDef("tower", 2);
}

TEST(SkyDefGameTest, ANewProfileUnlocksTowersByRank)
{
    EXPECT_EQ(Unlocked(RunSkyDef("unlocks --rank 1")), (std::vector<std::string>{"ZodaZuzeve", "TackTower"}));
    EXPECT_EQ(
        Unlocked(RunSkyDef("unlocks --rank 3")),
        (std::vector<std::string>{"ZodaZuzeve", "TackTower", "SniperZedezo", "BombTower", "RoadSpikes"}));
    RunSkyDef("unlocks --rank three", 2);
}
