/*
 * Fires the weapon tasks that launch aircraft and restore ammunition, and checks what they leave
 * behind. Arm turns a task written as JSON into a weapon on a tower, Fire runs it, and the tests
 * then read the tower's child list and the launched aircraft. The restore tests build their task
 * directly and read the weapons' ammunition instead. The shared registry points at a weapon
 * factory inside the fixture, so set-up fills that slot and tear-down must empty it again.
 */
#include "Game/Objects/Aircraft/AircraftWorld.h"
#include "Game/Objects/Weapons/WeaponTasks/Aircraft/LaunchAircraftTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Aircraft/RestoreAmmoTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ResetCooldownWeaponTask.h"
#include "Game/Objects/Weapons/WeaponWorld.h"
#include "Support/AnalyticsRecorder.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
constexpr uint64_t LaunchModulus = 2147483647;

// A tower at (200, 200) whose weapons fire the task written by each test; "AcePlane" flies a
// pattern at radius 1, so a path through boxes is in map units.
class AircraftTasksTest : public AircraftWorld
{
protected:
    AircraftTasksTest()
    {
        registry->m_pWeaponFactory[0] = &weapons;
        weapons.AssignServices(registry.get(), nullptr, files.io.get());
        DefineAircraft("AcePlane", R"(, "AircraftRadius": 1, "AircraftSpeed": 100)");
    }
    // The weapons go before the factory that made them.
    ~AircraftTasksTest() override
    {
        // Tasks go first because they hold pointers to towers and aircraft, such as the one
        // returned by GetWatchedTower.
        tasks.Clear();
        aircraft.Clear();
        towers.Clear();
        // The base class is destroyed after the weapons member, so a pointer left in the registry
        // would dangle in between.
        registry->m_pWeaponFactory[0] = nullptr;
    }

    // The brackets turn the single task object into the list that a weapon reads. The counter
    // gives each weapon its own name: weapon1, weapon2 and so on.
    CWeapon& Arm(CBaseTower& tower, const std::string& task)
    {
        return AddTestWeapon(weapons, tower, "weapon" + std::to_string(++armed), "", "[" + task + "]");
    }

    CWeaponTask& Fire(CWeapon& weapon, CBaseTower& tower)
    {
        return FireWeaponTask(weapons, tasks, weapon, tower, nullptr, tower.GetXY(), {0.0f, -1.0f});
    }

    // Keeps the order of the child list, which the tests rely on as launch order: front is the
    // oldest aircraft, back the newest. A child of another type would appear as a null entry.
    std::vector<CAircraft*> AircraftOf(const CBaseTower& tower) const
    {
        std::vector<CAircraft*> found;
        for (CBaseTower* child : tower.GetChildTowers())
            found.push_back(dynamic_cast<CAircraft*>(child));
        return found;
    }

    CWeaponFactory weapons;
    int armed = 0;
};

// A weapon's ammunition and enable, set by hand.
void SetAmmo(CWeapon& weapon, int32_t remaining, int32_t total, bool enabled = true)
{
    weapon.RemainingAmmo = remaining;
    weapon.TotalAmmo = total;
    weapon.Enabled = enabled;
}
} // namespace

