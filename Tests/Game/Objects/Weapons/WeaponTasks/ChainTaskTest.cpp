#include "Game/Objects/Weapons/WeaponTasks/Chains/ChainWeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Chains/RayIntersectionTask.h"
#include "PuffetTaskWorld.h"

#include <algorithm>

namespace
{
std::string Chain(int persists, int jumps, const char* child)
{
    return R"({"Type": "ChainTasks", "CutOffDistance": 40, "NumPersists": )" + std::to_string(persists) +
           R"(, "NumJumps": )" + std::to_string(jumps) + R"(, "Tasks": [)" + child + "]}";
}
} // namespace

using ChainTaskTest = PuffetTaskWorld;

// One chain without jumps: the target is hit once and one record waits; 0.05 s later the next
// puffet within 25 (40 scaled) gets a bolt but no hit, and the bolt fades for 0.65 s.
TEST_F(ChainTaskTest, AChainWithoutJumpsHitsOnlyItsTarget)
{
    CPuffet* first = Spawn("Red", 300.0f);  // (200, 160)
    CPuffet* second = Spawn("Red", 310.0f); // (210, 160)
    Spawn("Red", 360.0f);                   // beyond the cut-off
    manager.RebuildSpatialLists();
    CWeapon& weapon = Arm(Chain(1, 0, RecordedChild));
    auto& chain = static_cast<CChainWeaponTask&>(Fire(weapon, first, {200.0f, 200.0f}, {}));
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].Target, first);
    EXPECT_EQ(Shots()[0].Position, first->Position());
    ASSERT_EQ(chain.GetPendingJumps().size(), 1u);
    EXPECT_EQ(chain.GetPendingJumps()[0].JumpsLeft, 0);
    ASSERT_EQ(chain.GetBolts().size(), 1u);
    const CThickLines& bolt = *chain.GetBolts()[0];
    const size_t firstLeg = bolt.GetPoints().size();

    StepTasks(0.04f);
    EXPECT_EQ(bolt.GetPoints().size(), firstLeg);
    StepTasks(0.02f);
    EXPECT_EQ(bolt.GetPoints().size(), firstLeg + 1); // 10 apart: no midpoints
    EXPECT_EQ(bolt.GetPoints().back().x, second->Position().x);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(chain.State, CChainWeaponTask::STATE_FADING);
    StepTasks(0.6f);
    EXPECT_FALSE(chain.IsTerminated());
    StepTasks(0.06f);
    EXPECT_TRUE(chain.IsTerminated());
}

// Two persists start two chains at the target, which is still hit once; with one jump each
// chain hits the next puffet once between them, and the chain id keeps the other off it.
TEST_F(ChainTaskTest, PersistsStartChainsThatHitEachPuffetOnce)
{
    CPuffet* first = Spawn("Red", 300.0f);
    CPuffet* second = Spawn("Red", 310.0f);
    manager.RebuildSpatialLists();
    CWeapon& weapon = Arm(Chain(2, 1, RecordedChild));
    auto& chain = static_cast<CChainWeaponTask&>(Fire(weapon, first, tower.GetXY(), {}));
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(chain.GetPendingJumps().size(), 2u);
    EXPECT_EQ(chain.GetBolts().size(), 2u);
    StepTasks(0.06f);
    ASSERT_EQ(Shots().size(), 2u);
    EXPECT_EQ(Shots()[1].Target, second);
    EXPECT_TRUE(second->IsInHitRing(chain.ChainId));
    EXPECT_EQ(chain.GetHitList().size(), 2u);
}

