#include "Game/Events/CoopRecords.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/PuffetWorld.h"
#include "Game/Objects/Weapons/RecordingTask.h"
#include "Game/Objects/Weapons/WeaponWorld.h"
#include "Game/Profile/GameProfile.h"

#include <cmath>
#include <numbers>
#include <string>

namespace
{
const char* const SpottingRecordedShot = R"([{"Type": "Projectile"}])";

// Towers in a tower manager beside the puffet line (y 160), with weapons read from definitions
// written by the test (range 100 × 0.625 = 62.5, firing delay 0.5 s, cooldown 1 s).
class TowerWorld : public PuffetWorld
{
protected:
    TowerWorld()
    {
        registry->m_pWeaponTaskManager = &tasks;
        registry->m_pWeaponFactory[0] = &weapons;
        registry->m_pTowerManager = &towers;
        registry->m_pGameProfile = &game;
        weapons.AssignServices(registry.get(), nullptr, nullptr);
        towers.SetSystemPointers(registry.get());
        DefineLine();
    }
    ~TowerWorld() override
    {
        tasks.Clear();
        towers.Clear();
        registry->m_pWeaponTaskManager = nullptr;
        registry->m_pWeaponFactory[0] = nullptr;
        registry->m_pTowerManager = nullptr;
        registry->m_pGameProfile = nullptr;
    }

    CBaseTower& Place(float x, float y, uint64_t type = TowerType::ZodaZuzeve)
    {
        auto* tower = new CBaseTower(0);
        tower->m_TowerType = type;
        tower->SetSystemPointers(registry.get());
        tower->SetXY(x, y);
        tower->SetTargetMode(TargetMode::First);
        towers.Add(tower);
        return *tower;
    }

    CWeapon& Arm(CBaseTower& tower, const std::string& keys = "")
    {
        return AddTestWeapon(weapons, tower, "weapon" + std::to_string(++definitions), keys,
                             SpottingRecordedShot);
    }

    CWeaponTaskManager tasks;
    CWeaponFactory weapons;
    CTowerManager towers;
    CGameProfile game{nullptr, 0};
    int definitions = 0;
};

using TowerSpottingTest = TowerWorld;
using TowerBehaviourTest = TowerWorld;
} // namespace

