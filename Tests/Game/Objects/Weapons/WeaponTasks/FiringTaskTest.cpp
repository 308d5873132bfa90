#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/MultiFireTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/RandomFireTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Firing/TimerFireTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "PuffetTaskWorld.h"
#include "Support/LogCapture.h"

#include <set>

namespace
{
std::string MultiFire(const std::string& keys, const char* child)
{
    return R"({"Type": "MultiFire", "InitialOffset": -20, "AngleIncrement": 10, "AimAtTarget": false, )" + keys +
           R"(, "Tasks": [)" + child + "]}";
}
} // namespace

using FiringTaskTest = PuffetTaskWorld;

// Five shots 10 degrees apart from -20 leave in one call; a modifier that makes the five nine
// keeps the fan as wide (10 x 5 / 8 = 6.25 degrees apart).
TEST_F(FiringTaskTest, AFanSpreadsItsShotsAndKeepsItsWidthWhenTheCountChanges)
{
    CWeapon& fan = Arm(MultiFire(R"("FireCount": 5)", RecordedChild));
    Fire(fan, nullptr, {50.0f, 60.0f}, {0.0f, 1.0f});
    std::vector<int> degrees;
    for (const SRecordedShot& shot : Shots())
    {
        degrees.push_back(DegreesOf(shot.Direction));
        EXPECT_EQ(shot.Position, CVec2(50.0f, 60.0f));
    }
    EXPECT_EQ(degrees, (std::vector<int>{-20, -10, 0, 10, 20}));

    CTowerStatModifier more;
    more.Stat(eTowerStat::FireCount) = {1.0f, 4.0f};
    tower.GetModifierStack().AddModifier(more, 0);
    CShotRecorderTask::Shots().clear();
    auto& wider = static_cast<CMultiFireTask&>(Fire(fan, nullptr, {}, {}));
    EXPECT_FLOAT_EQ(wider.AngleIncrement, 6.25f);
    ASSERT_EQ(Shots().size(), 9u);
    EXPECT_EQ(DegreesOf(Shots().back().Direction), 30); // -20 + 8 x 6.25
}

// A burst of a billion shots would fire until memory ran out: it fires the most a burst may.
TEST_F(FiringTaskTest, ABurstBeyondItsBoundFiresTheBound)
{
    LogCapture log;
    CWeapon& weapon = Arm(MultiFire(R"("FireCount": 1000000000)", RecordedChild));
    EXPECT_TRUE(log.Contains("\"FireCount\" is 1000000000, beyond 0 to 1000; 1000 is used"));
    Fire(weapon, nullptr, {}, {});
    EXPECT_EQ(Shots().size(), 1000u);
}

// With a shot delay of 0.2 the first of three shots leaves at once and the others 0.2 and
// 0.4 s later; the task ends on the pass after its last shot.
TEST_F(FiringTaskTest, DelayedShotsLeaveOneByOne)
{
    CWeapon& weapon = Arm(MultiFire(R"("FireCount": 3, "ShotDelay": 0.2)", RecordedChild));
    CWeaponTask& task = Fire(weapon, nullptr, {}, {});
    std::vector<size_t> counts{Shots().size()};
    for (int step = 0; step < 4; ++step)
    {
        StepTasks(0.1f);
        counts.push_back(Shots().size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2, 2, 3}));
    EXPECT_FALSE(task.IsTerminated());
    StepTasks(0.1f);
    EXPECT_TRUE(task.IsTerminated());
}

// Three puffets in range of the tower and five shots: each shot takes a new puffet, nearest
// first, and the task stops when none is left; a fired multi-fire aims each shot at its pick.
TEST_F(FiringTaskTest, AcquiringNeverPicksAPuffetTwice)
{
    CPuffet* near = Spawn("Red", 300.0f);
    CPuffet* middle = Spawn("Red", 330.0f);
    CPuffet* far = Spawn("Red", 340.0f);
    Spawn("Red", 600.0f); // out of range
    manager.RebuildSpatialLists();
    CWeapon& weapon = Arm(MultiFire(R"("FireCount": 5, "AcquireTarget": true)", RecordedChild));
    CWeaponTask& task = Fire(weapon, nullptr, tower.GetXY(), {});
    ASSERT_EQ(Shots().size(), 3u);
    EXPECT_EQ(Shots()[0].Target, near);
    EXPECT_EQ(Shots()[1].Target, middle);
    EXPECT_EQ(Shots()[2].Target, far);
    EXPECT_EQ(DegreesOf(Shots()[0].Direction), DegreesOf(near->Position() - tower.GetXY()));
    EXPECT_EQ(static_cast<CMultiFireTask&>(task).ShotsLeft, 0u);
    StepTasks(0.1f);
    EXPECT_TRUE(task.IsTerminated());
}

