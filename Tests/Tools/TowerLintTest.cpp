/*
 * Runs the tower checks over small packs written to a temporary folder and compares the issues
 * they report. LintTower builds the text of a tower, TowerLintPack writes a consistent pack around
 * it, and a test then replaces or adds a file before it asks for the messages. Messages flattens
 * the issues to "path: message" lines, which ExpectMessage searches for a fragment. Tests of good
 * input compare with an empty list instead, so an unexpected issue fails them. The last test
 * checks the towers of a real pack folder and uses none of these helpers.
 */
#include "skylint/TowerLint.h"
#include "TestPaths.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Ends with a slash because file names are appended as they are; a table row can also start with
// "../" to reach a neighbouring folder.
const std::string TowerFolder = "Assets/JSON/TowerDefinitions/";

// A tower with one level on each path; extra replaces keys (written after the base ones, the
// last of a repeated key wins).
std::string LintTower(const std::string& name, const std::string& extra = "")
{
    // The name fills both "TypeName" and "DefaultWeapons", so another name changes the two
    // together. The base text ends without a comma, so extra has to begin with one: ",
    // \"BaseCost\": 183" leaves 180 and then 183 in the object, and the later one counts.
    return R"({"TypeName": ")" + name + R"(", "TargetingMode": "First", "TargetIsWeaponOrigin": false,
      "DefaultWeapons": [")" +
           name + R"("], "Icon": "i", "BaseCost": 180, "RankToUnlock": 1,
      "Upgrades": [["T_A1"], ["T_B1"]], "UpgradePrices": [[50], [50]], "UpgradeGateway": [[{"Rank": 1, "XP": 0}], [{"Rank": 1, "XP": 0}]],
      "CanBePlacedInWater": false, "CanBePlacedOnLand": true, "CanBePlacedOnPath": false,
      "PlacementRadius": 9, "CanTargetCamo": false, "RotatesToTarget": true)" +
           extra + "}";
}

// A consistent pack with one tower.
struct TowerLintPack
{
    // The files depend on each other: the cache list names the tower file, the default weapon
    // needs its file in the tower's weapon folder, and T_A1 and T_B1 must be defined in the
    // upgrade file. A change to one of them alone is enough to raise an issue.
    TowerLintPack()
    {
        root.Write(TowerFolder + "TackTower.tower", LintTower("TackTower"));
        root.Write(TowerFolder + "CacheList.json", R"({"Files": ["TackTower.tower"]})");
        root.Write("Assets/JSON/WeaponDefinitions/TackTower/TackTower.weapon", R"({"Type": "TackTower"})");
        root.Write("Assets/JSON/UpgradeDefinitions/TackTower.upgrades",
                   R"({"Upgrades": [{"Name": "T_A1"}, {"Name": "T_B1"}]})");
    }
    // Checks the folder as it is at the time of the call, so files have to be written before it.
    // Without sheets the tower's icon "i" raises no issue, though no sheet holding it is given.
    std::vector<std::string> Messages(const CSkyLint::SheetIndex* sheets = nullptr) const
    {
        std::vector<SLintIssue> issues;
        CheckTowerFiles(root.Path(), issues, sheets);
        std::vector<std::string> messages;
        for (const SLintIssue& issue : issues)
            messages.push_back(issue.path + ": " + issue.message);
        return messages;
    }
    // Tests write through this member to spoil or extend the consistent pack.
    TempFolder root;
};

// Passes when at least one message contains the fragment. Further messages are allowed, since one
// wrong value can break more than one rule. On failure the whole list is printed, which shows how
// a message was really worded.
void ExpectMessage(const std::vector<std::string>& messages, const std::string& expected)
{
    const bool found =
        std::any_of(messages.begin(), messages.end(),
                    [&](const std::string& m) { return m.find(expected) != std::string::npos; });
    EXPECT_TRUE(found) << testing::PrintToString(messages);
}
} // namespace

TEST(TowerLintTest, AcceptsAConsistentTower)
{
    // Comparing the list itself, not its size, makes a failure print the unwanted messages.
    EXPECT_EQ(TowerLintPack().Messages(), std::vector<std::string>{});
}

