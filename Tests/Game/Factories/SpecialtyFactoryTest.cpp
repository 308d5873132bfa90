/*
 * Checks how specialty building files become records of tiers, modifiers and inventory bonuses,
 * and how the cached records are found. Most tests wrap a few "Effects" members in a complete
 * building file and pass the parsed object to Create, so they need no files or services. The last
 * two load a whole pack through RebuildCache, which needs the asset root and the file service set
 * first. Reading stops at the first missing required key, and GetStopKey then names it.
 */
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestJson.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// A building file with the required keys around the given "Effects" members.
std::string SpecialtyText(const std::string& effects)
{
    // The keys outside "Effects" are all present, so a reading that stops in these tests was
    // stopped by the effects under test.
    return R"({"FileName": "B.json", "Name": "B", "Icon": "i", "Building": "b", "Prices": [1, 2],
               "RelatedTower": "TackTower", "Effects": {)" +
           effects + "}}";
}

std::vector<std::string> TierTexts(const CSpecialtyInfo& info)
{
    std::vector<std::string> texts;
    for (const auto& tier : info.Tiers)
        texts.push_back(tier->Text);
    return texts;
}

struct SpecialtyFactoryFixture : testing::Test
{
    // Goes straight from text to record, past the files and the cache, and the caller owns the
    // result.
    std::unique_ptr<CSpecialtyInfo> Read(const std::string& effects)
    {
        return factory.Create(ParseJsonObject(SpecialtyText(effects)));
    }

    CSpecialtyFactory factory;
};
} // namespace

TEST_F(SpecialtyFactoryFixture, TiersAreKeptInKeyOrderWhateverTheirNames)
{
    struct Case
    {
        const char* effects;
        std::vector<std::string> tiers;
    };
    // The keys are taken in sorted order and not as written, so I, III, X give a, c, x; a V is
    // passed over. In the last case II has no Text, which ends the reading there, and the complete
    // X after it is lost too.
    const Case cases[] = {
        {R"("X": {"Text": "x"})", {"x"}},
        {R"("X": {"Text": "x"}, "III": {"Text": "c"}, "I": {"Text": "a"}, "V": {"Text": "ignored"})",
         {"a", "c", "x"}},
        {R"("I": {"Text": "a"}, "II": {"ReplacesPreviousTier": true}, "X": {"Text": "x"})", {"a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.effects);
        const auto info = Read(c.effects);
        EXPECT_EQ(TierTexts(*info), c.tiers);
        EXPECT_EQ(info->RelatedTower, "TackTower");
        // The flags are worked out from the tower's name, which is kept beside them.
        EXPECT_EQ(info->RelatedTowerFlags, TowerType::TackTower);
        EXPECT_EQ(info->Prices, (std::vector<uint32_t>{1, 2}));
    }
}

TEST_F(SpecialtyFactoryFixture, ModifiersGoToTheTowerOrToASlotEveryNthShot)
{
    // A modifier without a WeaponSlotIndex goes to the tower's list. One with an index goes to the
    // slot list together with its period, so each list ends up with one entry here.
    const auto info = Read(R"("I": {"Text": "a", "TowerModifiers": [
        {"Modifier": {"TargetRange": [1.08, 0]}, "TargetingFilter": {"Include": {"TowerType": "TackTower"}}},
        {"Modifier": {"PoppingPower": [1, 1]}, "WeaponSlotIndex": 0, "Period": 3}]})");
    ASSERT_EQ(info->Tiers.size(), 1u);
    const SSpecialtyTier& tier = *info->Tiers[0];
    ASSERT_EQ(tier.TowerModifiers.size(), 1u);
    EXPECT_EQ(tier.TowerModifiers[0].Modifier.Stat(eTowerStat::TargetRange), (SStatPair{1.08f, 0.0f}));
    // Two bare towers that differ in type are enough to show that the filter lets the named tower
    // through and holds back the other.
    CBaseTower tack(0);
    tack.m_TowerType = TowerType::TackTower;
    CBaseTower bomb(0);
    bomb.m_TowerType = TowerType::BombTower;
    EXPECT_TRUE(tier.TowerModifiers[0].Filter.Passes(&tack));
    EXPECT_FALSE(tier.TowerModifiers[0].Filter.Passes(&bomb));
    ASSERT_EQ(tier.SlotModifiers.size(), 1u);
    EXPECT_EQ(tier.SlotModifiers[0].WeaponSlotIndex, 0u);
    EXPECT_EQ(tier.SlotModifiers[0].Period, 3u);
    // The pair [1, 1] is a factor of 1 and an addition of 1, so a popping power of 2 becomes 3.
    EXPECT_EQ(tier.SlotModifiers[0].Modifier.ModifyPoppingPower(2.0f), 3u);
}

