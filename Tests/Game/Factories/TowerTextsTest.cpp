/*
 * Checks the localization keys the tower factory builds for types and upgrades, and the pairing of
 * agents with their Pro versions. The key tests need a tower definition on disk and fall back to
 * the factory's EmptyText when a type or upgrade is unknown; the Pro tests call static functions
 * and need no world.
 */
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

TEST(TowerTexts, KeysOfTypesAndUpgrades)
{
    ProfileRegistry world;
    world.CopyFromPack("TowerDefinitions/TestTower.tower");
    world.t.folder.Write(
        TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + "ZodaZuzeve.tower",
        R"({"TypeName": "ZodaZuzeve", "TargetingMode": "First", "TargetIsWeaponOrigin": false,
        "DefaultWeapons": [], "Icon": "i", "BaseCost": 1, "RankToUnlock": 0,
        "Upgrades": [["A1", "A2", "A3", "A4"], ["B1", "B2", "B3"]], "UpgradePrices": [[], []]})");
    // A visible fallback, so that a missing text can be told from an empty string returned for
    // another reason.
    world.towers.EmptyText = "-";
    CTowerFactory& towers = world.towers;
    const uint64_t zoda = TowerType::ZodaZuzeve;
    EXPECT_EQ(towers.GetTowerNameKey(zoda), "LOC_ZodaZuzeve_TOWER");
    EXPECT_EQ(towers.GetTowerNameKey(TowerType::TackTower), "-") << "no definition";
    EXPECT_EQ(towers.GetTowerName(TowerType::TackTower), "-");
    const struct
    {
        // The key is made from the numbers: the path gives the letter and the level plus one the
        // digit, so {1, 2} is B3. {1, 3} still gives B4 although path B names just three upgrades,
        // while level 4 and path 2 are out of range and give the fallback.
        STowerUpgradeId upgrade;
        std::string name, description;
    } upgrades[] = {{{1, 2}, "LOC_UPGRADE_B3_ZodaZuzeve", "LOC_ZodaZuzeve_UPGRADE_DESC_B3"},
                    {{0, 0}, "LOC_UPGRADE_A1_ZodaZuzeve", "LOC_ZodaZuzeve_UPGRADE_DESC_A1"},
                    {{1, 3}, "LOC_UPGRADE_B4_ZodaZuzeve", "LOC_ZodaZuzeve_UPGRADE_DESC_B4"},
                    {{2, 0}, "-", "-"},
                    {{0, 4}, "-", "-"}};
    for (const auto& u : upgrades)
    {
        SCOPED_TRACE(std::to_string(u.upgrade.Path) + "," + std::to_string(u.upgrade.Level));
        EXPECT_EQ(towers.GetUpgradeNameKey(zoda, u.upgrade), u.name);
        EXPECT_EQ(towers.GetUpgradeDescriptionKey(zoda, u.upgrade), u.description);
        EXPECT_EQ(towers.GetUpgradeIcon(zoda, u.upgrade), nullptr) << "the type names no icons";
    }
    EXPECT_EQ(towers.GetUpgradeName(zoda, {2, 0}), "-");
}

TEST(TowerTexts, ProVersionsOfAgents)
{
    const struct
    {
        // Both lookups accept either member of a pair, so asking a Pro type for its Pro version
        // returns the type itself. Types without a pair give 0 for both.
        uint64_t type;
        bool isPro, hasPro;
        uint64_t pro, nonPro;
    } cases[] = {
        {TowerType::MeerkatSpy, false, true, TowerType::MeerkatSpyPro, TowerType::MeerkatSpy},
        {TowerType::MeerkatSpyPro, true, true, TowerType::MeerkatSpyPro, TowerType::MeerkatSpy},
        {TowerType::TribalTurtlePro, true, true, TowerType::TribalTurtlePro, TowerType::TribalTurtle},
        {TowerType::BananaFarmer, false, true, TowerType::BananaFarmerPro, TowerType::BananaFarmer},
        {TowerType::WizardLord, false, false, 0, 0},
        {TowerType::ZodaZuzeve, false, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(NameOfBit(TowerType::Names, c.type));
        EXPECT_EQ(CTowerFactory::IsProVersion(c.type), c.isPro);
        EXPECT_EQ(CTowerFactory::HasProVersion(c.type), c.hasPro);
        EXPECT_EQ(CTowerFactory::GetProVersion(c.type), c.pro);
        EXPECT_EQ(CTowerFactory::GetNonProVersion(c.type), c.nonPro);
    }
    LogCapture log;
    // The result was checked above; this call is made for the message it logs.
    CTowerFactory::GetProVersion(TowerType::ZodaZuzeve);
    EXPECT_TRUE(log.Contains(
        "GetProVersion(uint64): Attempting to get pro version of unsupported tower: ZodaZuzeve."));
}