TEST(TowerLintTest, ReportsWhatTheTowerReaderWouldMisread)
{
    // A file name the pack already has replaces the consistent file. A new name adds one:
    // BombTower.tower is correct in itself, but the cache list does not mention it, and that is
    // the issue expected.
    const struct
    {
        // Relative to TowerFolder, not to the root of the pack.
        const char* file;
        std::string text;
        // A fragment of "path: message", so a row can include the path, as the CacheList.json row
        // does, or leave it out.
        const char* expected;
    } cases[] = {
        {"TackTower.tower", LintTower("TackTower", R"(, "TargetingMode": "Frist")"),
         "\"TargetingMode\" \"Frist\" is not a target mode"},
        {"TackTower.tower", LintTower("TackTower", R"(, "DefaultWeapons": ["TakTower"])"),
         "weapon \"TakTower\" is not a known weapon name"},
        {"TackTower.tower", LintTower("TackTower", R"(, "DefaultWeapons": ["DartStorm"])"),
         "weapon \"DartStorm\" has no file TackTower/DartStorm.weapon"},
        {"TackTower.tower", LintTower("BombTower"), "the file must be named after its \"TypeName\""},
        {"TackTower.tower", LintTower("TackTower", R"(, "RotatesToTarget": "yes")"),
         "the reader stops at \"RotatesToTarget\""},
        {"TackTower.tower", LintTower("TackTower", R"(, "UpgradePrices": [[50, 60], [50]])"),
         "\"UpgradePrices\" path A has 2 entries for 1 upgrades"},
        {"TackTower.tower",
         LintTower("TackTower", R"(, "Upgrades": [["T_A1", "a", "b", "c", "d"], ["T_B1"]])"),
         "\"Upgrades\" path A has 5 levels, at most 4"},
        {"TackTower.tower", LintTower("TackTower", R"(, "Upgrades": [["T_A1"], ["T_B2"]])"),
         "upgrade \"T_B2\" is not defined in TackTower.upgrades"},
        {"TackTower.tower", LintTower("TackTower", R"(, "BaseCost": 183)"),
         "\"BaseCost\" 183 is not a multiple of 5"},
        {"TackTower.tower", LintTower("TackTower", R"(, "UpgradePrices": [[52], [50]])"),
         "upgrade price 52 is not a multiple of 5"},
        {"BombTower.tower", LintTower("BombTower"), "CacheList.json: does not list BombTower.tower"},
        {"../WeaponDefinitions/TackTower/Spurs.weapon", R"({"Type": "Spurs"})",
         "\"Type\" \"Spurs\" is not a known weapon name"},
    };
    for (const auto& c : cases)
    {
        // The rows share one expectation, so the trace tells which of them failed.
        SCOPED_TRACE(c.expected);
        // A new pack for each row keeps a file added by one row, such as BombTower.tower, out of
        // the next.
        TowerLintPack pack;
        // For the last row the path climbs out of TowerDefinitions and ends at
        // Assets/JSON/WeaponDefinitions/TackTower/Spurs.weapon.
        pack.root.Write(TowerFolder + c.file, c.text);
        ExpectMessage(pack.Messages(), c.expected);
    }
}

