#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Harpoon.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/RPELimitedProjectile.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Objects/Sprite.h"
#include "PuffetTaskWorld.h"

#include <cmath>

namespace
{
class ProjectileVariantTest : public PuffetTaskWorld
{
protected:
    ProjectileVariantTest()
    {
        Define("Golden", 1, "");
        Define("VAZI", 20, "");
    }

    template <typename T>
    T& FireVariant(const std::string& task, CPuffet* target, CVec2 from, CVec2 direction)
    {
        CWeaponTask& fired = Fire(Arm(task), target, from, direction);
        auto* variant = dynamic_cast<T*>(&fired);
        EXPECT_NE(variant, nullptr);
        return *variant;
    }

    // Flies to where its target was at launch, 10 units a frame; with "None" it touches nothing
    // on the way.
    static std::string HarpoonShot(const char* hits = R"("NumPersists": 1, "CollisionType": "None")")
    {
        return std::string(R"({"Type": "Harpoon", "TerminateOnZeroPersists": true, )") + hits +
               R"(, "Movement": {"Type": "GoToTarget", "Speed": 160, "NextTargetRange": 0,)"
               R"("DestroyWhenNoTarget": false}, "Tasks": [)" +
               RecordedChild + "]}";
    }

    // Straight along the puffet line, 10 units a frame, never stopped by persists; child 0 fires
    // on hits and child 1 on termination.
    static std::string RPEShot(const char* maxRPE)
    {
        return std::string(R"({"Type": "RPEProjectile", "NumPersists": -1, "CollisionType": "Once",)"
                           R"("TerminateOnZeroPersists": true, "Radius": 2, )") +
               maxRPE +
               R"("TasksToProcessOnCollision": [0], "TasksToProcessOnTerminate": [1],)"
               R"("Movement": {"Type": "Forward", "Speed": 160}, "Tasks": [)" +
               RecordedChild + ", " + RecordedChild + "]}";
    }

    // Steps while the task runs, at most count times; the task stays alive for reading.
    void StepWhileRunning(const CWeaponTask& task, int count, float seconds = 0.1f)
    {
        for (int step = 0; step < count && !task.IsTerminated(); ++step)
            StepTasks(seconds);
    }
};

} // namespace

TEST_F(ProjectileVariantTest, AHarpoonWithoutATargetEndsAsItIsFired)
{
    auto& harpoon = FireVariant<CHarpoon>(HarpoonShot(), nullptr, {200.0f, 200.0f}, {0.0f, -1.0f});
    EXPECT_TRUE(harpoon.IsTerminated());
    EXPECT_TRUE(Shots().empty());
}

// The harpoon reaches the point where its target was; the payload goes to the target where it is
// by then. A target that popped on the way takes the payload with it: the harpoon just ends.
TEST_F(ProjectileVariantTest, AHarpoonFiresItsPayloadAtItsTargetWhereverItIsNow)
{
    for (const bool pops : {false, true})
    {
        SCOPED_TRACE(pops ? "the target pops first" : "the target moves on");
        tasks.Clear();
        manager.Clear();
        CShotRecorderTask::Shots().clear();
        CPuffet* target = Spawn("Red", 300.0f); // (200, 160)
        manager.RebuildSpatialLists();
        auto& harpoon = FireVariant<CHarpoon>(HarpoonShot(), target, {200.0f, 200.0f}, {0.0f, -1.0f});
        EXPECT_EQ(harpoon.GetHarpoonTarget(), target);
        EXPECT_EQ(harpoon.GetRopeStart(), CVec2(200.0f, 200.0f));
        StepTasks(0.1f);
        // The rope runs from the launch point to the head, which points back along it.
        ASSERT_EQ(harpoon.GetRope().GetPoints().size(), 2u);
        EXPECT_EQ(harpoon.GetRope().GetPoints()[0].x, 200.0f);
        EXPECT_EQ(harpoon.GetRope().GetPoints()[0].y, 200.0f);
        EXPECT_NEAR(harpoon.GetRope().GetPoints()[1].y, 190.0f, 1e-3f);
        EXPECT_NEAR(std::remainder(harpoon.GetAngle() - 90.0f, 360.0f), 0.0f, 1e-3f)
            << "heading 270 plus 180";
        if (pops)
        {
            PopInPlay(target);
            EXPECT_EQ(harpoon.GetHarpoonTarget(), nullptr);
        }
        else
        {
            target->PlaceOnPath(&path, 320.0f); // on to (220, 160)
        }
        StepWhileRunning(harpoon, 10);
        EXPECT_TRUE(harpoon.IsTerminated());
        EXPECT_EQ(harpoon.GetXY(), CVec2(200.0f, 160.0f));
        if (pops)
        {
            EXPECT_TRUE(Shots().empty());
            continue;
        }
        ASSERT_EQ(Shots().size(), 1u);
        EXPECT_EQ(Shots()[0].Target, target);
        EXPECT_EQ(Shots()[0].Position, CVec2(220.0f, 160.0f));
    }
}

// A harpoon's hits only count: no payload fires, and its last persist ends it.
TEST_F(ProjectileVariantTest, AHarpoonCountsItsHitsWithoutFiring)
{
    CPuffet* target = Spawn("Red", 300.0f);
    CPuffet* other = Spawn("Red", 400.0f);
    manager.RebuildSpatialLists();
    auto& harpoon = FireVariant<CHarpoon>(HarpoonShot(R"("NumPersists": 2, "CollisionType": "Once")"), target,
                                          {200.0f, 200.0f}, {0.0f, -1.0f});
    harpoon.OnCollision(other);
    EXPECT_EQ(harpoon.m_Settings.PersistCount, 1);
    EXPECT_FALSE(harpoon.IsTerminated());
    harpoon.OnCollision(other);
    EXPECT_EQ(harpoon.m_Settings.PersistCount, 0);
    EXPECT_TRUE(harpoon.IsTerminated());
    EXPECT_TRUE(Shots().empty());
}

