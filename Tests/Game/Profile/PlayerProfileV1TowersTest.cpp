/*
 * Drives the tower, pop and achievement side of a CPlayerProfileV1 and checks its answers against
 * the public fields, which are keyed by tower name while the calls take tower type values. The
 * tests build their own ProfileRegistry and take the profile from it, so nothing carries over
 * between them. Where an answer depends on XP gates, the agent mark or the pops that unlock a
 * tower, a definition is registered with DefineTower before the profile is asked. Within a test
 * the calls build on one another, so the expected numbers hold in the written order alone.
 */
#include "Game/Events/PopupEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace
{
// Gateways: path A {1, xp}, {5, 2 xp}; path B {2, xp / 2}.
STestTowerDefinition GatedTowerDefinition(const char* name, float firstGatewayXP, bool agent = false,
                                          uint32_t popsToUnlock = 0)
{
    // Writes one gate as a JSON object. std::to_string gives a float six decimals, so gateway(1,
    // 100) reads {"Rank": 1, "XP": 100.000000}.
    const auto gateway = [](int rank, float xp)
    { return R"({"Rank": )" + std::to_string(rank) + R"(, "XP": )" + std::to_string(xp) + "}"; };
    STestTowerDefinition definition{name, agent};
    // With a first gate of 100, path A gets 100 and 200 and path B gets 50. The three amounts
    // differ, so a test can tell which gate an answer came from.
    definition.gatewaysA = "[" + gateway(1, firstGatewayXP) + "," + gateway(5, firstGatewayXP * 2) + "]";
    definition.gatewaysB = "[" + gateway(2, firstGatewayXP / 2) + "]";
    definition.popsToUnlock = popsToUnlock;
    return definition;
}
} // namespace

TEST(ProfileTowers, ValuesThatAreNoTowerTypeChangeNothing)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // Copies the SPlayerProfileData part before any call, as the state to compare with at the end.
    const SPlayerProfileData before = profile;
    // Zero names no tower, two types combined name more than one, and the top bit stands for a
    // value outside the known types.
    for (uint64_t notAType :
         {uint64_t(0), uint64_t(TowerType::TackTower | TowerType::BombTower), uint64_t(1) << 63})
    {
        LogCapture log;
        profile.UnlockTower(notAType);
        profile.UnlockLevel4Upgrade(notAType);
        profile.UnlockTowerLevelUp(notAType, 0, 0);
        profile.SetTowerLevelSeen(notAType, 0, 2);
        profile.AddTowerXP(notAType, 10.0f);
        profile.AddToTowerInventory(notAType);
        profile.SetViewedAgent(notAType);
        EXPECT_FALSE(profile.IsTowerUnlocked(notAType));
        EXPECT_FALSE(profile.TakeTowerInventory(notAType));
        // The reference is there to write to, and lands nowhere.
        profile.GetTowerXP(notAType) = 50.0f;
        // The second read must give 0 again: the 50 written through the first reference may not
        // reach the next caller.
        EXPECT_EQ(profile.GetTowerXP(notAType), 0.0f);
        EXPECT_TRUE(log.Contains("UnlockTower: " + std::to_string(notAType) + " is not a tower type"));
    }
    EXPECT_TRUE(static_cast<const SPlayerProfileData&>(profile) == before);
}

