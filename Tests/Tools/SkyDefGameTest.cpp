/*
 * Runs the skydef command-line tool as a separate process and checks the lines it prints and its
 * exit status. RunSkyDef builds the command and checks the status, then Has and Unlocked search
 * the returned lines. Most expectations compare whole printed lines, so a change to the tool's
 * wording or indentation has to be matched here.
 */
#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// What skydef prints for the arguments on the shipped content, read through the data archive.
std::vector<std::string> RunSkyDef(const std::string& arguments, int expectedStatus = 0,
                                   const std::string& root = SKYRALLY_ASSET_ROOT)
{
    // The shell splits the arguments, so one string can carry several options. Standard error is
    // discarded to keep the messages of runs that are meant to fail out of the test output.
    const std::string command =
        std::string(SKYRALLY_SKYDEF) + " --asset-root " + root + " " + arguments + " 2>/dev/null";
    const SCommandRun run = RunCommand(command);
    // EXPECT is needed because ASSERT macros only work in functions returning void; after a wrong
    // status the lines are still returned.
    EXPECT_EQ(run.status, expectedStatus) << command;
    return run.lines;
}

// The match covers the whole line, leading spaces included.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Takes the name between "unlock " (7 characters) and the next space: in "unlock TackTower path 0
// level 0" that space is at 16, so 9 characters are kept. Only level 0 of path 0 counts, and the
// printed order is kept.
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
    // The bracketed numbers give the position at each depth, so [0,0,0] is the first child of the
    // first child of the first task.
    for (const char* expected : {"price 180", "rank 1", "placement land radius 9.0", "mode First",
                                 "slot 0 ZodaZuzeve type ZodaZuzeve range 64.0 cooldown 0.85 fire_delay 0.10",
                                 "  task [0] MultiFire", "  task [0,0] Projectile", "  task [0,0,0] Damage",
                                 "path A levels 4 prices 120,230,900,3400", "stop none"})
        EXPECT_TRUE(Has(lines, expected)) << expected;
    RunSkyDef("tower WizardLord", 1); // a tower name the pack ships no definition for
    // Status 2 stands for a command line the tool can't use, status 1 for a name without a
    // definition.
    RunSkyDef("tower", 2);
}

// A task object the game cannot make a task of (here a "Damage" without its "DamageType") keeps
// its place in the tree, marked.
TEST(SkyDefGameTest, ANodeWithoutATaskIsMarked)
{
    TempFolder root;
    std::ifstream tower(SKYRALLY_TEST_DATA_DIR "/pack/JSON/TowerDefinitions/TestTower.tower");
    std::stringstream text;
    text << tower.rdbuf();
    root.Write("Assets/JSON/TowerDefinitions/TestTower.tower", text.str());
    // The two tasks differ only in "DamageType", so the mark on the first has one possible cause,
    // and the second must still be numbered 1.
    root.Write("Assets/JSON/WeaponDefinitions/TestTower/TestWeapon.weapon",
               R"({"Type": "TestWeapon", "TargetRange": 100, "CooldownTime": 1, "FireDelayTime": 0,
               "Tasks": [{"Type": "Damage", "Amount": 1}, {"Type": "Damage", "Amount": 1, "DamageType": "Piercing"}]})");
    const std::vector<std::string> lines = RunSkyDef("tower TestTower", 0, root.Path());
    EXPECT_TRUE(Has(lines, "  task [0] Damage (no task)"));
    EXPECT_TRUE(Has(lines, "  task [1] Damage"));
}

TEST(SkyDefGameTest, ANewProfileUnlocksTowersByRank)
{
    EXPECT_EQ(Unlocked(RunSkyDef("unlocks --rank 1")), (std::vector<std::string>{"ZodaZuzeve", "TackTower"}));
    // The vectors are compared in order, so the sequence of unlocks is checked too.
    EXPECT_EQ(
        Unlocked(RunSkyDef("unlocks --rank 3")),
        (std::vector<std::string>{"ZodaZuzeve", "TackTower", "SniperZedezo", "BombTower", "RoadSpikes"}));
    RunSkyDef("unlocks --rank three", 2);
}

TEST(SkyDefGameTest, AnUpgradePairShowsTheUpgradedTree)
{
    const struct
    {
        const char* pair;
        const char* levels;
        const char* key;
    } cases[] = {{"2/0", "upgrades 2/0 levels 2/0", "    FireCount 3"},
                 {"0/2", "upgrades 0/2 levels 0/2", "    NumPersists 4"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pair);
        const std::vector<std::string> lines = RunSkyDef(std::string("tower ZodaZuzeve --pair ") + c.pair);
        EXPECT_TRUE(Has(lines, c.levels));
        EXPECT_TRUE(Has(lines, c.key));
    }
    RunSkyDef("tower ZodaZuzeve --pair 5/0", 2);
    RunSkyDef("tower ZodaZuzeve --pair 2", 2);
}

TEST(SkyDefGameTest, TheCachingRunBuildsTheTreesAFirstShotWould)
{
    const std::vector<std::string> cached = RunSkyDef("cache");
    EXPECT_EQ(cached, RunSkyDef("cache --lazy"));
    std::set<std::string> pairs;
    for (const std::string& line : cached)
    {
        EXPECT_FALSE(line.ends_with(" none")) << line;
        // The prefix is 17 characters long, and the three after it are the pair, such as "4/2".
        if (line.starts_with("cache ZodaZuzeve "))
            pairs.insert(line.substr(17, 3));
    }
    // Levels 0 to 4 on two paths make 25 pairs; the four with both paths above 2 are not built,
    // which leaves 21.
    EXPECT_EQ(pairs.size(), 21u);
    for (const char* pair : {"4/2", "2/4", "4/0"})
        EXPECT_TRUE(pairs.contains(pair)) << pair;
    for (const char* pair : {"3/3", "4/3", "3/4", "4/4"})
        EXPECT_FALSE(pairs.contains(pair)) << pair;
}