// Upgrade files go through the game's upgrade reader; what it leaves to the upgrade is checked
// here.
TEST(TowerLintTest, UpgradeFilesAreCheckedAsTheUpgradesReadThem)
{
    // Names no "SlotIndex", so it counts for slot 0, as the last row of the table below shows.
    const std::string taskFragment = R"({"TaskUpgrade": []})";
    // Left open on purpose: neither the "WeaponUpgrades" array nor the object is closed, so that a
    // row can add another element before "]}". Slot 0 gets one task upgrade from "WeaponUpgrade"
    // and three from the list, four in all; the fifth belongs to slot 1.
    const std::string fourOnSlotZero =
        R"({"Name": "T_A1", "WeaponUpgrade": {"TaskUpgrade": []}, "WeaponUpgrades": [)" + taskFragment +
        ", " + taskFragment + ", " + taskFragment + R"(, {"SlotIndex": 1, "TaskUpgrade": []})";
    {
        // The accepted side of the limit. The entry holds five task upgrades, but the count is
        // kept per slot: four for slot 0 and one for slot 1 raise nothing.
        TowerLintPack pack;
        pack.root.Write("Assets/JSON/UpgradeDefinitions/TackTower.upgrades",
                        R"({"Upgrades": [)" + fourOnSlotZero + R"(]}, {"Name": "T_B1"}]})");
        EXPECT_EQ(pack.Messages(), std::vector<std::string>{});
    }
    const struct
    {
        // The complete object for T_A1. The loop adds T_B1 after it, so path B of the tower still
        // finds its upgrade and the issue comes from T_A1. The last row adds one fragment to the
        // open text, which makes 4 + 1 = 5 on slot 0.
        std::string entryA1;
        const char* expected;
    } cases[] = {
        {R"({"Name": "T_A1", "TowerUpgrade": []})", "the upgrade reader refuses the file"},
        {R"({"Name": "T_A1", "TowerUpgrade": {"Weapons": {"035": "TackTower"}}})",
         "upgrade \"T_A1\": \"Weapons\" slot \"035\" is never read"},
        {R"({"Name": "T_A1", "TowerUpgrade": {"Weapons": {"1": 3}}})",
         "\"Weapons\" slot \"1\" must name a weapon"},
        {R"({"Name": "T_A1", "TowerUpgrade": {"Weapons": {"1": "DartStorm"}}})",
         "TackTower.upgrades: weapon \"DartStorm\" has no file TackTower/DartStorm.weapon"},
        {R"({"Name": "T_A1", "TowerUpgrade": {"EnableSlots": [-1]}})", "\"EnableSlots\" must be a list"},
        {R"({"Name": "T_A1", "TowerUpgrade": {"EnableSlotz": [1]}})",
         "\"TowerUpgrade\" key \"EnableSlotz\" is never read"},
        {R"({"Name": "T_A1", "TowerUpgrade": {"Replace": {"RotateToTarget": false}}})",
         "\"Replace\" key \"RotateToTarget\" is not a tower key"},
        {R"({"Name": "T_A1", "TowerUpgrade": {"Adjust": {"FiringSequence": [[0]]}}})",
         "steps given only in \"Adjust\" fail the upgrade"},
        {R"({"Name": "T_A1", "WeaponUpgrade": {"SlotIndex": "0"}})",
         "\"WeaponUpgrade\": \"SlotIndex\" must be"},
        {R"({"Name": "T_A1", "WeaponUpgrades": [{"TaskUpgrade": {}}]})",
         "a \"WeaponUpgrades\" element: \"TaskUpgrade\" must be an array"},
        {fourOnSlotZero + ", " + taskFragment + "]}",
         "path A gives the weapon in slot 0 5 task upgrades; a weapon takes at most 4 on a path"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        TowerLintPack pack;
        pack.root.Write("Assets/JSON/UpgradeDefinitions/TackTower.upgrades",
                        R"({"Upgrades": [)" + c.entryA1 + R"(, {"Name": "T_B1"}]})");
        ExpectMessage(pack.Messages(), c.expected);
    }
}

// The 21 pair keys of a tower, each picking sprite 0 but "skip", which is left out.
std::string SpriteUpgradeFile(const std::string& skip = "", const std::string& extra = "")
{
    std::string levels;
    // Five by five gives 25 pairs. The four with both digits above 2 (33, 34, 43 and 44) are
    // passed over, which leaves 21.
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 4; ++b)
        {
            const std::string pair = std::to_string(a) + std::to_string(b);
            // An empty skip equals no two-digit pair, so by default nothing more is left out.
            if ((a > 2 && b > 2) || pair == skip)
                continue;
            // The comma goes before an entry, not after it, so the list never ends in one: "00":
            // 0, "01": 0 and so on.
            levels += (levels.empty() ? "\"" : ", \"") + pair + "\": 0";
        }
    // The extra text follows the last pair and so starts with a comma. Skipping "00" and giving it
    // again in extra changes its value without repeating the key.
    return R"({"Sprites": {"0": "tack_0"}, "UpgradeLevels": {)" + levels + extra + "}}";
}