TEST(ProfileTowers, UnlocksLevelUpsAndSeenTiers)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // An entry that holds false has to read as locked, so finding the name in the map is not
    // enough.
    profile.UnlockedTowers["TackTower"] = false;
    EXPECT_FALSE(profile.IsTowerUnlocked(TowerType::TackTower));
    profile.UnlockTower(TowerType::TackTower);
    EXPECT_TRUE(profile.IsTowerUnlocked(TowerType::TackTower));
    // Unlocking also starts the pair of seen tiers, one number per path, at zero.
    EXPECT_EQ(profile.UnlockedTowerLevelSeen.at("TackTower"), (std::array<int32_t, 2>{0, 0}));

    EXPECT_FALSE(profile.IsLevel4UpgradeUnlocked(TowerType::TackTower));
    profile.UnlockLevel4Upgrade(TowerType::TackTower);
    // The list is a plain vector that would take a name twice, so the repeated call has to notice
    // that the tower is already there.
    profile.UnlockLevel4Upgrade(TowerType::TackTower);
    EXPECT_TRUE(profile.IsLevel4UpgradeUnlocked(TowerType::TackTower));
    EXPECT_EQ(profile.UnlockedLevel4Upgrades, std::vector<std::string>{"TackTower"});

    struct LevelUp
    {
        uint32_t path, level;
        uint32_t bits; // of "UnlockedTowerLevelUps" afterwards
    };
    // A level-up sits at bit path * 4 + level: path 1 level 3 is bit 7, which turns 0x01 into
    // 0x81, and path 0 level 2 is bit 2, which gives 0x85. The last three rows are out of range
    // and must leave the bits alone; unchecked, path 0 level 4 would land on bit 4, which belongs
    // to path 1 level 0. The rows share one profile, so their order matters.
    const LevelUp levelUps[] = {{0, 0, 0x01}, {1, 3, 0x81}, {0, 2, 0x85},
                                {2, 0, 0x85}, {0, 4, 0x85}, {1, 7, 0x85}};
    for (const LevelUp& l : levelUps)
    {
        SCOPED_TRACE(testing::Message() << "path " << l.path << " level " << l.level);
        profile.UnlockTowerLevelUp(TowerType::BombTower, l.path, l.level);
        EXPECT_EQ(profile.UnlockedTowerLevelUps.at("BombTower"), l.bits);
        EXPECT_EQ(profile.IsTowerLevelUpUnlocked(TowerType::BombTower, l.path, l.level),
                  l.path < 2 && l.level < 4);
    }
    // Bit 1 is clear in 0x85: holding level 2 of a path does not imply that level 1 is held.
    EXPECT_FALSE(profile.IsTowerLevelUpUnlocked(TowerType::BombTower, 0, 1));

    // A tower without an entry keeps what it was shown; counts stay within the four tiers.
    EXPECT_EQ(profile.GetTowerLevelSeen(TowerType::IceTower, 1), 0);
    profile.SetTowerLevelSeen(TowerType::IceTower, 1, 3);
    EXPECT_EQ(profile.GetTowerLevelSeen(TowerType::IceTower, 1), 3);
    EXPECT_EQ(profile.GetTowerLevelSeen(TowerType::IceTower, 0), 0);
    // The 9 is cut to 4, and path 2 in the next call is ignored because a tower has two paths. The
    // 3 set earlier on path 1 survives both, which gives {4, 3}.
    profile.SetTowerLevelSeen(TowerType::IceTower, 0, 9);
    profile.SetTowerLevelSeen(TowerType::IceTower, 2, 1);
    EXPECT_EQ(profile.UnlockedTowerLevelSeen.at("IceTower"), (std::array<int32_t, 2>{4, 3}));
    EXPECT_EQ(profile.GetTowerLevelSeen(TowerType::IceTower, 2), 0);
}