// A weapon that may spot stands at (200, 400), out of reach of the puffet at (200, 160); the
// candidate spotters stand within their 62.5 range of it. A spotter that sees camo lends it only
// to the search that uses its range; the tower's own camo flag is the same afterwards.
TEST_F(TowerSpottingTest, AWeaponFindsItsTargetThroughTheNearestTowerThatSeesIt)
{
    CScopedWeaponTaskKind<CRecordingTask> kind(TaskType::Projectile);
    enum eSpotter
    {
        Plain,
        SeesCamo,
        Dying,
        Inactive,
        NoSpotting,
        HeliWithHelicopter,
        HeliAlone
    };
    const struct
    {
        const char* name;
        bool camoPuffet;
        std::vector<eSpotter> spotters; // nearest first
        bool found;
        bool camoLent;
    } cases[] = {
        {"no spotter", false, {}, false, false},
        {"a plain spotter", false, {Plain}, true, false},
        {"dying, inactive and unwilling spotters", false, {Dying, Inactive, NoSpotting}, false, false},
        {"camo hidden from a plain spotter", true, {Plain}, false, false},
        {"camo lent", true, {SeesCamo}, true, true},
        {"camo lent past a nearer plain spotter", true, {Plain, SeesCamo}, true, true},
        {"a helicopter pilot spots from its helicopter", false, {HeliWithHelicopter}, true, false},
        {"a pilot without helicopter is passed", false, {HeliAlone}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tasks.Clear();
        towers.Clear();
        manager.Clear();
        CPuffet* puffet = Spawn("Red", 300.0f);
        if (c.camoPuffet)
            puffet->ActiveEffects |= StatusEffect::Camo;
        manager.RebuildSpatialLists();
        CBaseTower& tower = Place(200.0f, 400.0f);
        CWeapon& weapon = Arm(tower, R"("CanSpotFromOtherTowers": true)");
        float y = 215.0f;
        for (const eSpotter spotter : c.spotters)
        {
            const bool pilot = spotter == HeliWithHelicopter || spotter == HeliAlone;
            // A pilot with a helicopter stands far off while its helicopter hovers by the path.
            CBaseTower& placed = Place(spotter == HeliWithHelicopter ? 600.0f : 200.0f, y,
                                       pilot ? TowerType::HeliPilot : TowerType::TackTower);
            Arm(placed);
            placed.m_Properties.CanTargetCamo = spotter == SeesCamo;
            placed.SetActive(spotter != Inactive);
            placed.m_Properties.CanSpotForTowers = spotter != NoSpotting;
            if (spotter == Dying)
                placed.SetDying();
            if (spotter == HeliWithHelicopter)
            {
                CBaseTower& helicopter = Place(200.0f, 200.0f, TowerType::HeliPilotAircraft);
                helicopter.m_Properties.CanSpotForTowers = false;
                Arm(helicopter);
                placed.AddChildTower(&helicopter);
                helicopter.SetParentTower(&placed);
            }
            y -= 5.0f;
        }
        tower.Process(Step(0.5f));
        tower.Process(Step(0.5f));
        EXPECT_EQ(weapon.CurrentTarget, c.found ? puffet : nullptr);
        std::vector<CWeaponTask*> fired;
        weapon.GetTasksOfType(TaskType::Projectile, fired);
        ASSERT_EQ(fired.size(), c.found ? 1u : 0u);
        if (c.found)
        {
            EXPECT_EQ(fired[0]->CanTargetCamo(), c.camoLent) << "the shot carries the lent camo";
        }
        EXPECT_FALSE(tower.m_Properties.CanTargetCamo);
        EXPECT_EQ(tower.GetSpotter(), nullptr);
    }
}

// Two weapons aiming on their own at Red (210, 160) and Pink (190, 160) from (200, 200): the
// tower faces the mean of their unit directions, straight up the screen, 270 + 90 degrees.
TEST_F(TowerBehaviourTest, ATowerTurnsTowardTheMeanOfItsIndependentWeaponsTargets)
{
    CScopedWeaponTaskKind<CRecordingTask> kind(TaskType::Projectile);
    Spawn("Red", 310.0f);
    Spawn("Pink", 290.0f);
    manager.RebuildSpatialLists();
    const struct
    {
        const char* name;
        bool rotates;
        const char* secondMode;
        float angle;
    } cases[] = {
        {"both targets", true, "Last", 360.0f},
        {"one target", true, "None",
         450.0f + static_cast<float>(std::atan2(-40.0, 10.0) * 180.0 / std::numbers::pi)},
        {"a tower that does not rotate", false, "Last", 45.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        towers.Clear();
        CBaseTower& tower = Place(200.0f, 200.0f);
        tower.SetAngle(45.0f);
        tower.m_Properties.RotatesToTarget = c.rotates;
        Arm(tower, R"("TargetsIndependently": true, "SelfTargetMode": "First")");
        Arm(tower, std::string(R"("TargetsIndependently": true, "SelfTargetMode": ")") + c.secondMode + "\"");
        tower.Process(Step(0.1f));
        EXPECT_NEAR(tower.GetAngle(), c.angle, 1e-3f);
    }
}

// Slot 1 (disabled, so it never fires by itself) fires after every second shot of slot 0,
// which fires in frames 2, 5, 8 and 11 of 0.5 s (firing delay 0.5 s, cooldown 1 s).
TEST_F(TowerBehaviourTest, EveryNShotsSlotsFireAfterTheNthShot)
{
    CScopedWeaponTaskKind<CRecordingTask> kind(TaskType::Projectile);
    Spawn("Red", 310.0f);
    manager.RebuildSpatialLists();
    CBaseTower& tower = Place(200.0f, 200.0f);
    Arm(tower);
    CWeapon& everyN = Arm(tower);
    tower.GetWeaponSlot(1)->SetEnabled(false);
    tower.m_Properties.SlotsToFireEveryNShots = {1, 7};
    tower.m_Properties.NumberOfShotsToFire = 2;
    const struct
    {
        uint32_t shotCount;
        uint32_t everyNShots;
    } frames[] = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 2}};
    int frame = 0;
    for (const auto& expected : frames)
    {
        SCOPED_TRACE("frame " + std::to_string(++frame));
        tower.Process(Step(0.5f));
        EXPECT_EQ(tower.GetShotCount(), expected.shotCount);
        EXPECT_EQ(everyN.ShotsFired, expected.everyNShots);
    }
}

// Once the game has ended a tower neither aims, fires nor ages.
TEST_F(TowerBehaviourTest, ATowerStopsWhenTheGameHasEnded)
{
    Spawn("Red", 310.0f);
    manager.RebuildSpatialLists();
    for (const bool finished : {false, true})
    {
        SCOPED_TRACE(finished ? "finished" : "playing");
        towers.Clear();
        game.m_Finished = finished;
        CBaseTower& tower = Place(200.0f, 200.0f);
        tower.m_Properties.Duration = 1.0f;
        CWeapon& weapon = Arm(tower);
        tower.Process(Step(2.0f));
        EXPECT_EQ(weapon.CurrentTarget != nullptr, !finished);
        EXPECT_EQ(weapon.GetState(), finished ? CWeapon::STATE_READY : CWeapon::STATE_FIRING_DELAY);
        EXPECT_EQ(tower.IsDying(), !finished);
    }
}

// A changed aim point is sent once, relative to the tower; only the local player's towers send.
TEST_F(TowerBehaviourTest, AChangedAimIsCollectedOnceForTheCoopTick)
{
    CBaseTower& local = Place(100.0f, 100.0f);
    CBaseTower& partners = Place(300.0f, 100.0f);
    partners.m_PlayerSlot = 1;
    local.SetTargetPosition(130.0f, 60.0f);
    partners.SetTargetPosition(0.0f, 0.0f);
    SGameNetTick tick;
    towers.CollectSyncUpdates(tick);
    towers.CollectSyncUpdates(tick);
    EXPECT_EQ(tick.Towers, (std::vector<SNetTickEntry>{{local.GetTowerId(), 30.0f, -40.0f}}));
}
