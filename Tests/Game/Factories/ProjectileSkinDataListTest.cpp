/*
 * Checks how projectile skin lists are built, looked up and merged. One test builds lists from a
 * folder at start-up, one from JSON arrays passed in directly, and the last lays skins over a base
 * record. A list answers by ID or by position, and both depend on a build that succeeded. The
 * return value of a build says whether anything was built, not whether the list is usable, so the
 * tests check the two apart.
 */
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
json_spirit::mArray SkinArray(const std::string& json)
{
    json_spirit::mValue value;
    json_spirit::read(json, value);
    return value.get_array();
}

using tMap = std::map<std::string, SSpriteReplacement>;
} // namespace

TEST(ProjectileSkinDataList, FolderSkinsAreIndexedByIdOrFileName)
{
    ProfileRegistry world;
    // The cache list is copied along with the skins it lists, and all of it must be in place
    // before the start-up caching below reads the folder.
    for (const char* file : {"CacheList.json", "Alpha.json", "BetaSkin.json", "Gamma.json"})
        world.CopyFromPack(std::string("TowerSkinDefinitions/") + file);
    LogCapture log;
    world.registry.CacheStartUpDefinitions();
    CProjectileSkinDataList& skins = *world.registry.m_pTowerSkins;
    EXPECT_TRUE(skins.IsInitialised());
    EXPECT_TRUE(skins.HasInfo("Alpha")) << "no ID: the file's base name";
    EXPECT_TRUE(skins.HasInfo("BetaSkin"));
    EXPECT_FALSE(skins.HasInfo("GammaSkin")) << "a tag that is not a string leaves the skin out";
    EXPECT_TRUE(log.Contains("TowerSkins: skin GammaSkin left out"));
    // The counts below show that a bad member costs just itself, while the bad tag in Gamma costs
    // the whole skin.
    const SProjectileSkinInfo* beta = skins.GetInfo("BetaSkin", true);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->MedallionCost, 3u);
    EXPECT_EQ(beta->TowerMap.size(), 2u) << "a member that is not an object is skipped";
    EXPECT_EQ(beta->ProjectileMap.at("pin"), (SSpriteReplacement{"gold_", "pin", "InGame"}));
    EXPECT_EQ(skins.GetInfo("Alpha", true)->Tags, std::vector<std::string>{"plain"});
    EXPECT_EQ(skins.GetSkinForTower("TestTower"), skins.GetInfo("Alpha", false))
        << "the lowest ID of the two";
    EXPECT_EQ(skins.GetSkinForTower("TackTower"), nullptr);
    EXPECT_EQ(skins.GetInfo("NoSuchSkin", false), nullptr);
    EXPECT_FALSE(skins.BuildFromFolderData(CProjectileSkinDataList::TowerSkinFolder, &world.registry))
        << "every listed skin is there already";

    const CProjectileSkinDataList& none = *world.registry.m_pProjectileSkins;
    EXPECT_EQ(none.GetEntryCount(), 0u);
    EXPECT_TRUE(none.IsInitialised()) << "a missing cache list still counts as built";
}

TEST(ProjectileSkinDataList, ArraysRebuildOnlyWhenTheyChange)
{
    CProjectileSkinDataList skins;
    skins.ListName = "Skins";
    // Two entries share the ID A and the third has none. The lookup by ID can give one of the
    // first two, but the lookup by position still reaches all three, so the entry count is 3 and
    // position 0 holds the earlier A with its cost of 1.
    const json_spirit::mArray array =
        SkinArray(R"([{"ID": "A", "Cost": 1}, {"ID": "A", "Cost": 2}, {"Cost": 3}])");
    LogCapture log;
    ASSERT_TRUE(skins.RebuildCache(array, false));
    EXPECT_TRUE(log.Contains("A entry already exists in list (Skins) with that name (A)!"));
    EXPECT_EQ(skins.GetInfo("A", true)->Cost, 2u) << "the later entry takes the index";
    EXPECT_EQ(skins.GetEntryCount(), 3u);
    EXPECT_EQ(skins.GetInfo(0u)->Cost, 1u);
    // Positions run from 0 to 2 here, so 3 is the first one outside; it gives null and a log line.
    EXPECT_EQ(skins.GetInfo(3u), nullptr);
    EXPECT_TRUE(log.Contains("_uiIndex (3) out of bounds"));

    EXPECT_FALSE(skins.RebuildCache(array, false)) << "the same array again";
    EXPECT_EQ(skins.GetEntryCount(), 3u);
    // The second argument forces a rebuild even though the array is the one already built.
    EXPECT_TRUE(skins.RebuildCache(array, true));

    // The 4 is not an object and fails the whole build. The valid B before it is not served
    // either, since a list that is not initialised answers null even for position 0.
    const json_spirit::mArray broken = SkinArray(R"([{"ID": "B"}, 4])");
    EXPECT_FALSE(skins.RebuildCache(broken, false));
    EXPECT_FALSE(skins.IsInitialised());
    EXPECT_FALSE(skins.RebuildCache(broken, false)) << "tried again, not skipped as built";
    EXPECT_EQ(skins.GetInfo(0u), nullptr);
    EXPECT_TRUE(log.Contains("DataList not initialised"));
}

TEST(ProjectileSkinDataList, CombinedSkinsKeepTheBasesPrefixAndLocation)
{
    CProjectileSkinDataList skins;
    ASSERT_TRUE(skins.RebuildCache(SkinArray(R"([{"ID": "S",
        "ProjectileMap": {"A": {"Prefix": "P2", "Name": "N2", "Location": "L2"},
                          "B": {"Prefix": "P3", "Name": "N3", "Location": "L3"}},
        "TowerMap": {"T": {"Name": "t2"}}}])"),
                                   false));
    // The base and skin S both replace A, while B is in S alone. For A the name comes from S and
    // the prefix and location stay the base's, giving P1, N2, L1; B has nothing to keep and is
    // taken over whole.
    SProjectileSkinInfo base;
    base.ID = "Base";
    base.ProjectileMap["A"] = {"P1", "N1", "L1"};
    LogCapture log;
    const std::unique_ptr<SProjectileSkinInfo> combined =
        skins.BuildCombinedSkinData(&base, {"", "S", "Nope"});
    EXPECT_EQ(combined->ProjectileMap, (tMap{{"A", {"P1", "N2", "L1"}}, {"B", {"P3", "N3", "L3"}}}));
    EXPECT_EQ(combined->TowerMap, (tMap{{"T", {"", "t2", ""}}}));
    EXPECT_EQ(combined->ID, "Base");
    EXPECT_TRUE(log.Contains("Missing skin info for Nope"));
    EXPECT_EQ(skins.BuildCombinedSkinData(&base, {"Nope"})->ProjectileMap, base.ProjectileMap);
    // Without a base the result is still a record, with an empty map, so it can be dereferenced.
    EXPECT_TRUE(skins.BuildCombinedSkinData(nullptr, {})->ProjectileMap.empty());
}