// Its capacity is the strength it absorbs: 4 + 4 + 4 under 10 fires three times and ends after
// the third (12 used), firing its terminate task once, with no target. VAZI and Golden pass
// through untouched; "MaxRPE" 0 (or missing) never hits.
TEST_F(ProjectileVariantTest, AnRPELimitedProjectileStopsOnceItsStrengthIsUsed)
{
    const struct
    {
        const char* name;
        const char* maxRPE;
        std::vector<std::string> line; // 30 apart from x 200
        size_t hits;
        uint32_t used;
        bool terminated;
    } rows[] = {
        {"missing", "", {"Yellow", "Yellow", "Yellow"}, 0, 0, false},
        {"zero", R"("MaxRPE": 0,)", {"Yellow", "Yellow", "Yellow"}, 0, 0, false},
        {"4 + 4 + 4 under 10", R"("MaxRPE": 10,)", {"Yellow", "Yellow", "Yellow", "Yellow"}, 3, 12, true},
        {"VAZI and Golden pass", R"("MaxRPE": 10,)", {"Golden", "VAZI", "Yellow"}, 1, 4, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        tasks.Clear();
        manager.Clear();
        CShotRecorderTask::Shots().clear();
        std::vector<CPuffet*> line;
        for (size_t i = 0; i < row.line.size(); ++i)
            line.push_back(Spawn(row.line[i], 300.0f + 30.0f * static_cast<float>(i)));
        manager.RebuildSpatialLists();
        auto& shot =
            FireVariant<CRPELimitedProjectile>(RPEShot(row.maxRPE), nullptr, {150.0f, 160.0f}, {1.0f, 0.0f});
        StepWhileRunning(shot, 20);
        EXPECT_EQ(shot.m_UsedRPE, row.used);
        EXPECT_EQ(shot.IsTerminated(), row.terminated);
        const size_t terminateShots = row.terminated ? 1 : 0;
        ASSERT_EQ(Shots().size(), row.hits + terminateShots);
        for (size_t i = 0; i < row.hits; ++i)
            EXPECT_EQ(Shots()[i].Target->GetType(), PuffetType::Yellow);
        if (row.terminated)
        {
            EXPECT_EQ(Shots().back().Target, nullptr);
            EXPECT_EQ(Shots().back().Position, shot.GetXY());
            shot.Terminate();
            EXPECT_EQ(Shots().size(), row.hits + 1) << "the terminate task fires once";
        }
    }
}

// What the strength-limited shot absorbed is what its terminate collectable pays: a run of
// 4 + 4 + 4 under 10 drops 12, whatever the collectable's own range.
TEST_F(ProjectileVariantTest, AnRPELimitedProjectilesCollectablePaysTheStrengthItAbsorbed)
{
    for (int i = 0; i < 4; ++i)
        Spawn("Yellow", 300.0f + 30.0f * static_cast<float>(i));
    manager.RebuildSpatialLists();
    const std::string shot =
        std::string(R"({"Type": "RPEProjectile", "NumPersists": -1, "CollisionType": "Once",)"
                    R"("TerminateOnZeroPersists": true, "Radius": 2, "MaxRPE": 10,)"
                    R"("TasksToProcessOnCollision": [0], "TasksToProcessOnTerminate": [1],)"
                    R"("Movement": {"Type": "Forward", "Speed": 160}, "Tasks": [)") +
        RecordedChild + R"(, {"Type": "Collectable", "MoneyRange": [1, 1]}]})";
    auto& rpe = FireVariant<CRPELimitedProjectile>(shot, nullptr, {150.0f, 160.0f}, {1.0f, 0.0f});
    StepWhileRunning(rpe, 20);
    ASSERT_TRUE(rpe.IsTerminated());
    const CCollectableTask* pickup = nullptr;
    for (const CWeaponTask* task : tasks.GetObjects())
        if (task->m_TaskType == TaskType::Collectable)
            pickup = static_cast<const CCollectableTask*>(task);
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->MoneyAmount, 12u);
}

// A projectile skin swaps the pictures of the projectiles a weapon fires: in trees built before
// it was chosen, in trees and definitions made while it is on; clearing it puts them back.
TEST_F(ProjectileVariantTest, AProjectileSkinSwapsTheFiredProjectilesPictures)
{
    const std::string dart = R"({"Type": "Projectile", "GraphicName": "pop", "NumPersists": 1,)"
                             R"("TerminateOnZeroPersists": true, "CollisionType": "Once"})";
    const auto frameOf = [this](CWeapon& weapon)
    {
        std::vector<std::unique_ptr<CWeaponTask>> made = weapons.CreateWeaponTasks(weapon);
        const auto* projectile =
            made.empty() ? nullptr : dynamic_cast<const CProjectile*>(made.front().get());
        const SSpriteInfo* frame =
            projectile && projectile->GetDisplay() ? projectile->GetDisplay()->GetSpriteInfo() : nullptr;
        return frame ? frame->name : std::string("none");
    };
    CWeapon& earlier = Arm(dart);
    EXPECT_EQ(frameOf(earlier), "pop");
    SProjectileSkinInfo skin;
    skin.ProjectileMap["pop"] = {"", "lead_fx", "InGame"};
    weapons.SetProjectileSkin(skin);
    CWeapon& later = Arm(dart);
    EXPECT_EQ(frameOf(earlier), "lead_fx");
    EXPECT_EQ(frameOf(later), "lead_fx");
    weapons.ClearProjectileSkin();
    EXPECT_EQ(frameOf(earlier), "pop");
    EXPECT_EQ(frameOf(later), "pop");
}
