/*
 * Checks how aircraft fly, choose targets, count pops and leave the game. A test launches an
 * aircraft, sets its goal or path, then calls Fly to step that one aircraft or Frame to step the
 * world, which also removes dying aircraft. Puffets must be in the rebuilt spatial lists before an
 * aircraft can target them. Aircraft influence each other through their positions and hear of
 * puffets through the shared event manager, so leftovers from one table row can disturb the next.
 */
#include "BaseApplication/Input.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Objects/Aircraft/AircraftWorld.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponWorld.h"

#include <cmath>

namespace
{
using AircraftTest = AircraftWorld;

float Distance(CVec2 a, CVec2 b)
{
    return (a - b).Length();
}

// Keeps copies, so a test can read the events after dispatch whatever becomes of the event
// objects.
struct MovedTowers : CObserver<CTowerMovedEvent>
{
    explicit MovedTowers(CEventManager& manager) { Subscribe(&manager); }
    void HandleEvent(CTowerMovedEvent* event) override { events.push_back(*event); }
    std::vector<CTowerMovedEvent> events;
};
} // namespace

// The goal is 15 above the aircraft's position when it is added, live or pending, so the position
// must be set first: y 100 gives 85 and y 50 gives 35.
TEST_F(AircraftTest, TheManagerAimsANewAircraftJustAboveItselfAndBuildsThreePatterns)
{
    CAircraft& added = Launch(nullptr, FlightMode::FollowPlayer, {100.0f, 100.0f});
    EXPECT_EQ(added.GetHeliTargetPosition(), CVec2(100.0f, 85.0f));
    auto* waiting = new CAircraft(0);
    waiting->SetXY(40.0f, 50.0f);
    aircraft.AddPending(waiting);
    EXPECT_EQ(waiting->GetHeliTargetPosition(), CVec2(40.0f, 35.0f));

    const CSparseGraph& patterns = aircraft.GetFlightPathGraph();
    ASSERT_EQ(patterns.GetNodeCount(), 3u);
    // 402 points are two loops of 201, so index 200 ends the first loop, back at the centre where
    // the eight crosses itself. The circle has 201 points, so index 100 lies half a turn from its
    // start, at (-0.75, 0).
    const struct
    {
        uint32_t node;
        size_t points;
        CVec2 first, middle;
    } shapes[] = {{0, 402, {0.0f, 0.0f}, {0.0f, 0.0f}},
                  {1, 402, {0.0f, 0.0f}, {0.0f, 0.0f}},
                  {2, 201, {0.75f, 0.0f}, {-0.75f, 0.0f}}};
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.node);
        const std::vector<CVec2>& points = patterns.GetNode(shape.node)->points;
        ASSERT_EQ(points.size(), shape.points);
        EXPECT_NEAR(Distance(points.front(), shape.first), 0.0f, 1e-5f);
        EXPECT_NEAR(Distance(points.back(), shape.first), 0.0f, 1e-5f) << "a loop closes";
        EXPECT_NEAR(Distance(points[shape.points == 402 ? 200 : 100], shape.middle), 0.0f, 1e-5f);
    }
    EXPECT_TRUE(patterns.HasLinkTo(0, 0)) << "the vertical eight loops";
}