TEST(TowerLintTest, SpriteUpgradeFilesHoldEveryPairTheReaderTakes)
{
    // Names the sprite file without its folder; the test writes it under
    // TowerSpriteUpgradeDefinitions.
    const std::string withSprites = R"(, "SpriteUpgradeDefinition": "TackTower.json")";
    const std::string spriteFile = "Assets/JSON/TowerSpriteUpgradeDefinitions/TackTower.json";
    {
        TowerLintPack pack;
        pack.root.Write(TowerFolder + "TackTower.tower", LintTower("TackTower", withSprites));
        pack.root.Write(spriteFile, SpriteUpgradeFile());
        // Sprite 0 is "tack_0", which needs this compound file. An empty object is enough for the
        // check to pass.
        pack.root.Write("Assets/JSON/TowerSprites/tack_0.json", "{}");
        EXPECT_EQ(pack.Messages(), std::vector<std::string>{});
    }
    const struct
    {
        std::string file;
        const char* expected;
        // Empty for rows where the sprite file itself is wrong. The agent row needs it: its sprite
        // file is the one accepted above, but an agent reads "00" alone, so "10" becomes a key
        // that is never read.
        std::string towerExtra = "";
    } cases[] = {
        {SpriteUpgradeFile(), "\"UpgradeLevels\" \"10\" is never read (an agent reads \"00\" only)",
         R"(, "IsAgent": true)"},
        {SpriteUpgradeFile("42"), "\"UpgradeLevels\" lacks pair \"42\" (the reader stops there)"},
        {SpriteUpgradeFile("", R"(, "33": 0)"), "\"UpgradeLevels\" \"33\" is never read"},
        {SpriteUpgradeFile("", R"(, "5": 0)"), "\"UpgradeLevels\" \"5\" is never read"},
        {SpriteUpgradeFile("00", R"(, "00": 1)"), "\"00\" picks sprite 1, which \"Sprites\" does not name"},
        {SpriteUpgradeFile("00", R"(, "00": 30)"), "\"00\" must be a sprite index from 0 to 29"},
        {R"({"Sprites": {"0": "tack_0", "30": "x"}, "UpgradeLevels": {"00": 0}})",
         "\"Sprites\" \"30\" is not an index from 0 to 29"},
        {R"({"Sprites": {"0": "tack_9"}, "UpgradeLevels": {"00": 0}})",
         "\"Sprites\" \"0\": compound tack_9.json does not exist"},
        {R"({"Sprites": {"0": "tack_0"}})", "needs \"Sprites\" and \"UpgradeLevels\" objects"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        TowerLintPack pack;
        pack.root.Write(TowerFolder + "TackTower.tower", LintTower("TackTower", withSprites + c.towerExtra));
        pack.root.Write(spriteFile, c.file);
        // The one compound in the pack, so a sprite file that names tack_9 points at nothing.
        pack.root.Write("Assets/JSON/TowerSprites/tack_0.json", "{}");
        ExpectMessage(pack.Messages(), c.expected);
    }
}

TEST(TowerLintTest, EveryPictureATowerNamesIsInItsSheet)
{
    // The pictures of the tower are spread over three sheets: the icon and the upgrade avatars in
    // in_game_hud, the upgrade icons in upgrade_icons and "FE_Avatar" in upgrades_popup.
    TowerLintPack pack;
    pack.root.Write(TowerFolder + "TackTower.tower",
                    LintTower("TackTower", R"(, "FE_Avatar": "p", "UpgradeIcons": [["u_a1"], ["u_b1"]],
                                              "UpgradeAvatars": [["i"], ["v_b1"]])"));
    // No key of the tower names "i_greyed", yet the check asks for it next to the icon "i", as the
    // first round below shows.
    const CSkyLint::SheetIndex sheets = {{"in_game_hud", {"i", "i_greyed", "v_b1"}},
                                         {"upgrade_icons", {"u_a1", "u_b1"}},
                                         {"upgrades_popup", {"p"}}};
    EXPECT_EQ(pack.Messages(&sheets), std::vector<std::string>{});
    for (const auto& [sheet, sprite] :
         std::vector<std::pair<std::string, std::string>>{{"in_game_hud", "i_greyed"},
                                                          {"in_game_hud", "v_b1"},
                                                          {"upgrade_icons", "u_b1"},
                                                          {"upgrades_popup", "p"}})
    {
        SCOPED_TRACE(sprite);
        // A copy for each round, so that exactly one sprite is absent at a time.
        CSkyLint::SheetIndex without = sheets;
        without[sheet].erase(sprite);
        // The full list is compared: one absent sprite has to give one issue, with the right sheet
        // in it, and nothing else.
        EXPECT_EQ(pack.Messages(&without),
                  std::vector<std::string>{"Assets/JSON/TowerDefinitions/TackTower.tower: sprite \"" +
                                           sprite + "\" is not in sheet '" + sheet + "'"});
    }
}

TEST(TowerLintTest, TheTestPackTowersPass)
{
    std::vector<SLintIssue> issues;
    // Called without sheets, so this run does not look up pictures.
    CheckTowerFiles(SKYRALLY_TEST_PACK_DIR, issues);
    // ADD_FAILURE does not end the test, so a single run lists all the issues of the pack.
    for (const SLintIssue& issue : issues)
        ADD_FAILURE() << issue.path << ": " << issue.message;
}
