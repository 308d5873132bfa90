#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/SimulatedGame.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The pops of a tower placed at a spot (aimed at a point when one is given) that buys the
// upgrades of the paths listed, one by one, over 30 s of a round of the waves; -1 when it could
// not be placed or upgraded.
int64_t PopsOfUpgradedTower(const char* type, CVec2 spot, CVec2 aim, const std::vector<uint32_t>& paths,
                            const char* waves)
{
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, SSimulationSetup(), waves);
    if (!simulated.Ready())
    {
        ADD_FAILURE() << "no game";
        return -1;
    }
    CGameSimulation& game = simulated.Game();
    game.Registry().m_pGameProfile->m_Cash = 100000.0f;
    std::string refusal;
    CBaseTower* tower = game.PlaceTower(type, spot, refusal);
    if (!tower)
    {
        ADD_FAILURE() << refusal;
        return -1;
    }
    if (aim.x >= 0.0f)
        tower->SetTargetPosition(aim.x, aim.y);
    for (uint32_t path : paths)
    {
        if (!game.UpgradeTower(*tower, path, refusal))
        {
            ADD_FAILURE() << "path " << path << ": " << refusal;
            return -1;
        }
    }
    game.StartRound(game.GetStartRound());
    while (game.GetTime() < 30.0)
        game.Step();
    return game.GetTally().Pops;
}
} // namespace

// Every regular tower type, bit 1 to bit 23, is read from the shipped definitions: a price, a
// picture for the unupgraded tower, and each named default weapon read and armed.
TEST(TowerUpgradesGameTest, TheDefaultPackHoldsEveryRegularTower)
{
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, SSimulationSetup(), "1R@0/0");
    ASSERT_TRUE(simulated.Ready());
    CTowerFactory& factory = *simulated.Game().Registry().m_pTowerFactory;
    for (uint32_t index = CTowerFactory::FirstOrdinaryIndex; index <= CTowerFactory::LastOrdinaryIndex;
         ++index)
    {
        const std::string type = TowerType::Names[index];
        SCOPED_TRACE(type);
        STowerInfo* info = factory.GetInfo(type + CTowerFactory::Extension);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Prototype->m_TowerType, uint64_t{1} << index);
        EXPECT_GT(info->BaseCost, 0u);
        EXPECT_TRUE(info->UpgradeSprites[0][0][0] || !info->DefaultSprites[0].empty());
        const std::unique_ptr<CBaseTower> tower = factory.Instantiate(info, 0);
        ASSERT_NE(tower, nullptr);
        EXPECT_NE(tower->GetSprite(), nullptr);
        const auto named = std::count_if(info->DefaultWeapons.begin(), info->DefaultWeapons.end(),
                                         [](const std::string& weapon) { return !weapon.empty(); });
        EXPECT_GT(named, 0);
        std::ptrdiff_t armed = 0;
        for (size_t slot = 0; slot < tower->GetWeaponSlotCount(); ++slot)
            armed += tower->GetWeaponSlot(slot)->GetWeapon() ? 1 : 0;
        EXPECT_EQ(armed, named) << "every named weapon is read and armed";
    }
}

// Every shipped tower with upgrades takes each path to its end with two levels of the other: each
// upgrade applies (a misnamed upgrade, slot or key fails it), and the finished tower still pops
// the Reds walking past it on zedezo_lane.
TEST(TowerUpgradesGameTest, EveryShippedTowerTakesEachPathToItsEndAndStillPops)
{
    const CVec2 land = {196.0f, 216.0f};
    const CVec2 water = {396.0f, 165.0f}; // the pond by the lane's last stretch, reached after ~20 s
    const struct
    {
        const char* Type;
        CVec2 Spot;
    } towers[] = {
        {"ZodaZuzeve", land},       {"TackTower", land},        {"SniperZedezo", land},
        {"BombTower", land},        {"GlueGunner", land},       {"IceTower", land},
        {"ZodizZedezo", land},      {"SpikeFactory", land},     {"SuperZedezo", land},
        {"Puffetchipper", land},    {"BoomerangThrower", land}, {"ZedezoApprentice", land},
        {"ZedezoBuccaneer", water}, {"VuduzuVod", water},
    };
    const std::vector<uint32_t> plans[] = {{0, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 0, 0}};
    for (const auto& test : towers)
        for (const auto& plan : plans)
        {
            SCOPED_TRACE(std::string(test.Type) + (plan[0] == 0 ? " A4 B2" : " B4 A2"));
            EXPECT_GT(PopsOfUpgradedTower(test.Type, test.Spot, {-1.0f, -1.0f}, plan, "30R@0/10"), 0);
        }
}