// Bolt legs of |B - A|^2 below 200 are straight; from 200 up they get two midpoints, each at
// its third of the way moved by -6 to 5 on each axis by the tower's generator.
TEST_F(ChainTaskTest, LongBoltLegsAreJittered)
{
    CPuffet* target = Spawn("Red", 300.0f); // (200, 160)
    manager.RebuildSpatialLists();
    CWeapon& weapon = Arm(Chain(1, 0, RecordedChild));
    const struct
    {
        const char* name;
        CVec2 from;
        size_t points;
    } cases[] = {
        {"14 across", {186.0f, 160.0f}, 2},
        {"10 and 10", {190.0f, 150.0f}, 4},
        {"40 up", {200.0f, 200.0f}, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& chain = static_cast<CChainWeaponTask&>(Fire(weapon, target, c.from, {}));
        ASSERT_EQ(chain.GetBolts().size(), 1u);
        const std::vector<CThickLines::SPoint>& points = chain.GetBolts()[0]->GetPoints();
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(CVec2(points.front().x, points.front().y), c.from);
        EXPECT_EQ(CVec2(points.back().x, points.back().y), target->Position());
        const CVec2 span = target->Position() - c.from;
        for (size_t i = 1; i + 1 < points.size(); ++i)
        {
            const CVec2 exact = c.from + span * (static_cast<float>(i) / 3.0f);
            EXPECT_GE(points[i].x - exact.x, -6.001f);
            EXPECT_LE(points[i].x - exact.x, 5.001f);
            EXPECT_GE(points[i].y - exact.y, -6.001f);
            EXPECT_LE(points[i].y - exact.y, 5.001f);
        }
    }
}

// A chain without a target ends at once; one whose weapon is gone ends at its next jump.
TEST_F(ChainTaskTest, AChainWithoutTargetOrWeaponEnds)
{
    CPuffet* target = Spawn("Red", 300.0f);
    manager.RebuildSpatialLists();
    CWeapon& weapon = Arm(Chain(1, 2, RecordedChild));
    EXPECT_TRUE(Fire(weapon, nullptr, {}, {}).IsTerminated());
    CWeaponTask& chain = Fire(weapon, target, {}, {});
    weapon.ForgetLiveTask(&chain);
    chain.SetWeapon(nullptr);
    StepTasks(0.06f);
    EXPECT_TRUE(chain.IsTerminated());
}

// The ray reaches the weapon's range (62.5) times the direction's length from its start at
// (100, 160) along the path; puffets are 20 tall, so the ray touches them within 17.
TEST_F(ChainTaskTest, ARayHitsTheBodiesItMeets)
{
    CPuffet* onStart = Spawn("Red", 200.0f); // (100, 160)
    CPuffet* near = Spawn("Red", 250.0f);    // 50 along
    CPuffet* far = Spawn("Red", 300.0f);     // 100 along
    CPuffet* behind = Spawn("Red", 150.0f);  // 50 behind
    CPuffet* aside = Spawn("Red", 230.0f);
    aside->SetXY(130.0f, 200.0f); // 40 off the ray
    manager.RebuildSpatialLists();
    CWeapon& weapon = Arm(std::string(R"({"Type": "RayIntersect", "Tasks": [)") + RecordedChild + "]}");
    const struct
    {
        const char* name;
        CVec2 direction;
        std::vector<CPuffet*> hit;
    } cases[] = {
        {"unit", {1.0f, 0.0f}, {onStart, near}},
        {"length 2", {2.0f, 0.0f}, {onStart, near, far}},
        {"backwards", {-1.0f, 0.0f}, {onStart, behind}},
        {"ending inside the first body", {0.1f, 0.0f}, {onStart}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CShotRecorderTask::Shots().clear();
        EXPECT_TRUE(Fire(weapon, nullptr, {100.0f, 160.0f}, c.direction).IsTerminated());
        std::vector<CPuffet*> hit;
        for (const SRecordedShot& shot : Shots())
        {
            hit.push_back(shot.Target);
            EXPECT_EQ(shot.Direction, c.direction);
        }
        std::sort(hit.begin(), hit.end());
        std::vector<CPuffet*> expected = c.hit;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hit, expected);
    }
    EXPECT_FLOAT_EQ(CRayIntersectionTask::HitRadius(*near), 17.0f);
}