// With no puffet to aim at, StartFlight builds no curves, and the next frame removes the aircraft
// along with its entry in the tower's child list. With a target it builds two curves, one out to
// the puffet and one for the return.
TEST_F(AircraftTest, ASwoopWithNoTargetIsRemovedInItsFirstFrameAndOneWithATargetFliesOutAndBack)
{
    CBaseTower& tower = PlaceTower(200.0f, 300.0f);
    CAircraft& idle = Launch(&tower, FlightMode::FollowPath, {200.0f, 300.0f});
    idle.SetSwoop(true);
    idle.StartFlight();
    EXPECT_TRUE(idle.GetSwoopSegments().empty());
    Frame(0.1f);
    EXPECT_TRUE(aircraft.GetLiveTowers().empty());
    EXPECT_TRUE(tower.GetChildTowers().empty());

    CPuffet* target = Spawn("Red", 300.0f);
    manager.RebuildSpatialLists();
    CAircraft& swooping = Launch(&tower, FlightMode::FollowPath, {200.0f, 300.0f}, 400.0f);
    swooping.SetSwoop(true);
    swooping.StartFlight();
    ASSERT_EQ(swooping.GetSwoopSegments().size(), 2u);
    const std::vector<CMotionCurve>& swoop = swooping.GetSwoopSegments();
    EXPECT_EQ(swoop[0].GetStart(), tower.GetFirePosition());
    EXPECT_EQ(swoop[0].GetEnd(), target->GetXY());
    EXPECT_EQ(swoop[0].GetControl1(), tower.GetFirePosition() + CVec2(200.0f, -50.0f));
    EXPECT_EQ(swoop[1].GetControl1(), target->GetXY() - CVec2(200.0f, 0.0f));
    Frame(0.1f);
    EXPECT_FALSE(swooping.IsDying());
    EXPECT_NE(swooping.GetXY(), CVec2(200.0f, 300.0f));
}

// Circle pattern (node 2, length 2 pi 0.75 in pattern units) at radius 10 around (200, 200).
TEST_F(AircraftTest, FollowingAPatternWrapsPastItsEndOrEndsTheAircraft)
{
    for (const bool terminate : {false, true})
    {
        SCOPED_TRACE(terminate);
        CAircraft& plane = Launch(nullptr, FlightMode::FollowPath, {0.0f, 0.0f});
        plane.GetFlightSettings().TerminateAtEndOfPath = terminate;
        plane.SetFlightOrigin(200.0f, 200.0f);
        // True puts the aircraft on the pattern at once; with false it first has to steer there.
        plane.SetFlightPath(2, true);
        const float length = plane.GetFlightPathLength();
        EXPECT_NEAR(length, 2.0f * 3.14159265f * 0.75f, 0.01f);
        plane.Fly(0.0f);
        EXPECT_NEAR(Distance(plane.GetXY(), {207.5f, 200.0f}), 0.0f, 1e-3f) << "point × radius + origin";
        // At speed 100 and radius 10, 0.01 seconds is 100 × 0.01 / 10 = 0.1 pattern units.
        // Starting 0.05 before the end, the aircraft overshoots by 0.05 and either carries that
        // into the next lap, 0.5 map units past the start, or dies.
        plane.SetDistanceTravelled(length - 0.05f);
        plane.Fly(0.01f); // 0.1 pattern units further
        EXPECT_EQ(plane.IsDying(), terminate);
        if (!terminate)
        {
            EXPECT_NEAR(plane.GetDistanceTravelled(), 0.05f, 1e-3f);
            EXPECT_NEAR(Distance(plane.GetXY(), {207.5f, 200.0f}), 0.5f, 0.01f) << "0.05 × radius on";
        }
    }
}

// State 0 heads for A and state 1 for B. The heli starts 10 from A, so the first step flips it; B
// is about 200 away and leaves it at 1. With both points beside the heli every step counts as an
// arrival, so the state goes 0, 1, 0.
TEST_F(AircraftTest, APatrolFlipsWhenItReachesItsPointAndEveryFrameWhenBothPointsMeet)
{
    CAircraft& heli = Launch(nullptr, FlightMode::Patrol, {100.0f, 100.0f});
    heli.SetPatrolPoints({100.0f, 110.0f}, {300.0f, 100.0f});
    heli.Fly(0.01f);
    EXPECT_EQ(heli.GetPatrolState(), 1) << "within 20 of A";
    heli.Fly(0.01f);
    EXPECT_EQ(heli.GetPatrolState(), 1) << "B is far";
    heli.SetPatrolPoints({100.0f, 100.0f}, {100.0f, 100.0f});
    for (const int32_t expected : {0, 1, 0})
    {
        heli.Fly(0.01f);
        EXPECT_EQ(heli.GetPatrolState(), expected);
    }
}