// A "+Plasma" upgrade pops Lead, which the tower's plain piercing shots cannot: the upgrade must
// replace the damage type, since piercing kept beside it would still be blocked.
TEST(TowerUpgradesGameTest, PlasmaUpgradesPopLead)
{
    const struct
    {
        const char* Type;
        uint32_t Path;
        int Levels;
        CVec2 Spot;
        CVec2 Aim = {-1.0f, -1.0f};
    } towers[] = {
        {"SniperZedezo", 0, 2, {290.0f, 120.0f}},
        {"DartlingGun", 0, 2, {290.0f, 120.0f}, {110.0f, 175.0f}},
        {"SuperZedezo", 0, 1, {196.0f, 216.0f}},
        {"BoomerangThrower", 1, 2, {196.0f, 216.0f}},
    };
    for (const auto& test : towers)
        for (int levels : {0, test.Levels})
        {
            SCOPED_TRACE(std::string(test.Type) + " with " + std::to_string(levels) + " upgrades");
            const std::vector<uint32_t> paths(levels, test.Path);
            const int64_t pops = PopsOfUpgradedTower(test.Type, test.Spot, test.Aim, paths, "20L@0/10");
            if (levels == 0)
            {
                EXPECT_EQ(pops, 0);
            }
            else
            {
                EXPECT_GT(pops, 0);
            }
        }
}

// The Rotor Pilot's third path-A upgrade arms its aircraft with Downdraft in slot 2 and the
// hand-fired Redeploy in slot 3 (60 s), the only shipped way to the tower selection picker.
TEST(TowerUpgradesGameTest, TheRotorPilotsThirdPathAUpgradeBringsTheRedeploy)
{
    CSimulatedGame simulated(SKYRALLY_ASSET_ROOT, SSimulationSetup(), "1R@0/0");
    ASSERT_TRUE(simulated.Ready());
    CGameSimulation& game = simulated.Game();
    game.Registry().m_pGameProfile->m_Cash = 100000.0f;
    std::string refusal;
    CBaseTower* pilot = game.PlaceTower("HeliPilot", {196.0f, 216.0f}, refusal);
    ASSERT_NE(pilot, nullptr) << refusal;
    for (int level = 0; level < 3; ++level)
        ASSERT_TRUE(game.UpgradeTower(*pilot, 0, refusal)) << refusal;
    const auto found = std::find_if(pilot->GetChildTowers().begin(), pilot->GetChildTowers().end(),
                                    [](const CBaseTower* child) { return child->m_Properties.IsAircraft; });
    ASSERT_NE(found, pilot->GetChildTowers().end());
    const CBaseTower& aircraft = **found;
    ASSERT_GT(aircraft.GetWeaponSlotCount(), 3u);
    const CWeapon* downdraft = aircraft.GetWeaponSlot(2)->GetWeapon();
    const CWeapon* redeploy = aircraft.GetWeaponSlot(3)->GetWeapon();
    ASSERT_NE(downdraft, nullptr);
    ASSERT_NE(redeploy, nullptr);
    EXPECT_EQ(downdraft->Settings.WeaponType, WeaponType::Downdraft);
    EXPECT_EQ(redeploy->Settings.WeaponType, WeaponType::Redeploy);
    EXPECT_TRUE(redeploy->Settings.ManuallyFired);
    EXPECT_EQ(redeploy->Settings.CooldownTime, 60.0f);
}
