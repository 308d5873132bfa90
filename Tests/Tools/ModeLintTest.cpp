/*
 * Runs CheckModeFiles over small packs written to a temporary folder and compares the reported
 * issues with the expected text. Each test lays out its files and calls Messages, which turns
 * every issue into one "path: message" string. Packs that test some other file also hold
 * GoodDefault, because a missing or incomplete Default.mode is an issue of its own and would mix
 * with the one under test.
 */
#include "skylint/ModeLint.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const std::string Folder = "Assets/JSON/GameModeDefinitions/";
// Sets the keys the first mode file must have. Leaving one out, as a later test does with
// "SpeedModifier", is reported, so a newly required key has to be added here as well.
const std::string GoodDefault = R"({"Rules":{"CanEarnMoney":true,"CanSave":true,"PauseBetweenRounds":true,
    "TargetRound":54,"CashPerPopModifier":1.0,"SpeedModifier":1.0}})";

// Keeps the order in which the checker found the issues; comparisons with a whole vector depend on
// it.
std::vector<std::string> Messages(const TempFolder& root)
{
    std::vector<SLintIssue> issues;
    CheckModeFiles(root.Path(), issues);
    std::vector<std::string> messages;
    for (const SLintIssue& issue : issues)
        messages.push_back(issue.path + ": " + issue.message);
    return messages;
}
} // namespace

TEST(ModeLintTest, AcceptsTheShippedShapes)
{
    TempFolder root;
    root.Write(Folder + "Default/Default.mode", GoodDefault);
    // Has one example of each shape: a number, an object keyed by type, a list of names, a list of
    // objects, a pair of integers and a list of 15 integers. It repeats none of the keys in the
    // default file, which shows that only the first file must set them.
    root.Write(Folder + "Difficulty/Hard.mode", R"({"Rules":{"PriceModifier":1.1,
        "PuffetInitialHealthModifier":{"Ceramic":1.15},"LockedTowers":["ZodaZuzeve"],
        "CashRoundModifiers":[{"Round":1,"Mod":1.0}],"LockedUpgrades":[{"Type":"TackTower","Upgrades":[2,0]}],
        "PuffetLevelOffsets":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]},"Setup":{}})");
    EXPECT_TRUE(Messages(root).empty());
}

TEST(ModeLintTest, ReportsWhatTheRulesReaderWouldMisread)
{
    struct Case
    {
        const char* file;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Maps/a.mode", R"({"Setup":{}})", "no \"Rules\" object"},
        {"Maps/b.mode", R"({"Rules":{"LockedTowers":["Nobody"]}})",
         "\"LockedTowers\": \"Nobody\" is not a known type"},
        {"Maps/c.mode", R"({"Rules":{"PuffetsForcedCamo":[3]}})",
         "\"PuffetsForcedCamo\": a name must be a string"},
        {"Maps/d.mode", R"({"Rules":{"PuffetInitialHealthModifier":{"Redd":2}}})",
         "\"PuffetInitialHealthModifier\": \"Redd\" is not a known type"},
        {"Maps/e.mode", R"({"Rules":{"CashRoundModifiers":[{"Round":3}]}})",
         "\"CashRoundModifiers\": an entry lacks \"Mod\""},
        {"Maps/f.mode", R"({"Rules":{"LockedUpgrades":[{"Type":"TackTower","Upgrades":[1]}]}})",
         "\"LockedUpgrades\": \"Upgrades\" must hold two integers"},
        {"Maps/g.mode", R"({"Rules":{"PuffetLevelOffsets":[1,2]}})",
         "\"PuffetLevelOffsets\" must hold 15 integers"},
        {"Maps/h.mode", "[1]", "not a JSON object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        TempFolder root;
        root.Write(Folder + "Default/Default.mode", GoodDefault);
        root.Write(Folder + c.file, c.text);
        // Comparing the whole list also proves that one wrong value gives one message and that the
        // default file adds none.
        EXPECT_EQ(Messages(root), std::vector<std::string>{Folder + c.file + ": " + c.message});
    }
}

TEST(ModeLintTest, TheFirstFileSetsTheKeysWithoutDefault)
{
    TempFolder root;
    root.Write(Folder + "Default/Default.mode", R"({"Rules":{"CanEarnMoney":true,"CanSave":true,
        "PauseBetweenRounds":true,"TargetRound":54,"CashPerPopModifier":1.0}})");
    EXPECT_EQ(Messages(root),
              std::vector<std::string>{Folder + "Default/Default.mode: the first mode file must set "
                                                "\"SpeedModifier\""});
    TempFolder empty;
    empty.Write(Folder + "Maps/x.mode", R"({"Rules":{}})");
    // Without Default.mode the checker reports just that. The empty "Rules" in x.mode is not
    // blamed for the keys the default would have set.
    EXPECT_EQ(Messages(empty), std::vector<std::string>{Folder + "Default/Default.mode: missing"});
}

TEST(ModeLintTest, MissionsNameAMapTheirTextsAndOnlyRulesTheGameReads)
{
    TempFolder root;
    root.Write(Folder + "Default/Default.mode", GoodDefault);
    root.Write("Assets/JSON/LevelDefinitions/zedezo_lane/zedezo_lane.map", "{}");
    // The same text serves as a .txt mission and a .mode special mission, so both places are held
    // to the same rules.
    const std::string good =
        R"({"wm_description":"LOC_D","wm_track":"zedezo_lane","Rules":{"TowerLifespan":8}})";
    root.Write(Folder + "missions/0.txt", good);
    root.Write(Folder + "special_missions/short_lived.mode", good);
    // An event's rules in the same folder are no mission.
    root.Write(Folder + "special_missions/the_crucible.mode", R"({"Rules":{"CrucibleLimit":3}})");
    EXPECT_TRUE(Messages(root).empty());
    root.Write(Folder + "missions/1.txt", R"({"wm_description":"LOC_D","wm_track":"nowhere","Rules":{}})");
    // Three faults in one file: no description, a rule name that differs from "TowerLifespan" by
    // one capital letter, and an unknown tower. Each must be reported, so the check may not stop
    // at the first.
    root.Write(Folder + "missions/2.txt", R"({"wm_track":"zedezo_lane","Rules":{"TowerLifeSpan":8,
        "LockedTowers":["Nobody"]}})");
    const std::vector<std::string> messages = Messages(root);
    const std::vector<std::string> expected = {
        Folder + "missions/1.txt: \"wm_track\": \"nowhere\" is not a map",
        Folder + "missions/2.txt: a mission must name its \"wm_description\"",
        Folder + "missions/2.txt: \"Rules\": \"TowerLifeSpan\" is not a rule the game reads",
        Folder + "missions/2.txt: \"LockedTowers\": \"Nobody\" is not a known type",
    };
    // Messages are looked up one by one, so their order is free; the size check afterwards catches
    // extra ones.
    for (const std::string& message : expected)
        EXPECT_NE(std::find(messages.begin(), messages.end(), message), messages.end()) << message;
    EXPECT_EQ(messages.size(), expected.size());
}