TEST_F(SpecialtyFactoryFixture, InventoryBonusesByWhenTheyAreGiven)
{
    // The first bonus names two occasions and is filed under both. The second gives a list of
    // towers where the others give one name, and both forms are read. The third is left out
    // because "gamestart" does not match in lower case, which leaves a single bonus for the start
    // of the game.
    const auto info = Read(R"("IV": {"Text": "d", "InventoryBonuses": [
        {"ApplyOn": ["GameStart", "EveryNthRound"], "TowerType": "TackTower", "TowerCount": 1, "RoundPeriod": 10},
        {"ApplyOn": ["EveryNthRound"], "TowerType": ["TackTower", "BombTower"], "TowerCount": 2, "RoundPeriod": 10},
        {"ApplyOn": ["gamestart"], "TowerType": "BombTower", "TowerCount": 5},
        {"ApplyOn": ["EveryNthRound"], "TowerType": "BombTower", "TowerCount": 5, "RoundPeriod": 0}]})");
    ASSERT_EQ(info->Tiers.size(), 1u);
    const SSpecialtyTier& tier = *info->Tiers[0];
    EXPECT_EQ(tier.GameStartBonuses, (std::vector<SSpecialtyInventoryBonus>{{TowerType::TackTower, 1}}));
    // The later bonus of one period replaces the earlier; a period of 0 is left out.
    EXPECT_EQ(tier.RoundBonuses, (std::map<uint32_t, SSpecialtyInventoryBonus>{
                                     {10u, {TowerType::TackTower | TowerType::BombTower, 2}}}));
}

TEST_F(SpecialtyFactoryFixture, AMissingRequiredKeyStopsReadingAndDropsTheUnfinishedTier)
{
    struct Case
    {
        const char* effects;
        std::vector<std::string> tiers;
        const char* stopKey;
    };
    // Some keys are required because of others: a slot index needs a Period, and EveryNthRound
    // needs a RoundPeriod. The unfinished tier goes even though its Text was read, so the second
    // case, with just one tier, ends with none.
    const Case cases[] = {
        {R"("I": {"Text": "a"}, "II": {"Text": "b", "TowerModifiers": [{"WeaponSlotIndex": 1}]}, "X": {"Text": "x"})",
         {"a"},
         "Period"},
        {R"("I": {"Text": "a", "InventoryBonuses": [{"ApplyOn": ["EveryNthRound"], "TowerType": "TackTower", "TowerCount": 1}]})",
         {},
         "RoundPeriod"},
        {R"("I": {"Text": "a"}, "II": {"Text": "b", "InventoryBonuses": [{"ApplyOn": ["GameStart"], "TowerType": "TackTower"}]})",
         {"a"},
         "TowerCount"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.effects);
        LogCapture log;
        const auto info = Read(c.effects);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(TierTexts(*info), c.tiers);
        EXPECT_EQ(factory.GetStopKey(), c.stopKey);
    }
    // The keys are read in a fixed order, so the Name before the gap is kept and Icon, the first
    // key missing, is the one reported.
    const auto noEffects = factory.Create(ParseJsonObject(R"({"FileName": "B.json", "Name": "B"})"));
    EXPECT_EQ(noEffects->Name, "B");
    EXPECT_EQ(factory.GetStopKey(), "Icon");
}

TEST_F(SpecialtyFactoryFixture, InstantiateIsRefusedWithALogLine)
{
    LogCapture log;
    // A valid record is passed, so the null result comes from the refusal and not from a null
    // argument.
    CSpecialtyInfo info;
    EXPECT_EQ(factory.Instantiate(&info, 0), nullptr);
    EXPECT_TRUE(log.Contains("Don't call CSpecialtyFactory::Instantiate()"));
}

TEST(SpecialtyFactoryTest, TheTestPackCachesItsBuildingAtStartUp)
{
    CLinuxFileIO files;
    // The root and the services have to be set before RebuildCache, which reads the pack through
    // them.
    files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    CSpecialtyFactory factory;
    factory.AssignServices(nullptr, nullptr, &files);
    factory.RebuildCache();
    CSpecialtyInfo* info = factory.FindByRelatedTower("TestTower");
    ASSERT_NE(info, nullptr);
    // Both lookups must give the same object: the search by tower finds the cached record and
    // doesn't make a second one.
    EXPECT_EQ(info, factory.GetInfo("TestTowerTraining.json"));
    EXPECT_EQ(TierTexts(*info), (std::vector<std::string>{"T0", "T1", "T2", "T3", "T4"}));
    EXPECT_TRUE(info->Tiers[3]->ReplacesPreviousTier);
    EXPECT_EQ(info->Tiers[2]->SlotModifiers.size(), 1u);
    // The bonuses are keyed by their period, so this asks for the one given every second round.
    EXPECT_EQ(info->Tiers[3]->RoundBonuses.count(2), 1u);
    // A tower without a building gives null, so callers have to check the result.
    EXPECT_EQ(factory.FindByRelatedTower("ZodaZuzeve"), nullptr);
}

TEST(SpecialtyFactoryTest, TheShippedPackHasAnEmptyList)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
    CSpecialtyFactory factory;
    factory.AssignServices(nullptr, nullptr, &files);
    // The capture starts just before the rebuild, so the log must stay empty for the rebuild
    // itself: a pack without specialties is a normal state and not an error.
    LogCapture log;
    EXPECT_NO_THROW(factory.RebuildCache());
    EXPECT_TRUE(log.Lines().empty());
}