// With room for two, three launches give 1, 2 and 2 children. The third adds no aircraft but still
// ends its task and readies the weapon, so a full tower does not leave it cooling.
TEST_F(AircraftTasksTest, ALaunchStopsAtTheMaximumOfChildTowersAndMayReadyItsWeaponAgain)
{
    AnalyticsRecorder analytics;
    CBaseTower& tower = PlaceTower(200.0f, 200.0f);
    CWeapon& weapon = Arm(
        tower, R"({"Type": "LaunchAircraft", "Aircraft": "AcePlane", "MaxAircraft": 2, "ResetToIdle": true,
                       "PathIndex": 2})");
    for (int launch = 0; launch < 3; ++launch)
    {
        SCOPED_TRACE(launch);
        weapon.StartCooldown();
        EXPECT_TRUE(Fire(weapon, tower).IsTerminated());
        EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY);
        EXPECT_EQ(tower.GetChildTowers().size(), launch < 2 ? launch + 1u : 2u);
    }
    EXPECT_EQ(aircraft.GetLiveTowers().size(), 2u);
    const CAircraft& plane = *AircraftOf(tower).front();
    EXPECT_EQ(plane.GetParentTower(), &tower);
    EXPECT_EQ(plane.GetFlightOrigin(), tower.GetXY());
    EXPECT_EQ(plane.GetFlightPathIndex(), 2);
    EXPECT_TRUE(plane.IsOnPath());
    EXPECT_EQ(analytics.customValues["Construct Aircraft"], "AcePlane");
    EXPECT_EQ(analytics.customValues["From Tower"], std::to_string(TowerType::ZedezoAce));
}

// Each launch draws the tower's next number: s = (draw mod (2^31 - 1)) × 16807 mod (2^31 - 1).
TEST_F(AircraftTasksTest, TwoLaunchesInOneFrameGetTheirOwnSeedsFromTheTowersGenerator)
{
    CBaseTower& tower = PlaceTower(200.0f, 200.0f);
    tower.m_Properties.CanTargetCamo = true;
    // A bare tower replays the draws of the placed one. The expected values match only while both
    // generators start from the same seed and draw equally often.
    CBaseTower mirror(0);
    mirror.SeedRandom(7);
    CWeapon& weapon = Arm(tower, R"({"Type": "LaunchAircraft", "Aircraft": "AcePlane"})");
    Fire(weapon, tower);
    Fire(weapon, tower);
    const std::vector<CAircraft*> planes = AircraftOf(tower);
    ASSERT_EQ(planes.size(), 2u);
    // One draw per aircraft, in launch order. A draw of 10 would give the seed 10 × 16807 =
    // 168070.
    for (const CAircraft* plane : planes)
    {
        const uint64_t expected = uint64_t(mirror.NextRandom() % LaunchModulus) * 16807 % LaunchModulus;
        EXPECT_EQ(plane->GetRandomSeed(), expected);
        EXPECT_TRUE(plane->m_Properties.CanTargetCamo) << "a camo-seeing tower's aircraft see camo";
    }
    EXPECT_NE(planes[0]->GetRandomSeed(), planes[1]->GetRandomSeed());
}

// The first box spans x 0..100, y 50..150; the second is one point.
TEST_F(AircraftTasksTest, APathThroughBoxesBeatsThePatternIndexAndTheSwoop)
{
    CBaseTower& tower = PlaceTower(200.0f, 200.0f);
    CBaseTower mirror(0);
    mirror.SeedRandom(7);
    CWeapon& weapon = Arm(tower, R"({"Type": "LaunchAircraft", "Aircraft": "AcePlane", "PathIndex": 1,
        "UseTargetPath": true, "Path": [[[0, 100], [50, 150]], [[300, 300], [50, 50]]]})");
    Fire(weapon, tower);
    CAircraft& plane = *AircraftOf(tower).front();
    mirror.NextRandom(); // the seed
    // Drawn in a statement of its own because the evaluation order of call arguments is
    // unspecified, and x must be drawn before y. Draws of 0.25 and 0.5 would give the point (25,
    // 100).
    const float across = mirror.NextRandomUnit();
    const CVec2 first(100.0f * across, 50.0f + 100.0f * mirror.NextRandomUnit());
    EXPECT_FALSE(plane.IsSwooping());
    EXPECT_EQ(plane.GetFlightPathIndex(), 0);
    EXPECT_NEAR(plane.GetFlightPathLength(), (CVec2(300.0f, 50.0f) - first).Length(), 1e-3f);
    // A step of zero time puts the aircraft at the start of its path without travelling. The boxes
    // are map positions, not offsets from the tower.
    plane.Fly(0.0f);
    EXPECT_NEAR((plane.GetXY() - first).Length(), 0.0f, 1e-3f);

    CWeapon& swoop = Arm(tower, R"({"Type": "LaunchAircraft", "Aircraft": "AcePlane", "PathIndex": 1,
        "UseTargetPath": true})");
    Fire(swoop, tower);
    EXPECT_TRUE(AircraftOf(tower).back()->IsSwooping());
}