TEST(ProfileTowers, ExperienceAndTheGateThatMakesAgentsPro)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    world.DefineTower(GatedTowerDefinition("MeerkatSpy", 100.0f, true));
    world.DefineTower({"TribalTurtle", true}); // no gates

    // Asking for the XP of a real tower creates its entry at 0 and returns a reference into it, so
    // the 60 assigned below is stored in the profile itself. Adding 39.5 then makes 99.5.
    float& xp = profile.GetTowerXP(TowerType::MeerkatSpy);
    EXPECT_EQ(xp, 0.0f);
    EXPECT_EQ(profile.TowerXP.count("MeerkatSpy"), 1u);
    xp = 60.0f;
    profile.AddTowerXP(TowerType::MeerkatSpy, 39.5f);
    // NAN compares false with everything, so a plain "not above zero" check would let it through,
    // and a total that once became NAN or infinite could not be brought back by adding.
    for (float bad : {-5.0f, 0.0f, NAN, INFINITY})
        profile.AddTowerXP(TowerType::MeerkatSpy, bad);
    EXPECT_EQ(profile.GetTowerXP(TowerType::MeerkatSpy), 99.5f);
    // The gate that counts here is the first of path A, at 100. Path B's 50 would already have
    // been passed at 99.5, and path A's second gate at 200 is not reached when the answer turns
    // true below.
    EXPECT_FALSE(profile.HasMaxTowerXP(TowerType::MeerkatSpy));
    // The progress drops the fraction: rounding 99.5 up would show 100 of 100 while the gate is
    // still closed.
    EXPECT_EQ(profile.GetTowerXPProgress(TowerType::MeerkatSpy).xp, 99u);
    EXPECT_EQ(profile.GetTowerXPProgress(TowerType::MeerkatSpy).threshold, 100u);

    // Brings the total to exactly 100, so reaching the gate is enough and exceeding it is not
    // needed.
    profile.AddTowerXP(TowerType::MeerkatSpy, 0.5f);
    EXPECT_TRUE(profile.HasMaxTowerXP(TowerType::MeerkatSpy));
    // Both amounts are far above the gates used here, so a false answer can come only from the
    // gate or the definition being absent.
    profile.TowerXP["TribalTurtle"] = 1.0e6f;
    profile.TowerXP["Pontoon"] = 1.0e6f;
    EXPECT_FALSE(profile.HasMaxTowerXP(TowerType::TribalTurtle)); // a definition without gates
    EXPECT_FALSE(profile.HasMaxTowerXP(TowerType::Pontoon));      // no definition
    EXPECT_EQ(profile.GetTowerXPProgress(TowerType::Pontoon).threshold, 0u);
    // Takes the factory out of the registry, which holds null from here on, and deletes it when
    // the test ends. MeerkatSpy still has its 100 XP, so the answer changes to false purely
    // because there is nowhere to look up the gate.
    const std::unique_ptr<CTowerFactory> noFactory(std::exchange(world.registry.m_pTowerFactory, nullptr));
    EXPECT_FALSE(profile.HasMaxTowerXP(TowerType::MeerkatSpy));
}

