/*
 * Checks how game rules are read from JSON and how they then answer for prices, limits and
 * round-dependent multipliers. The first tests fill an SGameRulesInfo by hand or through RulesWith
 * and question a CGameRules made from it. The fixture tests write mode files into a test folder
 * and let the factory's Compose lay them over one another in list order, with CurrentInfo carrying
 * the result on to later calls. Log lines are part of the expected results, so a LogCapture has to
 * exist before the call it watches. The last two tests read real asset folders.
 */
#include "Game/Factories/GameRuleFactory.h"
#include "TestPaths.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// EXPECT_TRUE doesn't end the test, so text that fails to parse or holds no object still has to
// yield something usable: an empty object.
json_spirit::mObject Parse(const std::string& text)
{
    json_spirit::mValue value;
    EXPECT_TRUE(json_spirit::read(text, value)) << text;
    return value.type() == json_spirit::obj_type ? value.get_obj() : json_spirit::mObject{};
}

// Wraps the text as the value of "Rules" and reads it with a factory that has no services. That
// factory is gone on return, so the rules handed back must not refer to records it holds.
CGameRules RulesWith(const std::string& rulesText)
{
    CGameRuleFactory factory;
    return CGameRules(*factory.Create(Parse(R"({"Rules":)" + rulesText + "}")));
}

struct RuleFactoryFixture : ::testing::Test
{
    RuleFactoryFixture() { factory.AssignServices(nullptr, nullptr, files.io.get()); }

    void Mode(const std::string& name, const std::string& text)
    {
        files.folder.Write(TestFileIO::AssetFolder() + CGameRuleFactory::FolderName + name, text);
    }

    // Declared before the factory, which is given a pointer to its file access: members are
    // destroyed in reverse order, so the files outlive the factory.
    TestFileIO files;
    CGameRuleFactory factory;
};
} // namespace