// A straight path of 300 with room for three: each new aircraft starts one gap (100) behind the
// last, unless a hole wider than 1.2 gaps opens first.
TEST_F(AircraftTasksTest, EvenlySpacedLaunchesFillTheFormation)
{
    const std::string launch = R"({"Type": "LaunchAircraft", "Aircraft": "AcePlane", "MaxAircraft": 3,
        "EvenlySpace": true, "Path": [[[0, 0], [50, 50]], [[300, 300], [50, 50]]]})";
    CBaseTower& tower = PlaceTower(200.0f, 200.0f);
    CWeapon& weapon = Arm(tower, launch);
    for (int launched = 0; launched < 3; ++launched)
        Fire(weapon, tower);
    std::vector<CAircraft*> planes = AircraftOf(tower);
    ASSERT_EQ(planes.size(), 3u);
    EXPECT_FLOAT_EQ(planes[0]->GetDistanceTravelled(), 0.0f);
    EXPECT_FLOAT_EQ(planes[1]->GetDistanceTravelled(), 100.0f);
    EXPECT_FLOAT_EQ(planes[2]->GetDistanceTravelled(), 200.0f);

    CBaseTower& holed = PlaceTower(300.0f, 200.0f);
    CWeapon& holedWeapon = Arm(holed, launch);
    Fire(holedWeapon, holed);
    Fire(holedWeapon, holed);
    planes = AircraftOf(holed);
    // The gap from 10 up to 250 is now 240, wider than 1.2 × 100, while the one from 250 round to
    // 10 is only 60. The newcomer goes one gap ahead of the aircraft at the near edge of the hole:
    // 10 + 100 = 110.
    planes[0]->SetDistanceTravelled(250.0f);
    planes[1]->SetDistanceTravelled(10.0f);
    Fire(holedWeapon, holed);
    EXPECT_FLOAT_EQ(AircraftOf(holed).back()->GetDistanceTravelled(), 110.0f);
}

// A summoned aircraft keeps the summoning weapon cooling until it goes: the launch fires its
// sub-tasks after the aircraft is attached.
TEST_F(AircraftTasksTest, SubTasksAreFiredOnceTheAircraftIsAttached)
{
    CBaseTower& tower = PlaceTower(200.0f, 200.0f);
    CWeapon& weapon = Arm(tower, R"({"Type": "LaunchAircraft", "Aircraft": "AcePlane",
        "Tasks": [{"Type": "ResetCooldown"}]})");
    Fire(weapon, tower);
    // The launch task and the sub-task it fired. Fired before the aircraft was attached, the
    // sub-task would find no child to watch.
    ASSERT_EQ(tasks.GetObjects().size(), 2u);
    const auto* watcher = dynamic_cast<const CResetCooldownWeaponTask*>(tasks.GetObjects().back());
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->GetWatchedTower(), tower.GetChildTowers().front());
}

