#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/GoToTargetMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/ReturnToSenderMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/TargetMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Profile/GameProfile.h"
#include "PuffetTaskWorld.h"

#include <cmath>

namespace
{
// Projectiles with a seeking movement, aimed at the puffet line (y 160) and fired as a weapon
// fires them; their hits are recorded shots.
class SeekingMovementTest : public PuffetTaskWorld
{
protected:
    // A projectile of the keys (JSON members) and the movement object.
    static std::string Shot(const std::string& keys, const std::string& movement)
    {
        return R"({"Type": "Projectile", "Radius": 5, )" + keys + R"(, "Movement": )" + movement +
               R"(, "Tasks": [)" + RecordedChild + "]}";
    }

    CProjectile& FireShot(const std::string& shot, CPuffet* target, CVec2 from, CVec2 direction)
    {
        return static_cast<CProjectile&>(Fire(Arm(shot), target, from, direction));
    }

    template <typename T> static T& MovementOf(CWeaponTask& task)
    {
        auto* movement = dynamic_cast<T*>(task.GetMovement());
        EXPECT_NE(movement, nullptr);
        return *movement;
    }

    // The heading of a direction in degrees, from -180 to 180.
    static float HeadingOf(CVec2 direction) { return CVec2::GetAngle(direction.x, direction.y); }

    // The difference of two angles in degrees, brought into [-180, 180].
    static float AngleDifference(float a, float b) { return std::remainder(a - b, 360.0f); }
};

constexpr const char* NeverHits =
    R"("NumPersists": 0, "CollisionType": "Once", "TerminateOnZeroPersists": false)";
constexpr const char* HitsTwice =
    R"("NumPersists": 2, "CollisionType": "Once", "TerminateOnZeroPersists": true)";
// Fires its children when its movement ends and never collides.
constexpr const char* FiresAtTheEnd =
    R"("NumPersists": 1, "CollisionType": "None", "TerminateOnZeroPersists": true)";
} // namespace

// 160 × 0.625 = 100 units a second towards a puffet 40 away: the second 0.3 s step would pass
// it, so the shot stops exactly on the goal and ends in the next frame.
TEST_F(SeekingMovementTest, AGoToTargetShotStopsOnItsGoalAndEndsTheNextFrame)
{
    CPuffet* target = Spawn("Red", 300.0f); // (200, 160)
    manager.RebuildSpatialLists();
    CProjectile& shot = FireShot(
        Shot(FiresAtTheEnd,
             R"({"Type": "GoToTarget", "Speed": 160, "NextTargetRange": 80, "DestroyWhenNoTarget": true})"),
        target, {200.0f, 200.0f}, {0.0f, -1.0f});
    EXPECT_EQ(MovementOf<CGoToTargetMovement>(shot).m_Goal, CVec2(200.0f, 160.0f));
    StepTasks(0.3f);
    EXPECT_NEAR(shot.GetXY().y, 170.0f, 1e-3f);
    StepTasks(0.3f);
    EXPECT_EQ(shot.GetXY(), CVec2(200.0f, 160.0f));
    EXPECT_FALSE(shot.IsTerminated());
    EXPECT_TRUE(Shots().empty());
    StepTasks(0.016f);
    EXPECT_TRUE(shot.IsTerminated());
    ASSERT_EQ(Shots().size(), 1u) << "the end of the movement fires the children";
    EXPECT_EQ(Shots()[0].Position, CVec2(200.0f, 160.0f));
}