TEST(GameRulesTest, TowerAndUpgradePricesRoundToFives)
{
    struct Case
    {
        const char* name;
        float priceModifier;
        uint32_t baseCost;
        SCostTransform transform;
        bool upgrade;
        int32_t price;
    };
    const Case cases[] = {
        {"110.5 is 22.1 fives", 0.85f, 130, {}, false, 110},
        {"112.5 is 22.5 fives, halves up", 0.9f, 125, {}, false, 115},
        {"upgrade 114.75 rounds to 115 first", 0.85f, 135, {}, true, 115},
        {"the transform halves an upgrade after the mode", 1.0f, 100, {0.5f, 0.0f}, true, 50},
        {"the transform's addend comes after the multiplier", 1.0f, 100, {1.0f, 12.0f}, false, 110},
        {"a transform below zero gives a negative price step", 1.0f, 10, {1.0f, -30.0f}, false, -20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SGameRulesInfo info;
        info.PriceModifier = c.priceModifier;
        const CGameRules rules(info);
        const int32_t price = c.upgrade
                                  ? rules.GetUpgradePrice(TowerType::ZodaZuzeve, c.baseCost, c.transform)
                                  : rules.GetTowerPrice(TowerType::ZodaZuzeve, c.baseCost, c.transform);
        EXPECT_EQ(price, c.price);
    }
}

TEST(GameRulesTest, DiscountsApplyToTheirTowerTypesOnly)
{
    SGameRulesInfo info;
    // A discount holds a tower type, the share taken off the tower and the share taken off its
    // upgrades. Two for the same type multiply: 20% and 25% off leave 60 of 100, where adding them
    // would leave 55.
    info.Discount1 = {TowerType::ZodaZuzeve, 0.2f, 0.5f};
    info.Discount2 = {TowerType::ZodaZuzeve, 0.25f, 0.0f};
    const CGameRules rules(info);
    EXPECT_EQ(rules.GetTowerPrice(TowerType::ZodaZuzeve, 100, {}), 60); // 100 × 0.8 × 0.75
    EXPECT_EQ(rules.GetUpgradePrice(TowerType::ZodaZuzeve, 100, {}), 50);
    EXPECT_EQ(rules.GetTowerPrice(TowerType::TackTower, 100, {}), 100);
}

TEST(GameRulesTest, SellValueAndPlacementLimits)
{
    SGameRulesInfo info;
    EXPECT_EQ(CGameRules(info).GetSellValue(1000), 800);
    info.MaxNumberOfEachTower = 1;
    const CGameRules rules(info);
    // The arguments are the number placed of this type and the number placed in all. A count equal
    // to its limit is already refused, so one tower against a limit of one blocks the next.
    EXPECT_TRUE(rules.CanPlaceTower(0, 5));
    EXPECT_FALSE(rules.CanPlaceTower(1, 1));
    info.MaxNumberOfEachTower = -1;
    info.MaxNumberOfTotalTowers = 2;
    EXPECT_FALSE(CGameRules(info).CanPlaceTower(0, 2));
}

// From round 86 to 115 the expected factors for VAZI lie on 1.5 plus 0.02 for each round past 85:
// 1.52 in round 86 and 1.5 + 30 × 0.02 = 2.1 in round 115. Round 116 adds 0.05 instead, giving
// 2.15. Red is still at 1 in round 120.
TEST(GameRulesTest, HealthRampOfStrongPuffetsInLateRounds)
{
    SGameRulesInfo info;
    // A type's own modifier multiplies the ramp, so DADE in round 86 gets 2.0 × 1.52 = 3.04. VAZI
    // has no entry and counts as 1.
    info.PuffetInitialHealthModifier[PuffetType::DADE] = 2.0f;
    const CGameRules rules(info);
    struct Case
    {
        uint64_t type;
        int32_t round;
        float multiplier;
    };
    const Case cases[] = {
        {PuffetType::VAZI, 85, 1.0f},   {PuffetType::VAZI, 86, 1.52f}, {PuffetType::VAZI, 115, 2.1f},
        {PuffetType::VAZI, 116, 2.15f}, {PuffetType::Red, 120, 1.0f},  {PuffetType::DADE, 1, 2.0f},
        {PuffetType::DADE, 86, 3.04f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(NameOfBit(PuffetType::Names, c.type)) + " round " + std::to_string(c.round));
        EXPECT_FLOAT_EQ(rules.GetPuffetHealthMultiplier(static_cast<uint32_t>(c.type), c.round),
                        c.multiplier);
    }
    // The steep ramp joins one float step below 0.6, so round 116 is not exactly 1.55 + 0.6.
    EXPECT_EQ(rules.GetPuffetHealthMultiplier(PuffetType::VAZI, 116),
              std::fmaf(0.05f, 1.0f, 1.5f) + 0.59999996f);
    // Makes sure the two literals are different floats. EXPECT_FLOAT_EQ in the loop lets values up
    // to four float steps apart pass, so it takes the exact comparison above to notice a ramp
    // joined at 0.6f.
    EXPECT_NE(0.59999996f, 0.6f);
}

TEST(GameRulesTest, SpeedRampStartsAfterRound102)
{
    SGameRulesInfo info;
    // The mode's modifier multiplies the ramp instead of replacing it: round 200 gives 6.6 × 1.5 =
    // 9.9.
    info.SpeedModifier = 1.5f;
    const CGameRules rules(info);
    EXPECT_FLOAT_EQ(rules.GetPuffetSpeedMultiplier(1), 1.5f);
    EXPECT_FLOAT_EQ(rules.GetPuffetSpeedMultiplier(102), 1.5f);
    EXPECT_GT(rules.GetPuffetSpeedMultiplier(103), 1.5f);
    EXPECT_FLOAT_EQ(rules.GetPuffetSpeedMultiplier(200), 6.6f * 1.5f);
}

// The walk takes the entries as stored, stops at the first whose round lies above the one asked
// for, and gives the last modifier it passed, or 1 if it passed none. In the unsorted list round
// 25 passes 10 and stops at 30, giving 2; round 30 passes all three and ends on 3, not 4.
TEST(GameRulesTest, CashModifierWalkFollowsTheStoredOrder)
{
    const CGameRules sorted =
        RulesWith(R"({"CashRoundModifiers":[{"Round":10,"Mod":2},{"Round":20,"Mod":3}]})");
    EXPECT_FLOAT_EQ(sorted.GetCashRoundModifier(9), 1.0f);
    EXPECT_FLOAT_EQ(sorted.GetCashRoundModifier(10), 2.0f);
    EXPECT_FLOAT_EQ(sorted.GetCashRoundModifier(19), 2.0f);
    EXPECT_FLOAT_EQ(sorted.GetCashRoundModifier(20), 3.0f);
    // A lower round after a higher one is only reached once the walk gets past the higher one.
    const CGameRules unsorted = RulesWith(
        R"({"CashRoundModifiers":[{"Round":10,"Mod":2},{"Round":30,"Mod":4},{"Round":20,"Mod":3}]})");
    EXPECT_FLOAT_EQ(unsorted.GetCashRoundModifier(25), 2.0f);
    EXPECT_FLOAT_EQ(unsorted.GetCashRoundModifier(30), 3.0f);
    EXPECT_FLOAT_EQ(RulesWith("{}").GetCashRoundModifier(100), 1.0f);
}

TEST(GameRulesTest, LevelOffsetsLockedUpgradesAndLabUpgrades)
{
    const CGameRules rules = RulesWith(R"({
        "PuffetLevelOffsets":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,-2],
        "LockedUpgrades":[{"Type":"ZodaZuzeve","Upgrades":[2,300]}],
        "BlockedLabUpgrades":["FasterDarts"]})");
    EXPECT_EQ(rules.GetPuffetLevelOffset(PuffetType::Red), 1);
    EXPECT_EQ(rules.GetPuffetLevelOffset(PuffetType::DADE), -2);
    EXPECT_EQ(rules.GetPuffetLevelOffset(0), 0);
    EXPECT_EQ(rules.GetPuffetLevelOffset(PuffetType::Vedezidozav), 0);
    // The second argument is an index into "Upgrades". An index past the list and a type that
    // isn't named both give -1, which keeps them apart from a level of 0.
    EXPECT_EQ(rules.GetLockedUpgradeLevel("ZodaZuzeve", 0), 2);
    EXPECT_EQ(rules.GetLockedUpgradeLevel("ZodaZuzeve", 1), 44); // 300 kept to its low byte
    EXPECT_EQ(rules.GetLockedUpgradeLevel("ZodaZuzeve", 2), -1);
    EXPECT_EQ(rules.GetLockedUpgradeLevel("Other", 0), -1);
    EXPECT_FALSE(rules.IsLabUpgradeAllowed("FasterDarts"));
    EXPECT_TRUE(rules.IsLabUpgradeAllowed("fasterdarts"));
}