TEST(ProfileTowers, InventoryAddsTakesAndMovesAgents)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    world.DefineTower(GatedTowerDefinition("MeerkatSpy", 100.0f, true));
    world.DefineTower(GatedTowerDefinition("MeerkatSpyPro", 100.0f, true));
    world.DefineTower(GatedTowerDefinition("BananaFarm", 100.0f));

    // Left out, the amount is one. The calls below bring MeerkatSpy to 1 + 2 = 3 and MeerkatSpyPro
    // to 1.
    profile.AddToTowerInventory(TowerType::MeerkatSpy);
    EXPECT_EQ(profile.TowerInventory.at("MeerkatSpy"), 1u);
    profile.AddToTowerInventory(TowerType::MeerkatSpy, 2);
    profile.AddToTowerInventory(TowerType::MeerkatSpyPro);
    EXPECT_EQ(profile.GetTowerInventoryCount(TowerType::MeerkatSpy), 3u);
    EXPECT_EQ(profile.GetTowerInventoryCount(TowerType::Pontoon), 0u);

    // Onto an entry that exists, the counts add up.
    profile.ReplaceTowerInventoryType(TowerType::MeerkatSpy, TowerType::MeerkatSpyPro);
    // The 3 moved join the 1 already there, and the old entry is erased, not left at zero.
    EXPECT_EQ(profile.GetTowerInventoryCount(TowerType::MeerkatSpyPro), 4u);
    EXPECT_EQ(profile.TowerInventory.count("MeerkatSpy"), 0u);
    profile.ReplaceTowerInventoryType(TowerType::Pontoon, TowerType::MeerkatSpyPro);
    // Moving a type onto itself must be caught early, because adding the count and then erasing
    // the source would lose all four.
    profile.ReplaceTowerInventoryType(TowerType::MeerkatSpyPro, TowerType::MeerkatSpyPro);
    EXPECT_EQ(profile.TowerInventory, (std::map<std::string, uint32_t>{{"MeerkatSpyPro", 4}}));
    EXPECT_TRUE(profile.HasAgentInTowerInventory());

    // The counter is unsigned: it runs 3, 2, 1, 0 and then wraps to the largest value, which ends
    // the loop after four takes. A condition of left >= 0 would never become false.
    for (uint32_t left = 3; left != uint32_t(-1); --left)
    {
        EXPECT_TRUE(profile.TakeTowerInventory(TowerType::MeerkatSpyPro));
        EXPECT_EQ(profile.GetTowerInventoryCount(TowerType::MeerkatSpyPro), left);
    }
    EXPECT_FALSE(profile.TakeTowerInventory(TowerType::MeerkatSpyPro));
    // The take that reaches zero removes the entry, and the refused fifth take neither wraps the
    // count nor brings the entry back.
    EXPECT_TRUE(profile.TowerInventory.empty());
    EXPECT_FALSE(profile.HasAgentInTowerInventory());
    profile.AddToTowerInventory(TowerType::BananaFarm);
    EXPECT_FALSE(profile.HasAgentInTowerInventory()); // a tower, not an agent

    EXPECT_FALSE(profile.HasViewedAgent(TowerType::Wexmoor));
    profile.SetViewedAgent(TowerType::Wexmoor);
    profile.SetViewedAgent(TowerType::Wexmoor);
    EXPECT_TRUE(profile.HasViewedAgent(TowerType::Wexmoor));
    EXPECT_EQ(profile.ViewedAgents, std::vector<std::string>{"Wexmoor"});
}