// "Range" 20 is 12.5 after scaling: the reach 12.5 - 15 is below 1, so every shot lands at
// the minimum range; with "FireFullRange" it lands at |range - 15 + minimum|. The child is
// fired from the firing point with the offset as its direction, or at the spot itself.
TEST_F(FiringTaskTest, RandomShotsLandAtTheirReach)
{
    const struct
    {
        const char* name;
        const char* keys;
        float distance;
        bool atSpot;
    } cases[] = {
        {"reach below 1", R"("Range": 20, "FireFullRange": false, "MinimumRange": 30)", 30.0f, false},
        {"full range", R"("Range": 80, "MinimumRange": 10, "FireFullRange": true)", 45.0f, false},
        {"at the spot",
         R"("Range": 20, "FireFullRange": false, "MinimumRange": 30, "TargetIsWeaponTaskOrigin": true)",
         30.0f, true},
    };
    const CVec2 from(150.0f, 100.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CShotRecorderTask::Shots().clear();
        CWeapon& weapon =
            Arm(std::string(R"({"Type": "RandomFire", )") + c.keys + R"(, "Tasks": [)" + RecordedChild + "]}");
        std::set<int> directions;
        for (int shot = 0; shot < 6; ++shot)
            EXPECT_TRUE(Fire(weapon, nullptr, from, {}).IsTerminated());
        ASSERT_EQ(Shots().size(), 6u);
        for (const SRecordedShot& shot : Shots())
        {
            const CVec2 offset = c.atSpot ? shot.Position - from : shot.Direction;
            EXPECT_NEAR(offset.Length(), c.distance, 1e-3f);
            EXPECT_EQ(c.atSpot ? shot.Direction : shot.Position, c.atSpot ? CVec2() : from);
            directions.insert(DegreesOf(offset));
        }
        EXPECT_GT(directions.size(), 1u);
    }
}

// The task's own generator: seed x 16807 mod 2^31 - 1, seeded from the tower's generator.
TEST_F(FiringTaskTest, RandomFireDrawsFromItsOwnGenerator)
{
    CRandomFireTask task(&weapons);
    EXPECT_FLOAT_EQ(task.Draw(), 16807.0f * 0x1p-31f);
    EXPECT_EQ(task.Seed, 16807);
    task.Draw();
    EXPECT_EQ(task.Seed, 282475249);
    task.Seed = 2147483646;
    task.Draw();
    EXPECT_EQ(task.Seed, 2147466840);
}

// A wait drawn from "WaitTimeRange" holds the shot back, which then leaves from the tower.
TEST_F(FiringTaskTest, AWaitingRandomShotLeavesFromTheTower)
{
    CWeapon& weapon = Arm(
        std::string(
            R"({"Type": "RandomFire", "Range": 20, "FireFullRange": false, "WaitTimeRange": [1, 1], "Tasks": [)") +
        RecordedChild + "]}");
    CWeaponTask& task = Fire(weapon, nullptr, {20.0f, 20.0f}, {});
    EXPECT_TRUE(Shots().empty());
    StepTasks(0.6f);
    StepTasks(0.6f);
    EXPECT_TRUE(Shots().empty());
    StepTasks(0.1f);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].Position, tower.GetXY());
    EXPECT_TRUE(task.IsTerminated());
}

// "TimeDelay" 2 with "Loops" and "NumLoops" 2 fires three times, 2 s apart, then ends.
TEST_F(FiringTaskTest, ALoopingTimerFiresOnceMoreThanItsLoops)
{
    CWeapon& weapon = Arm(std::string(R"({"Type": "TimerFire", "TimeDelay": 2, "Loops": true, "NumLoops": 2, )"
                                      R"("Tasks": [)") +
                          RecordedChild + "]}");
    CWeaponTask& timer = Fire(weapon, nullptr, {70.0f, 80.0f}, {0.0f, -1.0f});
    std::vector<size_t> counts;
    for (int second = 1; second <= 6; ++second)
    {
        StepTasks(1.0f);
        counts.push_back(Shots().size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 1, 2, 2, 3}));
    EXPECT_TRUE(timer.IsTerminated());
    for (const SRecordedShot& shot : Shots())
    {
        EXPECT_EQ(shot.Target, nullptr);
        EXPECT_EQ(shot.Position, CVec2(70.0f, 80.0f));
        EXPECT_EQ(shot.Direction, CVec2(0.0f, -1.0f));
    }
}

// Marked projectiles of one multi-fire share one id, which their target remembers, so that
// none of them hits it again.
TEST_F(FiringTaskTest, MarkedProjectilesShareAnIdTheirTargetRemembers)
{
    CPuffet* red = Spawn("Red", 300.0f);
    CWeapon& weapon =
        Arm(MultiFire(R"("FireCount": 3, "MarkIDForProjectiles": true)",
                      R"({"Type": "Projectile", "NumPersists": 1, "TerminateOnZeroPersists": true, "CollisionType": "Once"})"));
    auto& fan = static_cast<CMultiFireTask&>(Fire(weapon, red, red->Position(), {1.0f, 0.0f}));
    EXPECT_NE(fan.MarkId, 0u);
    EXPECT_TRUE(red->IsInHitRing(fan.MarkId));
    std::vector<CWeaponTask*> projectiles;
    weapon.GetTasksOfType(TaskType::Projectile, projectiles);
    ASSERT_EQ(projectiles.size(), 3u);
    for (CWeaponTask* projectile : projectiles)
        EXPECT_EQ(static_cast<CProjectile*>(projectile)->GetProjectileID(), static_cast<int32_t>(fan.MarkId));
}
