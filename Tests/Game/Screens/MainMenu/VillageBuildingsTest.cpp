/*
 * Writes building lists as JSON under the asset folder of a TestFileIO and reads them back with
 * ReadVillageBuildings. One test follows a well-formed list into its records and sub-items,
 * including the values used for keys left out. The other feeds in lists that break at different
 * points and counts the records that survive, expecting a log line each time.
 */
#include "Game/Screens/MainMenu/VillageBuildings.h"

#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VillageBuildings, RecordsAndSubItemsKeepTheirOrderAndDefaults)
{
    TestFileIO files;
    files.folder.Write(TestFileIO::AssetFolder() + VillageBuildingFile, R"({"Buildings": [
        {"Screen": "GameSelectionScreen", "SpriteFile": "play.json", "Name": "LOC_PLAY", "Type": "Compound",
         "SubItems": [
           {"Type": "Present", "Position": [10, -20], "SpriteFile": "present.json", "ButtonOffset": [2.5, 4],
            "Tower": "ZodaZuzeve"},
           {"Type": "Flag", "Position": [-3, 7], "SpriteFile": "flag.json", "Radius": 12}]},
        {"Screen": "MoreGames", "SpriteFile": "news.json", "Name": "LOC_NEWS", "Type": "News"}]})");
    const std::vector<SVillageBuilding> buildings = ReadVillageBuildings(files.io.get(), VillageBuildingFile);
    ASSERT_EQ(buildings.size(), 2u);
    EXPECT_EQ(buildings[0].screen, "GameSelectionScreen");
    EXPECT_EQ(buildings[0].spriteFile, "play.json");
    EXPECT_EQ(buildings[0].name, "LOC_PLAY");
    EXPECT_EQ(buildings[0].type, "Compound");
    // Asserted, not just expected, because the lines below index both sub-items.
    ASSERT_EQ(buildings[0].subItems.size(), 2u);
    const SVillageSubItem& present = buildings[0].subItems[0];
    EXPECT_EQ(present.type, "Present");
    EXPECT_EQ(present.position, CVec2(10.0f, -20.0f));
    EXPECT_EQ(present.buttonOffset, CVec2(2.5f, 4.0f));
    // The present gives no "Radius", so this is the default; the flag's own 12 replaces it.
    EXPECT_FLOAT_EQ(present.radius, 40.0f);
    EXPECT_EQ(present.tower, "ZodaZuzeve");
    const SVillageSubItem& flag = buildings[0].subItems[1];
    EXPECT_FLOAT_EQ(flag.radius, 12.0f);
    // Without an offset the touch area sits on the sprite.
    EXPECT_EQ(flag.buttonOffset, CVec2(0.0f, 0.0f));
    // A record may leave out "SubItems": it reads as an empty list and does not end the reading,
    // as a missing "Type" does.
    EXPECT_TRUE(buildings[1].subItems.empty());
    EXPECT_EQ(buildings[1].type, "News");
}

TEST(VillageBuildings, ABadRecordEndsTheListAndKeepsTheOnesBefore)
{
    const struct
    {
        const char* name;
        const char* text;
        // Buildings returned: those ahead of the bad one. With A, B, C and no "Type" in B, only A
        // stays, so 1; the well-formed C is lost too. A bad sub-item costs its whole building,
        // hence 0 for the one-number position.
        size_t kept;
    } cases[] = {
        {"no building list", R"({"Houses": []})", 0},
        {"a file that does not parse", R"({"Buildings": [)", 0},
        {"a record without its kind",
         R"({"Buildings": [{"Screen": "A", "SpriteFile": "a.json", "Name": "N", "Type": "Compound"},
                           {"Screen": "B", "SpriteFile": "b.json", "Name": "N"},
                           {"Screen": "C", "SpriteFile": "c.json", "Name": "N", "Type": "Compound"}]})",
         1},
        {"a position of one number",
         R"({"Buildings": [{"Screen": "A", "SpriteFile": "a.json", "Name": "N", "Type": "Compound",
                            "SubItems": [{"Type": "Flag", "Position": [1], "SpriteFile": "f.json"}]}]})",
         0},
        {"a record that is not an object", R"({"Buildings": ["GameSelectionScreen"]})", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestFileIO files;
        files.folder.Write(TestFileIO::AssetFolder() + VillageBuildingFile, c.text);
        // Set up before the read, so that the line logged during it is there to check.
        LogCapture log;
        EXPECT_EQ(ReadVillageBuildings(files.io.get(), VillageBuildingFile).size(), c.kept);
        EXPECT_TRUE(log.Contains("stops at a bad value"));
    }
}