// Speed 100: a step is min(100, distance²) × dt, so the slow-down starts 10 units out.
TEST_F(AircraftTest, TheFollowModesSlowDownSmoothlyCloseToTheGoal)
{
    // At distance 5 the step is min(100, 25) × 0.01 = 0.25; at 10 and at 40 the cap of 100 gives
    // 1. Distance 0 has no direction to normalise, hence the NaN check below.
    const struct
    {
        float distance;
        float moved;
    } cases[] = {{40.0f, 1.0f}, {10.0f, 1.0f}, {5.0f, 0.25f}, {1.0f, 0.01f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        CAircraft& heli = Launch(nullptr, FlightMode::LockInPlace, {100.0f, 100.0f});
        heli.SetHeliTargetPosition(100.0f + c.distance, 100.0f);
        heli.Fly(0.01f);
        EXPECT_NEAR(heli.GetX() - 100.0f, c.moved, 1e-4f);
        EXPECT_FALSE(std::isnan(heli.GetY()));
        // Removes the heli before the next row, whose heli starts at the same point and would be
        // pushed by a neighbour.
        heli.SetDying();
        Frame(0.0f);
    }
}

// Squared distance 7000 is about 83.7 units: nearer, a heli that rotates keeps its facing.
TEST_F(AircraftTest, FacingTurnsTowardADistantGoalOnlyAndAtMost425RadiansASecond)
{
    // 83² = 6889 is below 7000 and 84² = 7056 above it. The goal lies a quarter turn away, more
    // than one step allows, so 84 and 300 both turn by the limit: 4.25 × 0.1 = 0.425 radians, or
    // 24.35 degrees. Speed 0 keeps the distances as listed.
    const struct
    {
        float distance;
        float angle;
    } cases[] = {
        {80.0f, 90.0f}, {83.0f, 90.0f}, {84.0f, 90.0f + 4.25f * 0.1f * 57.29578f}, {300.0f, 90.0f + 24.35f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        CAircraft& heli = Launch(nullptr, FlightMode::FollowPlayer, {100.0f, 100.0f}, 0.0f);
        heli.m_Properties.RotatesToTarget = true;
        heli.SetAngle(90.0f); // facing +x
        heli.SetHeliTargetPosition(100.0f, 100.0f + c.distance);
        heli.Fly(0.1f);
        EXPECT_NEAR(heli.GetAngle(), c.angle, 0.05f);
        heli.SetDying();
        Frame(0.0f);
    }
}

TEST_F(AircraftTest, PursuitAimsBesideTheStrongestPuffetAndFollowsItThroughPopsAndEscapes)
{
    // The goal is set off from the puffet by the same amount on both axes, and by less when the
    // heli is near: 48 from 140 away, 9.6 from about 22.
    const struct
    {
        CVec2 start;
        float offset;
    } cases[] = {{{300.0f, 300.0f}, 48.0f}, {{310.0f, 180.0f}, 9.6f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset);
        CPuffet* blue = Spawn("Blue", 400.0f); // at (300, 160)
        manager.RebuildSpatialLists();
        CAircraft& heli = Launch(nullptr, FlightMode::Pursuit, c.start, 1000.0f);
        heli.Fly(0.001f);
        ASSERT_EQ(heli.GetPursuitTarget(), blue) << "the first frame picks the target";
        EXPECT_EQ(heli.GetXY(), c.start) << "and has no goal";
        heli.Fly(0.001f);
        const CVec2 moved = heli.GetXY() - c.start;
        const CVec2 goal = blue->GetXY() + CVec2(c.offset, c.offset) - c.start;
        // The sine of the angle between the step and the way to the offset point.
        EXPECT_NEAR((moved.x * goal.y - moved.y * goal.x) / (moved.Length() * goal.Length()), 0.0f, 1e-3f)
            << "straight at the offset point";
        heli.SetFlightMode(FlightMode::LockInPlace);
        heli.SetDying();
        Frame(0.0f);
        manager.Clear();
    }

    // Events hand this heli along: the pink puffet pops into a child, the child regrows, and the
    // regrown one escapes, which leaves no target until the next Fly searches again.
    CAircraft& heli = Launch(nullptr, FlightMode::Pursuit, {100.0f, 100.0f});
    CPuffet* pink = Spawn("Pink", 400.0f);
    manager.RebuildSpatialLists();
    heli.Fly(0.01f);
    ASSERT_EQ(heli.GetPursuitTarget(), pink);
    CPuffet* child = Spawn("Yellow", 400.0f);
    events.SendEvent(new CPuffetPoppedEvent(pink, child, false));
    EXPECT_EQ(heli.GetPursuitTarget(), child) << "a pop hands over to the first child";
    CPuffet* regrown = Spawn("Pink", 400.0f);
    events.SendEvent(new CPuffetUpgradedEvent(child, regrown));
    EXPECT_EQ(heli.GetPursuitTarget(), regrown);
    events.SendEvent(new CPuffetEscapedEvent(regrown));
    EXPECT_EQ(heli.GetPursuitTarget(), nullptr);
    manager.RebuildSpatialLists();
    heli.Fly(0.01f);
    CPuffet* chased = heli.GetPursuitTarget();
    ASSERT_NE(chased, nullptr);
    heli.SetFlightMode(FlightMode::LockInPlace);
    events.SendEvent(new CPuffetPoppedEvent(chased, child, false));
    EXPECT_EQ(heli.GetPursuitTarget(), chased) << "other modes do not listen";
}

// Three aircraft hold their place (LockInPlace at their own position): two share a point, the
// third stands 20 to the right. Only the third pushes.
TEST_F(AircraftTest, CoincidentAircraftDoNotPushEachOtherButANeighbourDoes)
{
    CAircraft& first = Launch(nullptr, FlightMode::LockInPlace, {100.0f, 100.0f});
    CAircraft& second = Launch(nullptr, FlightMode::LockInPlace, {100.0f, 100.0f});
    // A new aircraft aims 15 above itself. With the goal at its own position, steering adds
    // nothing, so any movement comes from the push.
    for (CAircraft* plane : {&first, &second})
        plane->SetHeliTargetPosition(100.0f, 100.0f);
    first.Fly(0.1f);
    EXPECT_EQ(first.GetXY(), CVec2(100.0f, 100.0f)) << "no direction, no push, no NaN";

    CAircraft& third = Launch(nullptr, FlightMode::LockInPlace, {120.0f, 100.0f});
    third.SetHeliTargetPosition(120.0f, 100.0f);
    first.Fly(0.1f);
    // 100 / 20 (a unit vector scaled by 100 / distance) × 35 × 0.1.
    EXPECT_NEAR(first.GetX(), 100.0f - 17.5f, 1e-3f);
    EXPECT_FLOAT_EQ(first.GetY(), 100.0f);
}

TEST_F(AircraftTest, AnAircraftOffItsPatternSteersOntoItAndThenFollowsIt)
{
    // Starts 60 from the centre, 30 outside the circle. At speed 60 a frame covers about one unit,
    // and the frame limit turns a failure to reach the path into a failed check instead of an
    // endless loop.
    CAircraft& plane = Launch(nullptr, FlightMode::FollowPath, {260.0f, 200.0f}, 60.0f, 40.0f);
    plane.SetFlightOrigin(200.0f, 200.0f);
    plane.SetFlightPath(2, false);
    int frames = 0;
    while (!plane.IsOnPath() && frames < 2000)
    {
        plane.Fly(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_TRUE(plane.IsOnPath());
    EXPECT_NEAR(Distance(plane.GetXY(), {200.0f, 200.0f}), 30.0f, 1.5f) << "on the circle of 0.75 × 40";
}

// The count lives with the parent: the aircraft passes its pops on and reads the total back, so 3
// of its own and 2 of the tower's show as 5. The puffet is marked with the parent's type.
TEST_F(AircraftTest, PopsCountForTheParentThatLaunchedTheAircraft)
{
    CBaseTower& tower = PlaceTower(100.0f, 100.0f);
    CAircraft& plane = Launch(&tower, FlightMode::FollowPath, {100.0f, 100.0f});
    CPuffet* red = Spawn("Red", 100.0f);
    plane.AddPops(3, red);
    EXPECT_EQ(tower.GetPopCount(), 3u);
    EXPECT_EQ(plane.GetPopCount(), 3u) << "an aircraft shows its parent's count";
    EXPECT_EQ(red->PoppedByTower.TowerType, TowerType::ZedezoAce);
    tower.AddPops(2, nullptr);
    EXPECT_EQ(plane.GetPopCount(), 5u);
}

// A touch at (205, 195) falls on the pad's own 28 by 28 footprint and is ignored, so the goal
// stays 15 above the heli. One at (300, 120) becomes the follower's goal. The locked heli keeps
// its goal through both.
TEST_F(AircraftTest, ATouchSteersOnlyTheFollowingHelisOfTheLocalPlayerAwayFromTheirTower)
{
    CBaseTower& pad = PlaceTower(200.0f, 200.0f, TowerType::HeliPilot);
    pad.m_Properties.UseRadiusPlacement = false;
    pad.m_Properties.PlacementW = 28.0f;
    pad.m_Properties.PlacementH = 28.0f;
    CAircraft& follower = Launch(&pad, FlightMode::FollowPlayer, {200.0f, 200.0f});
    CAircraft& locked = Launch(&pad, FlightMode::LockInPlace, {200.0f, 200.0f});
    CInput input;
    IBasePointers pointers;
    pointers.m_pInput = &input;
    const struct
    {
        CVec2 touch;
        CVec2 followerTarget;
    } cases[] = {{{205.0f, 195.0f}, {200.0f, 185.0f}}, {{300.0f, 120.0f}, {300.0f, 120.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.touch.x);
        input.TouchBegan(0, 1, 0, c.touch.x, c.touch.y, 1.0f);
        aircraft.ProcessInput(pointers);
        input.TouchEnded(0, 1, 0, c.touch.x, c.touch.y);
        input.EndFrame();
        input.EndFrame();
        EXPECT_EQ(follower.GetHeliTargetPosition(), c.followerTarget);
        EXPECT_EQ(locked.GetHeliTargetPosition(), CVec2(200.0f, 185.0f));
    }
    SGameNetTick tick;
    // Both helis report, even the one no touch moved. The follower's goal goes out as an offset:
    // (300, 120) less (200, 200), where pad and heli both stand, is (100, -80).
    aircraft.CollectSyncUpdates(tick);
    ASSERT_EQ(tick.Aircraft.size(), 2u);
    EXPECT_EQ(tick.Aircraft[0], (SNetTickEntry{follower.GetTowerId(), 100.0f, -80.0f}));
    tick.Aircraft.clear();
    aircraft.CollectSyncUpdates(tick);
    EXPECT_TRUE(tick.Aircraft.empty()) << "once per change";
}

// A tower 100 to the right of the heli is fetched, carried to (100, 300) and set down there.
TEST_F(AircraftTest, ARedeployFetchesCarriesAndSetsDownATowerThenFliesAsBefore)
{
    CBaseTower& pad = PlaceTower(50.0f, 100.0f, TowerType::HeliPilot);
    CBaseTower& carried = PlaceTower(200.0f, 100.0f, TowerType::ZodaZuzeve);
    CAircraft& heli = Launch(&pad, FlightMode::FollowPlayer, {100.0f, 100.0f}, 200.0f);
    MovedTowers moved(events);
    heli.BeginRedeploy(carried.GetTowerId(), {100.0f, 300.0f});
    EXPECT_FALSE(carried.m_CanUpgradeInMenu) << "no upgrades while it is being moved";
    // Counts across all three waits, so the limits 200, 400 and 800 are running totals. They stop
    // a redeploy that does not progress, and the checks after the loops then fail.
    int frames = 0;
    while (!heli.IsCarrying() && frames++ < 200)
        Frame(0.05f);
    ASSERT_TRUE(heli.IsCarrying());
    EXPECT_FALSE(carried.IsActive());
    while (heli.GetFlightMode() == FlightMode::RedeployTower && frames++ < 400)
        Frame(0.05f);
    EXPECT_EQ(heli.GetFlightMode(), FlightMode::FollowPlayer);
    EXPECT_EQ(carried.GetXY(), CVec2(100.0f, 300.0f));
    EXPECT_TRUE(carried.IsActive());
    EXPECT_TRUE(carried.m_CanUpgradeInMenu);
    ASSERT_EQ(moved.events.size(), 1u);
    EXPECT_EQ(moved.events[0].Tower, &carried);
    EXPECT_TRUE(moved.events[0].Placed);
    EXPECT_FLOAT_EQ(moved.events[0].Value, 200.0f);

    // Released while carrying: the tower is given back where it is.
    heli.BeginRedeploy(carried.GetTowerId(), {300.0f, 300.0f});
    while (!heli.IsCarrying() && frames++ < 800)
        Frame(0.05f);
    ASSERT_TRUE(heli.IsCarrying());
    // The heli also lets go of its own parent here, which is why the pad ends up with no children.
    heli.ReleaseChildTowers();
    EXPECT_TRUE(carried.IsActive());
    EXPECT_TRUE(carried.m_CanUpgradeInMenu);
    EXPECT_TRUE(pad.GetChildTowers().empty());
}

// Removal goes in steps: the first tower pass hands the death on to the aircraft, the frame
// removes them, and the second pass drops the parent, which has to wait until no aircraft is
// attached to it.
TEST_F(AircraftTest, RemovingTheParentTakesItsAircraftAndAPendingAircraftOfAnUnplacedTowerGoes)
{
    CBaseTower& tower = PlaceTower(100.0f, 100.0f);
    Launch(&tower, FlightMode::FollowPath, {100.0f, 100.0f});
    tower.SetDying();
    towers.Process(Step(0.0f));
    Frame(0.0f);
    EXPECT_TRUE(aircraft.GetLiveTowers().empty());
    towers.Process(Step(0.0f));
    EXPECT_TRUE(towers.GetAllTowers().empty()) << "the parent goes once its aircraft let go";

    DefineAircraft("AcePlane", R"(, "AircraftRadius": 40, "AircraftSpeed": 120, "DefaultFlightPath": 1)");
    {
        // The tower is destroyed at the end of this block while its aircraft is still pending, so
        // the next frame has to delete an aircraft that never became live.
        auto unplaced = std::make_unique<CBaseTower>(0);
        unplaced->SetSystemPointers(registry.get());
        ASSERT_NE(towerFactory.AddAircraft(unplaced.get(), "", "AcePlane"), nullptr);
        EXPECT_EQ(aircraft.GetPendingTowers().size(), 1u);
    }
    Frame(0.0f);
    EXPECT_TRUE(aircraft.GetPendingTowers().empty()) << "deleted, not leaked";
}

TEST_F(AircraftTest, APlacedTowersAircraftJoinTheGameAroundIt)
{
    DefineAircraft("AcePlane", R"(, "AircraftRadius": 40, "AircraftSpeed": 120, "DefaultFlightPath": 2,
        "AvailableFlightModes": ["Patrol", "Sideways"])");
    CBaseTower& tower = PlaceTower(150.0f, 200.0f);
    CAircraft* plane = towerFactory.AddAircraft(&tower, "", "AcePlane");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetFlightMode(), FlightMode::FollowPath);
    EXPECT_FALSE(plane->GetFlightSettings().FlightModeGiven);
    // Patrol reads as 2 and Sideways as 0: the second name keeps its place in the list instead of
    // being dropped.
    EXPECT_EQ(plane->GetFlightSettings().AvailableFlightModes, (std::vector<uint32_t>{2, 0}));
    aircraft.AddPlacedTowerAircraft(tower);
    EXPECT_TRUE(aircraft.GetPendingTowers().empty());
    ASSERT_EQ(aircraft.GetLiveTowers().size(), 1u);
    EXPECT_EQ(plane->GetFlightOrigin(), tower.GetXY());
    EXPECT_EQ(plane->GetFlightPathIndex(), 2);
    // Half a second at speed 120 is 60 map units along a circle of radius 0.75 × 40 = 30, so the
    // position changes but the distance from the tower stays 30.
    Frame(0.5f);
    EXPECT_NEAR(Distance(plane->GetXY(), tower.GetXY()), 30.0f, 0.1f) << "the 0.75 circle at radius 40";
}
