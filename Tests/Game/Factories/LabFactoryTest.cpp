/*
 * Checks how lab definition files turn into records and how experience turns into a lab level.
 * LabFiles wires a lab factory into a test registry and writes JSON where the factory looks for
 * it, so a test can go from text to record in one call. The tests then follow the record through a
 * full file, through files that stop being readable partway, and through the level lookup on its
 * gateways.
 */
#include "Game/Factories/LabFactory.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
struct LabFiles : ProfileRegistry
{
    LabFiles()
    {
        // The lab must be in the registry before the pointers are handed out, or the hand-out
        // would pass it over.
        registry.m_pLabFactory = &lab;
        registry.DistributeSystemPointers();
    }
    // The lab is a member of the derived struct and dies before the base's registry, so the
    // registry's pointer is cleared while both still exist.
    ~LabFiles() { registry.m_pLabFactory = nullptr; }
    SLabInfo* Read(const std::string& name, const std::string& json)
    {
        t.folder.Write(TestFileIO::AssetFolder() + CLabFactory::LabFolder + name, json);
        return lab.GetInfo(name);
    }
    CLabFactory lab;
};
} // namespace

TEST(LabFactory, ReadsTheItemAndItsLevels)
{
    LabFiles world;
    world.CopyFromPack("LabDefinitions/TestLab.json");
    const SLabInfo* info = world.lab.GetInfo("TestLab.json");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name, "TestLab");
    EXPECT_EQ(info->LevelDescription, "LOC_TEST_LAB_LEVEL");
    EXPECT_EQ(info->Icon, "test_lab_icon");
    // The outer parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ(info->LevelGateway, (std::vector<uint32_t>{100, 200, 300}));
    ASSERT_EQ(info->Upgrades.size(), 3u);
    EXPECT_TRUE(info->Upgrades[0].HasModifier);
    EXPECT_FLOAT_EQ(info->Upgrades[0].Modifier.ModifyTargetRange(100.0f), 110.0f);
    EXPECT_EQ(info->Upgrades[0].DisplayValueString, "+10");
    EXPECT_FALSE(info->Upgrades[1].HasModifier);
    EXPECT_EQ(info->Upgrades[1].FactoryData.at("Setup").get_obj().at("Health").get_int(), 5);
    EXPECT_EQ(info->Upgrades[2].Modifier.TargetMode, 1024u);
    EXPECT_EQ(world.lab.Instantiate(world.lab.GetInfo("TestLab.json"), 0), nullptr);

    // The level is the number of gateways reached, with a gateway's own value counting as reached.
    // With 100, 200 and 300, an experience of 99 reaches none, 299 reaches two and 300 all three;
    // 5000 stays at 3 because there is no further gateway.
    const struct
    {
        uint32_t experience, level;
    } levels[] = {{0, 0}, {99, 0}, {100, 1}, {150, 1}, {299, 2}, {300, 3}, {5000, 3}};
    for (const auto& l : levels)
        EXPECT_EQ(info->GetLevel(l.experience), l.level) << l.experience;
}

TEST(LabFactory, ReadingStopsAtABadKeyAndKeepsWhatCameBefore)
{
    LabFiles world;
    LogCapture log;
    // The missing Icon is met after LevelDescription and before the gateways, so the order that
    // matters is the factory's reading order. The valid gateway and upgrade in the text are
    // therefore not kept.
    const SLabInfo* noIcon = world.Read("NoIcon.json", R"({"Name": "N", "Description": "D",
        "LevelDescription": "L", "LevelGateway": [1], "Upgrades": [{}]})");
    ASSERT_TRUE(noIcon);
    EXPECT_EQ(noIcon->LevelDescription, "L");
    EXPECT_TRUE(noIcon->LevelGateway.empty());
    EXPECT_TRUE(noIcon->Upgrades.empty());
    EXPECT_TRUE(log.Contains("LabDefinitions/NoIcon.json: reading stops"));

    const SLabInfo* badLevel = world.Read("BadLevel.json", R"({"Name": "N", "Description": "D", "Icon": "i",
        "LevelGateway": [1, 2], "Upgrades": [{"TowerModifier": {}}, 3, {}]})");
    ASSERT_EQ(badLevel->Upgrades.size(), 1u) << "the level that is not an object ends reading";
    EXPECT_TRUE(badLevel->Upgrades[0].HasModifier);
    EXPECT_FLOAT_EQ(badLevel->Upgrades[0].Modifier.ModifyTargetRange(7.0f), 7.0f)
        << "an empty modifier is neutral";

    const SLabInfo* empty = world.Read("Empty.json", R"({"Name": "N", "Description": "D", "Icon": "i",
        "LevelGateway": [10], "Upgrades": []})");
    EXPECT_EQ(empty->GetLevel(10), 1u);
    EXPECT_TRUE(empty->Upgrades.empty());
    // Text that does not parse still yields a record, with its name empty, so a caller can't tell
    // the failure by a null pointer.
    EXPECT_TRUE(world.Read("Missing.json", "not json")->Name.empty());
}