// The shot hits its target on the way (radius 5 + 13); the next goal is the nearest puffet it
// has not hit within 80 × 0.625 = 50 of it. With none, "DestroyWhenNoTarget" ends it, and
// without that key it flies on to its old goal.
TEST_F(SeekingMovementTest, AfterAHitAGoToTargetShotMovesOnToTheNearestUnhitPuffet)
{
    const struct
    {
        const char* name;
        bool destroy;
        bool neighbour;
        bool terminated;
        CVec2 goal;
    } rows[] = {
        {"alone, destroyed", true, false, true, {200.0f, 160.0f}},
        {"alone, kept", false, false, false, {200.0f, 160.0f}},
        {"a neighbour within range", true, true, false, {230.0f, 160.0f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        tasks.Clear();
        manager.Clear();
        CShotRecorderTask::Shots().clear();
        CPuffet* target = Spawn("Red", 300.0f); // (200, 160)
        Spawn("Red", 400.0f);                   // (300, 160): out of range
        if (row.neighbour)
            Spawn("Red", 330.0f); // (230, 160)
        manager.RebuildSpatialLists();
        const std::string movement =
            std::string(R"({"Type": "GoToTarget", "Speed": 160, "NextTargetRange": 80, )") +
            R"("DestroyWhenNoTarget": )" + (row.destroy ? "true" : "false") + "}";
        CProjectile& shot = FireShot(Shot(HitsTwice, movement), target, {200.0f, 200.0f}, {0.0f, -1.0f});
        StepTasks(0.3f);  // to (200, 170)
        StepTasks(0.01f); // the hit
        ASSERT_EQ(Shots().size(), 1u);
        EXPECT_EQ(Shots()[0].Target, target);
        EXPECT_EQ(shot.IsTerminated(), row.terminated);
        EXPECT_EQ(MovementOf<CGoToTargetMovement>(shot).m_Goal, row.goal);
    }
}

// Turning at 160 × 0.625 = 100 degrees a second, 5 degrees a frame, from a heading of 170 towards
// a puffet at -170: the short way round crosses 180 and stops on the puffet's heading.
TEST_F(SeekingMovementTest, AHomingShotTurnsTheShortWayAcrossTheSeamByItsTurnRate)
{
    CPuffet* target = Spawn("Red", 300.0f); // (200, 160)
    manager.RebuildSpatialLists();
    const CVec2 from = target->Position() - CVec2::FromAngle(-170.0f, 100.0f);
    CProjectile& shot = FireShot(Shot(NeverHits, R"({"Type": "Target", "TargetRange": 200, "SeekAngle": 90,)"
                                                 R"("TurnSpeed": 160, "Speed": 0, "CutOffDistance": 0})"),
                                 target, from, CVec2::FromAngle(170.0f, 1.0f));
    auto& homing = MovementOf<CTargetMovement>(shot);
    ASSERT_EQ(*homing.GetTarget(), target);
    for (const float expected : {175.0f, 180.0f, -175.0f, -170.0f, -170.0f})
    {
        SCOPED_TRACE(expected);
        StepTasks(0.05f);
        EXPECT_NEAR(AngleDifference(HeadingOf(homing.m_Direction), expected), 0.0f, 1e-3f);
        EXPECT_NEAR(homing.m_Direction.Length(), 1.0f, 1e-5f);
    }
    EXPECT_EQ(shot.GetXY(), from);
}

// From (200, 200) facing up the screen: Red (230, 160) is furthest along, Pink (170, 160) is the
// strongest though farther than Yellow (205, 160), which is the closest. A camo Pink is seen only
// by a shot that sees camo; other modes pick nothing.
TEST_F(SeekingMovementTest, AHomingShotFindsItsTargetByItsMode)
{
    const struct
    {
        const char* mode;
        bool camoPink;
        const char* expected; // null: nothing
    } rows[] = {
        {"First", false, "Red"},   {"Last", false, "Pink"},    {"Close", false, "Yellow"},
        {"Strong", false, "Pink"}, {"Strong", true, "Yellow"}, {"AnyInRange", false, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.mode) + (row.camoPink ? " camo" : ""));
        tasks.Clear();
        manager.Clear();
        CPuffet* red = Spawn("Red", 330.0f);
        CPuffet* pink = Spawn("Pink", 270.0f);
        CPuffet* yellow = Spawn("Yellow", 305.0f);
        if (row.camoPink)
            pink->ActiveEffects |= StatusEffect::Camo;
        manager.RebuildSpatialLists();
        CProjectile& shot =
            FireShot(Shot(NeverHits, std::string(R"({"Type": "Target", "TargetRange": 160,)") +
                                         R"("SeekAngle": 90, "TurnSpeed": 160, "Speed": 160,)"
                                         R"("CutOffDistance": 0, "TargetMode": ")" +
                                         row.mode + "\"}"),
                     nullptr, {200.0f, 200.0f}, {0.0f, -1.0f});
        const CPuffet* found = MovementOf<CTargetMovement>(shot).FindTarget();
        const CPuffet* expected = nullptr;
        if (row.expected)
            expected = std::string(row.expected) == "Red"    ? red
                       : std::string(row.expected) == "Pink" ? pink
                                                             : yellow;
        EXPECT_EQ(found, expected);
    }
}