TEST(GameRulesTest, TargetRoundCountsFromTheStartOffset)
{
    const CGameRules rules = RulesWith(R"({"TargetRound":40,"StartRoundOffset":10,"BonusTokenRound":3})");
    // The stored target already includes the offset, 40 + 10, so code reading it must not add
    // StartRoundOffset again. BonusTokenRound isn't shifted.
    EXPECT_EQ(rules.TargetRound, 50);
    EXPECT_EQ(rules.BonusTokenRound, 3);
}

// Rounds far beyond any game are brought back, so the target round's sum cannot overflow.
TEST(GameRulesTest, RoundNumbersBeyondAnyGameAreBounded)
{
    LogCapture log;
    // Each number is bounded before the two are added, so the target is 100000 + 0. Even with both
    // at their upper bounds the sum is 110000, far inside 32 bits.
    const CGameRules rules = RulesWith(R"({"TargetRound":2147483647,"StartRoundOffset":-4})");
    EXPECT_EQ(rules.TargetRound, 100000);
    EXPECT_EQ(rules.StartRoundOffset, 0);
    EXPECT_TRUE(log.Contains("\"TargetRound\" is 2147483647, beyond 0 to 100000; 100000 is used"));
    EXPECT_TRUE(log.Contains("\"StartRoundOffset\" is -4, beyond 0 to 10000; 0 is used"));
}

