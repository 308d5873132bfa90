/*
 * Checks the loaders that turn the icon files into lookup tables for abilities and agents. Each
 * test writes a JSON file into a temporary asset folder, loads it and compares the resulting
 * table. The ability cases are mostly damaged files and cover how much survives and what is
 * logged. The agent test covers ordering, repeated types and the default for a missing field.
 */
#include "Game/Screens/Upgrade/AbilityIconTables.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SIconFileCase
{
    const char* name;
    const char* text;
    AbilityIconTable abilities;
    const char* logged; // null: nothing logged
};

TEST(AbilityIconTablesTest, AbilityFilesKeepWhatTheyCanRead)
{
    // The ability table is keyed by the weapon type's integer value, hence the casts.
    const auto bank = static_cast<int32_t>(WeaponType::ZedezoBank);
    const auto blade = static_cast<int32_t>(WeaponType::BladeMaelstrom);
    // A bad entry ends the reading but keeps what came before, so "d" is never reached and
    // ZedezoBank stays "a". An unknown type loses only its own entry, and reading goes on.
    const std::vector<SIconFileCase> cases = {
        {"the last entry of a type wins",
         R"({"Items":[{"Type":"ZedezoBank","Icon":"a"},{"Type":"BladeMaelstrom","Icon":"b"},{"Type":"ZedezoBank","Icon":"c"}]})",
         {{bank, "c"}, {blade, "b"}},
         nullptr},
        {"an empty list", R"({"Items":[]})", {}, nullptr},
        {"a file that does not parse", R"({"Items":[)", {}, "stops at a bad value"},
        {"a bad third entry keeps the first two",
         R"({"Items":[{"Type":"ZedezoBank","Icon":"a"},{"Type":"BladeMaelstrom","Icon":"b"},{"Type":"ZedezoBank"},{"Type":"ZedezoBank","Icon":"d"}]})",
         {{bank, "a"}, {blade, "b"}},
         "stops at a bad value"},
        {"a mistyped icon", R"({"Items":[{"Type":"ZedezoBank","Icon":7}]})", {}, "stops at a bad value"},
        {"a type that is no weapon type is dropped, not taken as type 0",
         R"({"Items":[{"Type":"NoSuchWeapon","Icon":"x"},{"Type":"ZedezoBank","Icon":"a"}]})",
         {{bank, "a"}},
         "no such weapon type"},
    };
    for (const SIconFileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has its own folder and table, so nothing carries over from the file before.
        TestFileIO files;
        files.folder.Write(TestFileIO::AssetFolder() + AbilityIconsFile, c.text);
        LogCapture log;
        AbilityIconTable table;
        LoadAbilityIcons(files.io.get(), AbilityIconsFile, table);
        EXPECT_EQ(table, c.abilities);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST(AbilityIconTablesTest, AgentsAreKeptInTowerOrderWithDragAsTheDefault)
{
    TestFileIO files;
    files.folder.Write(TestFileIO::AssetFolder() + AgentIconsFile,
                       R"({"Items":[{"Type":"BananaFarm","Icon":"farm","AutoPlace":true},)"
                       R"({"Type":"ZodaZuzeve","Icon":"pins"},{"Type":"ZodaZuzeve","Icon":"pins2"}]})");
    AgentIconTable table;
    LoadAgentIcons(files.io.get(), AgentIconsFile, table);
    ASSERT_EQ(table.size(), 2u);
    // ZodaZuzeve comes last in the file but first in the table, which is sorted by tower type. Of
    // its two entries the later one wins.
    EXPECT_EQ(table.begin()->first, TowerType::ZodaZuzeve);
    EXPECT_EQ(table.begin()->second.Icon, "pins2");
    EXPECT_FALSE(table.begin()->second.AutoPlace);
    EXPECT_TRUE(table.at(TowerType::BananaFarm).AutoPlace);

    AbilityIconTable none;
    // Looking up a type that is not in the table gives an empty icon name.
    EXPECT_TRUE(FindAbilityIcon(none, 3).empty());
}
} // namespace