TEST_F(AircraftTasksTest, RestoringAmmunitionFillsASlotSharesRoundTheSlotsOrFeedsTheFirstEnabledWeapon)
{
    struct SAmmo
    {
        int32_t remaining, total;
        bool enabled;
    };
    // A chosen slot goes from 1 to 4, but a full slot, a total of -1 or an index past the last
    // weapon takes nothing. The first enabled weapon may pass its total: 9 + 5 = 14. Sharing stops
    // at each total and feeds disabled weapons too: units dealt to slots 1, 2, 0, 1, 2 give 4, 3,
    // 9, whereas starting at slot 0 would give 5, 3, 8. What finds no room is dropped, as in the
    // row with room for 4 of 5.
    const struct
    {
        const char* task;
        SAmmo slots[3];
        int32_t expected[3];
    } cases[] = {
        {R"("Amount": 3, "SlotIndex": 1)", {{0, 5, true}, {1, 5, true}, {0, 5, true}}, {0, 4, 0}},
        {R"("Amount": 3, "SlotIndex": 1)", {{0, 5, true}, {5, 5, true}, {0, 5, true}}, {0, 5, 0}},
        {R"("Amount": 3, "SlotIndex": 1)", {{0, 5, true}, {0, -1, true}, {0, 5, true}}, {0, 0, 0}},
        {R"("Amount": 3, "SlotIndex": 7)", {{0, 5, true}, {0, 5, true}, {0, 5, true}}, {0, 0, 0}},
        {R"("Amount": 5)", {{0, 5, false}, {9, 5, true}, {0, 5, true}}, {0, 14, 0}},
        {R"("Amount": 5, "RoundRobin": true)", {{3, 5, false}, {1, 3, true}, {7, 9, true}}, {4, 3, 9}},
        {R"("Amount": 5, "RoundRobin": true)", {{3, 5, true}, {1, 3, true}, {5, 5, true}}, {5, 3, 5}},
        {R"("Amount": 5, "RoundRobin": true)", {{4, 5, true}, {0, -1, true}, {5, 5, true}}, {5, 0, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.task);
        CBaseTower& tower = PlaceTower(200.0f, 200.0f);
        std::vector<CWeapon*> armedWeapons;
        for (const SAmmo& ammo : c.slots)
        {
            armedWeapons.push_back(&Arm(tower, R"({"Type": "EnableWeaponSlot", "SlotIndex": 0})"));
            SetAmmo(*armedWeapons.back(), ammo.remaining, ammo.total, ammo.enabled);
        }
        CRestoreAmmoTask restore(nullptr);
        restore.SetTower(&tower);
        SWeaponTaskReadContext context;
        JSON_PropertyReader reader;
        const json_spirit::mObject keys = ParseJsonObject(std::string("{") + c.task + "}");
        reader.PropertyObject = &keys;
        context.Reader = &reader;
        restore.ReadKeys(context);
        restore.FireAt(nullptr, {}, {});
        EXPECT_TRUE(restore.IsTerminated());
        for (size_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(armedWeapons[slot]->RemainingAmmo, c.expected[slot]) << "slot " << slot;
        tower.SetDying();
    }
}

// The task runs twice on the same aircraft, adding 2 each time: proxied it feeds the parent
// tower's weapon, otherwise the aircraft's own. Both have room for 4, so two runs into the same
// weapon would show as 4 and 0.
TEST_F(AircraftTasksTest, AProxiedRestoreFeedsTheTowerAnAircraftBelongsTo)
{
    CBaseTower& tower = PlaceTower(200.0f, 200.0f);
    CWeapon& towerWeapon = Arm(tower, R"({"Type": "EnableWeaponSlot", "SlotIndex": 0})");
    SetAmmo(towerWeapon, 0, 4);
    CAircraft& plane = Launch(&tower, FlightMode::FollowPath, {200.0f, 200.0f});
    CWeapon& planeWeapon = Arm(plane, R"({"Type": "EnableWeaponSlot", "SlotIndex": 0})");
    SetAmmo(planeWeapon, 0, 4);
    for (const bool proxied : {true, false})
    {
        CRestoreAmmoTask restore(nullptr);
        restore.SetTower(&plane);
        restore.Proxied = proxied;
        restore.Amount = 2;
        restore.FireAt(nullptr, {}, {});
    }
    EXPECT_EQ(towerWeapon.RemainingAmmo, 2);
    EXPECT_EQ(planeWeapon.RemainingAmmo, 2);
}