// Cash per pop that would take money past any amount a game shows, or take money away, is held
// to its bounds.
TEST(GameRulesTest, CashPerPopIsBounded)
{
    for (const auto& [given, read] : {std::pair{"1e30", 1000.0f}, {"-2", 0.0f}, {"1.5", 1.5f}})
    {
        SCOPED_TRACE(given);
        LogCapture log;
        EXPECT_EQ(RulesWith(std::string(R"({"CashPerPopModifier":)") + given + "}").CashPerPopModifier, read);
        EXPECT_EQ(log.Contains("\"CashPerPopModifier\" is"), read != 1.5f);
    }
}

TEST_F(RuleFactoryFixture, CompositionOfModeFiles)
{
    Mode("Default/Default.mode", R"({"Rules":{"CanEarnMoney":true,"CanSave":true,"PauseBetweenRounds":true,
        "TargetRound":40,"CashPerPopModifier":1.0,"SpeedModifier":1.0,"PriceModifier":1.0,
        "LockedTowers":["ZodaZuzeve"],"PuffetsForcedCamo":["Red"],"BlockedSpecialties":["A","B"],
        "PuffetInitialHealthModifier":{"Red":2.0,"Blue":3.0}},"Setup":{}})");
    // The two empty lists end differently: "PuffetsForcedCamo" is a set of type bits, where ORing
    // in nothing changes nothing, while "BlockedSpecialties" is a list of names that the later
    // file replaces.
    Mode("Difficulty/Hard.mode", R"({"Rules":{"PriceModifier":1.08,"CanSave":false,
        "LockedTowers":["TackTower"],"PuffetsForcedCamo":[],"BlockedSpecialties":[],
        "PuffetInitialHealthModifier":{"Blue":4.0}}})");
    Mode("Empty.mode", "{}");
    Mode("NoRules.mode", R"({"Setup":{"Health":5}})");
    // The order in this text plays no part, since a json_spirit mObject is a map sorted by key.
    // The factory's own reading order puts "TargetRound" before "LockedTowers" and
    // "PuffetInitialHealthModifier" after it, so 60 is taken and 9.0 is not.
    Mode("Bad.mode",
         R"({"Rules":{"TargetRound":60,"LockedTowers":[7],"PuffetInitialHealthModifier":{"Red":9.0}}})");

    LogCapture log;
    SGameRulesInfo* rules = factory.Compose({"Default/Default.mode", "Difficulty/Hard.mode", "Empty.mode",
                                             "NoRules.mode", "Difficulty/Hard.mode"});
    ASSERT_NE(rules, nullptr);
    EXPECT_FLOAT_EQ(rules->PriceModifier, 1.08f);                                 // replaced
    EXPECT_TRUE(rules->CanEarnMoney);                                             // kept
    EXPECT_FALSE(rules->CanSave);                                                 // replaced
    EXPECT_EQ(rules->LockedTowers, TowerType::ZodaZuzeve | TowerType::TackTower); // ORed
    EXPECT_EQ(rules->PuffetsForcedCamo, PuffetType::Red);                         // never cleared
    EXPECT_TRUE(rules->BlockedSpecialties.empty());                               // emptied
    EXPECT_EQ(rules->PuffetInitialHealthModifier,
              (std::map<uint32_t, float>{{PuffetType::Red, 2.0f}, {PuffetType::Blue, 4.0f}}));
    EXPECT_TRUE(log.Contains("NoRules.mode")) << "a file without \"Rules\" is logged";
    EXPECT_FALSE(log.Contains("starts a composition without"));

    // Earlier records are untouched; a repeated name changed nothing.
    EXPECT_FLOAT_EQ(factory.GetInfo("Default/Default.mode")->PriceModifier, 1.0f);
    EXPECT_EQ(factory.GetInfo("Difficulty/Hard.mode"), factory.GetInfo("Difficulty/Hard.mode"));

    // A bad value ends the file's reading there: what came before it stays.
    factory.CurrentInfo = rules;
    SGameRulesInfo* bad = factory.GetInfo("Bad.mode");
    EXPECT_EQ(bad->TargetRound, 60);
    EXPECT_FLOAT_EQ(bad->PuffetInitialHealthModifier[PuffetType::Red], 2.0f);
    EXPECT_TRUE(log.Contains("Game mode \"Bad.mode\", \"LockedTowers\""));
}