// A target given at launch is kept only within the seek angle of the launch direction (and never
// with "SeekNewTarget", which leaves the choice to the search); the search keeps to it too.
TEST_F(SeekingMovementTest, AHomingShotKeepsOrFindsOnlyTargetsWithinItsSeekAngle)
{
    const struct
    {
        const char* name;
        CVec2 direction;
        const char* extra;
        bool kept;
        bool found;
    } rows[] = {
        {"ahead", {0.0f, -1.0f}, "", true, true},
        {"at 45 degrees", {1.0f, -1.0f}, "", true, true},
        {"beside", {1.0f, 0.0f}, "", false, false},
        {"behind", {0.0f, 1.0f}, "", false, false},
        {"ahead, seeking a new target", {0.0f, -1.0f}, R"(, "SeekNewTarget": true)", false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        tasks.Clear();
        manager.Clear();
        CPuffet* target = Spawn("Red", 300.0f); // (200, 160), straight up from (200, 200)
        manager.RebuildSpatialLists();
        CProjectile& shot =
            FireShot(Shot(NeverHits, std::string(R"({"Type": "Target", "TargetRange": 160,)") +
                                         R"("SeekAngle": 45, "TurnSpeed": 160, "Speed": 160,)"
                                         R"("CutOffDistance": 0)" +
                                         row.extra + "}"),
                     target, {200.0f, 200.0f}, row.direction);
        auto& homing = MovementOf<CTargetMovement>(shot);
        EXPECT_EQ(*homing.GetTarget(), row.kept ? target : nullptr);
        EXPECT_EQ(homing.FindTarget(), row.found ? target : nullptr);
    }
}

namespace
{
// A tower far below the puffet line that sees it only through a spotter standing near the line.
class SpottedHomingTest : public SeekingMovementTest
{
protected:
    SpottedHomingTest()
    {
        registry->m_pTowerManager = &towers;
        registry->m_pGameProfile = &game;
        towers.SetSystemPointers(registry.get());
        tower.SetXY(200.0f, 400.0f);
        tower.SetTargetMode(TargetMode::First);
        spotter = new CBaseTower(0);
        spotter->SetSystemPointers(registry.get());
        spotter->SetXY(200.0f, 215.0f);
        spotter->SetActive(true);
        spotter->m_Properties.CanSpotForTowers = true;
        towers.Add(spotter);
        AddTestWeapon(weapons, *spotter, "spotter", "", std::string("[") + RecordedChild + "]");
    }
    ~SpottedHomingTest() override
    {
        tasks.Clear();
        towers.Clear();
        registry->m_pTowerManager = nullptr;
        registry->m_pGameProfile = nullptr;
    }

    CTowerManager towers;
    CGameProfile game{nullptr, 0};
    CBaseTower* spotter = nullptr;
};
} // namespace

// The shot flies 10 units a frame up from the tower; its 32 × 0.625 = 20 cut-off counts from
// entering the spotter's range (62.5 around (200, 215)), or from its first hit when that comes
// first.
TEST_F(SpottedHomingTest, TheCutOffOfAShotLaunchedOnASpottersSightingWaitsForItsRange)
{
    for (const bool hitFirst : {false, true})
    {
        SCOPED_TRACE(hitFirst ? "a hit starts the count" : "the range starts the count");
        tasks.Clear();
        manager.Clear();
        CPuffet* puffet = Spawn("Red", 300.0f); // (200, 160)
        manager.RebuildSpatialLists();
        CWeapon& weapon = AddTestWeapon(
            weapons, tower, std::string("spotted") + (hitFirst ? "hit" : "range"),
            R"("CanSpotFromOtherTowers": true)",
            "[" +
                Shot(NeverHits,
                     R"({"Type": "Target", "TargetRange": 160, "SeekAngle": 180, "TurnSpeed": 1600,)"
                     R"("Speed": 160, "CutOffDistance": 32, "ActivateCutOffFromSpotter": true})") +
                "]");
        tower.Process(Step(0.5f));
        tower.Process(Step(0.5f));
        ASSERT_EQ(weapon.CurrentTarget, puffet);
        std::vector<CWeaponTask*> fired;
        weapon.GetTasksOfType(TaskType::Projectile, fired);
        ASSERT_EQ(fired.size(), 1u);
        CWeaponTask& shot = *fired[0];
        auto& homing = MovementOf<CTargetMovement>(shot);
        EXPECT_EQ(homing.m_DistanceTravelled, -1.0f);
        EXPECT_EQ(homing.m_SpotterPosition, spotter->GetXY());
        EXPECT_FLOAT_EQ(homing.m_SpotterRangeSquared, 62.5f * 62.5f);
        if (hitFirst)
            homing.ResetTarget(puffet);
        int steps = 0;
        bool counted = homing.m_DistanceTravelled >= 0.0f;
        while (!shot.IsTerminated() && steps < 40)
        {
            const CVec2 before = shot.GetXY();
            StepTasks(0.1f);
            ++steps;
            if (!counted && homing.m_DistanceTravelled >= 0.0f)
            {
                counted = true;
                EXPECT_LE((before - spotter->GetXY()).LengthSquared(), 62.5f * 62.5f);
                EXPECT_GT((before - CVec2(0.0f, -10.0f) - spotter->GetXY()).LengthSquared(), 62.5f * 62.5f);
            }
        }
        EXPECT_TRUE(shot.IsTerminated());
        // From the count's start: 20 units, two steps.
        EXPECT_EQ(steps, hitFirst ? 2 : 16);
    }
}

namespace
{
constexpr const char* Boomerang = R"({"Type": "ReturnToSender", "Speed": 160, "ReturnSpeed": 160})";
} // namespace

// 10 units a frame towards a Red 40 away: caught within 10 after three frames, held and lifted
// into the air, then carried back, out of reach of other projectiles. Its pop ends the task at
// once.
TEST_F(SeekingMovementTest, AReturnToSenderShotCarriesItsPuffetBackUntilItPops)
{
    CPuffet* target = Spawn("Red", 300.0f); // (200, 160)
    manager.RebuildSpatialLists();
    CProjectile& shot = FireShot(Shot(NeverHits, Boomerang), target, {200.0f, 200.0f}, {0.0f, -1.0f});
    auto& boomerang = MovementOf<CReturnToSenderMovement>(shot);
    EXPECT_TRUE(target->Held);
    StepTasks(0.1f);
    StepTasks(0.1f);
    EXPECT_FALSE(boomerang.IsReturning());
    StepTasks(0.1f);
    EXPECT_TRUE(boomerang.IsReturning());
    EXPECT_EQ(target->DrawLayer, 4u);
    StepTasks(0.1f);
    EXPECT_NEAR(target->Position().y, 170.0f, 1e-3f) << "carried by the same step";
    EXPECT_NEAR(shot.GetXY().y, 180.0f, 1e-3f);
    // Other projectiles pass through a carried puffet.
    FireShot(Shot(HitsTwice, R"({"Type": "Forward", "Speed": 16})"), nullptr, target->Position(),
             {1.0f, 0.0f});
    StepTasks(0.1f);
    EXPECT_TRUE(Shots().empty());

    PopInPlay(target);
    EXPECT_TRUE(shot.IsTerminated());
    EXPECT_EQ(*boomerang.GetTarget(), nullptr);
}

// However the task ends with its puffet still in play, the puffet is let go: held no more, back
// on its own layer, and moving along its path again.
TEST_F(SeekingMovementTest, AReturnToSenderTaskThatEndsLetsItsPuffetGo)
{
    const struct
    {
        const char* name;
        const char* keys;
    } rows[] = {
        {"at the sender", NeverHits},
        {"early, by its lifetime",
         R"("NumPersists": 0, "CollisionType": "Once", "TerminateOnZeroPersists": false,)"
         R"("HasLimitedDuration": true, "LimitedDuration": 0.45)"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        tasks.Clear();
        manager.Clear();
        CPuffet* target = Spawn("Red", 300.0f);
        manager.RebuildSpatialLists();
        const uint32_t layer = target->DrawLayer;
        CProjectile& shot = FireShot(Shot(row.keys, Boomerang), target, {200.0f, 200.0f}, {0.0f, -1.0f});
        for (int step = 0; step < 20 && !shot.IsTerminated(); ++step)
            StepTasks(0.1f);
        ASSERT_TRUE(shot.IsTerminated());
        StepTasks(0.1f); // the task and its movement are deleted
        EXPECT_FALSE(target->Held);
        EXPECT_EQ(target->DrawLayer, layer);
        const float distance = target->GetDistance();
        manager.Process(Step(0.1f));
        EXPECT_GT(target->GetDistance(), distance);
    }
}