TEST(ProfileTowers, PopsCountTheirKindsAndTheTowersTheyUnlock)
{
    struct Case
    {
        const char* name;
        uint64_t puffet;
        uint64_t status;
        // A pointer to a member lets one loop compare all five kind counters with the row's
        // expectation. For Red it is null and matches none of them, so all five must stay 0.
        uint64_t SPlayerProfileData::*counter; // the one kind counter that grows, if any
    };
    const Case cases[] = {
        {"VAZI, camo", PuffetType::VAZI, StatusEffect::Camo, &SPlayerProfileData::TotalDIVAdPopped},
        {"DOZ", PuffetType::DOZ, 0, &SPlayerProfileData::TotalDOZsPopped},
        {"DADE", PuffetType::DADE, StatusEffect::Ice, &SPlayerProfileData::TotalDADEsPopped},
        {"Lead", PuffetType::Lead, 0, &SPlayerProfileData::TotalLeadPuffetsPopped},
        {"Ceramic", PuffetType::Ceramic, 0, &SPlayerProfileData::TotalCeramicPuffetsPopped},
        {"Red", PuffetType::Red, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProfileRegistry world;
        CPlayerProfileV1& profile = world.Profile();
        // The 12 goes to the total alone. The kind and camo counters grow by one per call, however
        // many pops the call reports.
        profile.RecordPop(c.puffet, c.status, 12);
        EXPECT_EQ(profile.TotalPuffetsPopped, 12u);
        for (auto kind : {&SPlayerProfileData::TotalDIVAdPopped, &SPlayerProfileData::TotalDOZsPopped,
                          &SPlayerProfileData::TotalDADEsPopped, &SPlayerProfileData::TotalLeadPuffetsPopped,
                          &SPlayerProfileData::TotalCeramicPuffetsPopped})
            EXPECT_EQ(profile.*kind, kind == c.counter ? 1u : 0u);
        EXPECT_EQ(profile.TotalCamoPuffetsPopped, c.status & StatusEffect::Camo ? 1u : 0u);
    }

    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    profile.Rank = 7;
    world.DefineTower(GatedTowerDefinition("BombTower", 100.0f, false, 1000));
    world.DefineTower(GatedTowerDefinition("VuduzuVod", 100.0f, false, 50));
    // Unlocked before any pop, so its count has to stay at 0 although more than its 50 pops
    // follow.
    profile.UnlockTower(TowerType::VuduzuVod);
    // 985 + 14 = 999 leaves the tower one pop short of its 1000.
    profile.TowerUnlockPopCount["BombTower"] = 985;
    profile.RecordPop(PuffetType::Red, 0, 14);
    EXPECT_EQ(profile.GetTowerUnlockPopCount(TowerType::BombTower), 999u);
    ReceivedEvents<CTowerUnlockedEvent> unlocks(world.events);
    EXPECT_TRUE(unlocks.events.empty());
    // The pop that crosses the count asks for the unlock once; later pops only count.
    profile.RecordPop(PuffetType::Red, 0, 12);
    EXPECT_EQ(profile.GetTowerUnlockPopCount(TowerType::BombTower), 1011u);
    // Stops the test on a wrong size, since the next line reads the first element.
    ASSERT_EQ(unlocks.events.size(), 1u);
    EXPECT_EQ(unlocks.events[0].TowerType, TowerType::BombTower);
    // This call starts from 1011, already past 1000, so it must not ask for the unlock again.
    profile.RecordPop(PuffetType::Red, 0, 12);
    EXPECT_EQ(unlocks.events.size(), 1u);
    // An unlocked tower counts no more pops.
    EXPECT_EQ(profile.GetTowerUnlockPopCount(TowerType::VuduzuVod), 0u);
    // The total takes the pops of all three calls, 14 + 12 + 12, whatever the towers' own counts
    // do.
    EXPECT_EQ(profile.TotalPuffetsPopped, 38u);
}

TEST(ProfileTowers, AchievementsKeepTheirBestAndCompleteOnce)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    EXPECT_EQ(profile.GetAchievementProgress("ZLT5_Steeley"), 0.0f);
    // The return value tells whether this very call completed the achievement, which happens at
    // 100. 99.9 falls short, and the lower 40 after it does not replace the stored 99.9.
    EXPECT_FALSE(profile.RecordAchievementProgress("ZLT5_Steeley", 99.9f));
    EXPECT_FALSE(profile.RecordAchievementProgress("ZLT5_Steeley", 40.0f));
    EXPECT_FLOAT_EQ(profile.GetAchievementProgress("ZLT5_Steeley"), 99.9f);
    // 250 is cut to 100 and completes the achievement. Reporting 100 again returns false, so a
    // caller acting on true acts once.
    EXPECT_TRUE(profile.RecordAchievementProgress("ZLT5_Steeley", 250.0f));
    EXPECT_FALSE(profile.RecordAchievementProgress("ZLT5_Steeley", 100.0f));
    EXPECT_EQ(profile.GetAchievementProgress("ZLT5_Steeley"), 100.0f);
    EXPECT_FALSE(profile.RecordAchievementProgress("ZLT5_Centurion", NAN));
    EXPECT_FALSE(profile.RecordAchievementProgress("", 100.0f));
    // Neither the NAN nor the empty name may leave an entry behind.
    EXPECT_EQ(profile.Achievements.size(), 1u);

    profile.SetAchievementViewed("ZLT5_Steeley", true);
    profile.SetAchievementViewed("ZLT5_Steeley", true);
    EXPECT_TRUE(profile.HasViewedAchievement("ZLT5_Steeley"));
    EXPECT_EQ(profile.ViewedAchievementUnlocks.size(), 1u);
    profile.SetAchievementViewed("ZLT5_Steeley", false);
    EXPECT_FALSE(profile.HasViewedAchievement("ZLT5_Steeley"));
}