// A missing key doesn't fail the composition: it is logged and the record keeps a plain value,
// false for the bool and 1.0 for the two modifiers, which leaves speed and cash unscaled.
TEST_F(RuleFactoryFixture, FirstFileWithoutTheSixKeysIsLoggedAndGivesPlainValues)
{
    Mode("Sparse.mode", R"({"Rules":{"TargetRound":30}})");
    LogCapture log;
    const SGameRulesInfo* rules = factory.Compose({"Sparse.mode"});
    ASSERT_NE(rules, nullptr);
    EXPECT_FALSE(rules->CanEarnMoney);
    EXPECT_FLOAT_EQ(rules->CashPerPopModifier, 1.0f);
    EXPECT_FLOAT_EQ(rules->SpeedModifier, 1.0f);
    EXPECT_TRUE(log.Contains("\"Sparse.mode\" starts a composition without \"CanEarnMoney\""));
    EXPECT_FALSE(log.Contains("without \"TargetRound\""));
}

TEST_F(RuleFactoryFixture, AdjustmentsAddNumbersAndOrBools)
{
    Mode("Default/Default.mode", R"({"Rules":{"PriceModifier":1.0,"DisableHints":true,"MoneyPerRound":100,
        "BlockedLabUpgrades":["X"],"LockedTowers":["ZodaZuzeve"]}})");
    EXPECT_EQ(factory.ApplyAdjustments(Parse(R"({"Rules":{"PriceModifier":-0.1}})")), nullptr);
    factory.Compose({"Default/Default.mode"});
    // Numbers are added, 1.0 - 0.1 and 100 + 50, and bools are ORed, so an adjustment can switch
    // DisableHints on but not off. Name lists are still replaced: "Y" takes the place of "X".
    SGameRulesInfo* adjusted = factory.ApplyAdjustments(Parse(R"({"Rules":{"PriceModifier":-0.1,
        "DisableHints":false,"MoneyPerRound":50,"BlockedLabUpgrades":["Y"],"LockedTowers":["TackTower"],
        "CashRoundModifiers":[{"Mod":2}],"LockedUpgrades":[{"Upgrades":[1]}]}})"));
    ASSERT_EQ(adjusted, factory.CurrentInfo);
    EXPECT_FLOAT_EQ(adjusted->PriceModifier, 0.9f);
    EXPECT_TRUE(adjusted->DisableHints);
    EXPECT_EQ(adjusted->MoneyPerRound, 150u);
    EXPECT_EQ(adjusted->BlockedLabUpgrades, std::vector<std::string>{"Y"});
    EXPECT_EQ(adjusted->LockedTowers, TowerType::ZodaZuzeve | TowerType::TackTower);
    // Missing required keys are skipped in an adjustment.
    ASSERT_EQ(adjusted->CashRoundModifiers.size(), 1u);
    // The cash entry without "Round" stays, with round 0, whereas the lock without "Type" is
    // dropped whole.
    EXPECT_EQ(adjusted->CashRoundModifiers[0].Round, 0);
    EXPECT_FLOAT_EQ(adjusted->CashRoundModifiers[0].Modifier, 2.0f);
    EXPECT_TRUE(adjusted->LockedUpgrades.empty());
}

TEST_F(RuleFactoryFixture, AdditionalRulesReadOnTopOfTheComposition)
{
    Mode("Default/Default.mode", R"({"Rules":{"PriceModifier":1.0,"TargetRound":40}})");
    factory.Compose({"Default/Default.mode"});
    SGameRulesInfo* additional =
        factory.GetInfo(Parse(R"({"Rules":{"TargetRound":5}})"), CGameRuleFactory::AdditionalRulesKey);
    ASSERT_NE(additional, nullptr);
    const std::unique_ptr<CGameRules> rules = factory.Instantiate(additional, 0);
    EXPECT_EQ(rules->TargetRound, 5);
    EXPECT_EQ(factory.GetInfo("Default/Default.mode")->TargetRound, 40);
    LogCapture log;
    EXPECT_EQ(factory.Instantiate(nullptr, 0), nullptr);
    EXPECT_TRUE(log.Contains("Instantiate received NULL pointer"));
}

TEST_F(RuleFactoryFixture, LevelOffsetsOfTheWrongLengthAreReported)
{
    // Two values are too few, and the log gives that count as (2), yet they are still used. They
    // fill the array from index 1, because index 0 stands for type 0.
    Mode("Short.mode", R"({"Rules":{"PuffetLevelOffsets":[3,2]}})");
    LogCapture log;
    const SGameRulesInfo* rules = factory.Compose({"Short.mode"});
    EXPECT_TRUE(log.Contains("have the puffet types changed before DADE!(2)"));
    EXPECT_EQ(rules->PuffetLevelOffsets[1], 3);
    EXPECT_EQ(rules->PuffetLevelOffsets[2], 2);
    EXPECT_EQ(rules->PuffetLevelOffsets[0], 0);
}

TEST_F(RuleFactoryFixture, PremiumRewardOfAModeList)
{
    // The second file's "Reward" adds its key without wiping those of the first, so all three
    // numbers count: 70 × 1.5 × 1.1 = 115.5, and the whole-number result drops the fraction.
    Mode("Default/Default.mode", R"({"Rules":{"Reward":{"ZedezoMoney":70,"ZedezoMoneyMultiplier":1.5}}})");
    Mode("Maps/m.mode", R"({"Rules":{"Reward":{"ModeZedezoMoneyMultiplier":1.1}}})");
    IBasePointers services;
    services.m_pFileIO = files.io.get();
    CGameSystemPointers registry(services, {});
    // The specials manager is a singleton that outlives a single test, so anything an earlier test
    // left in it is cleared first.
    CSpecialsManager::GetInstance()->ClearSpecials();
    EXPECT_EQ(GetZedezoMoneyRewardForMode(&registry, {"Default/Default.mode", "Maps/m.mode"}), 115u); // 115.5
    EXPECT_EQ(GetZedezoMoneyRewardForMode(&registry, {}), 0u);
}

TEST(GameRulesTest, ShippedDifficultiesPriceTheDesignExamples)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
    struct Case
    {
        const char* difficulty;
        int32_t targetRound;
        int32_t tower180;
        int32_t upgrade120;
    };
    const Case cases[] = {{"Easy", 36, 160, 110},
                          {"Medium", 54, 180, 120},
                          {"Hard", 72, 200, 130},
                          {"Zarodazeze", 80, 225, 150}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        // A factory keeps its records and CurrentInfo between calls, so each difficulty gets a new
        // one and can't inherit from the one before.
        CGameRuleFactory factory;
        factory.AssignServices(nullptr, nullptr, &files);
        LogCapture log;
        const std::unique_ptr<CGameRules> rules = factory.Instantiate(
            factory.Compose({"Default/Default.mode", std::string("Difficulty/") + c.difficulty + ".mode",
                             "Maps/zedezo_lane.mode"}),
            0);
        ASSERT_NE(rules, nullptr);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(rules->TargetRound, c.targetRound);
        EXPECT_TRUE(rules->CanEarnMoney && rules->CanSave && rules->PauseBetweenRounds);
        EXPECT_EQ(rules->GetTowerPrice(TowerType::ZodaZuzeve, 180, {}), c.tower180);
        EXPECT_EQ(rules->GetUpgradePrice(TowerType::ZodaZuzeve, 120, {}), c.upgrade120);
        EXPECT_FLOAT_EQ(rules->GetCashRoundModifier(1), 1.0f);
    }
}

TEST(GameRulesTest, TestPackModesCompose)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
    CGameRuleFactory factory;
    factory.AssignServices(nullptr, nullptr, &files);
    const SGameRulesInfo* rules =
        factory.Compose({"Default/Default.mode", "Difficulty/Easy.mode", "Maps/TestMap.mode"});
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->TargetRound, 3);
    EXPECT_EQ(rules->LoseLivesTimer, 0);
    EXPECT_EQ(rules->XP, 20u);
    EXPECT_EQ(rules->ZedezoMoney, 50u);
    EXPECT_EQ(rules->TokensEasy, 2u);
    EXPECT_FLOAT_EQ(CGameRules(*rules).GetCashRoundModifier(3), 2.0f);
}
