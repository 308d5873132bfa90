#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Puffets/PuffetWorld.h"
#include "Game/Objects/Weapons/RecordingTask.h"
#include "Game/Objects/Weapons/WeaponWorld.h"

#include <string>

namespace
{
const char* const TowerLoopRecordedShot = R"([{"Type": "Projectile"}])";
}

using TowerSequenceTest = WeaponWorld;

// One sequence over three slots (dt 0.5, firing delay 0.5, cooldown 1): slot 0 fires, slot 1
// has no ammunition left and is passed, slot 2 fires, then the sequence waits on slot 0 while
// it cools down instead of moving on.
TEST_F(TowerSequenceTest, ASequenceWaitsOnCooldownAndPassesAnEmptyWeapon)
{
    CScopedWeaponTaskKind<CRecordingTask> kind(TaskType::Projectile);
    for (int slot = 0; slot < 3; ++slot)
        AddWeapon("", TowerLoopRecordedShot).CurrentTarget = &puffet;
    CWeapon& empty = *tower.GetWeaponSlot(1)->GetWeapon();
    empty.TotalAmmo = 1;
    empty.RemainingAmmo = 0;
    tower.m_Properties.FiresWeaponsInSequence = true;
    tower.m_Properties.FiringSequence = {{0, 1, 2}};
    const struct
    {
        uint32_t position;
        uint32_t shots;
    } frames[] = {{0, 0}, {1, 1}, {2, 1}, {2, 1}, {0, 2}, {0, 2}, {0, 2}, {1, 3}};
    int frame = 0;
    for (const auto& expected : frames)
    {
        SCOPED_TRACE("frame " + std::to_string(++frame));
        tower.Process(Frame(0.5f));
        ASSERT_EQ(tower.m_SequencePositions.size(), 1u);
        EXPECT_EQ(tower.m_SequencePositions[0], expected.position);
        EXPECT_EQ(tower.GetShotCount(), expected.shots);
    }
    EXPECT_EQ(empty.GetState(), CWeapon::STATE_READY);
}

// Puffets and weapons together: the puffet world's registry with a weapon factory and a task
// manager added.
class TowerWeaponLoopTest : public PuffetWorld
{
protected:
    TowerWeaponLoopTest()
    {
        registry->m_pWeaponTaskManager = &tasks;
        registry->m_pWeaponFactory[0] = &weapons;
        weapons.AssignServices(registry.get(), nullptr, nullptr);
        tower.SetSystemPointers(registry.get());
        tower.SetXY(200.0f, 200.0f);
    }
    ~TowerWeaponLoopTest() override
    {
        tasks.Clear();
        registry->m_pWeaponTaskManager = nullptr;
        registry->m_pWeaponFactory[0] = nullptr;
    }

    CWeaponTaskManager tasks;
    CWeaponFactory weapons;
    CBaseTower tower{0};
};

// Red furthest along (x 210), Blue nearest the tower (x 200), Pink strongest and last (x 190);
// the tower at (200, 200) aims Close, so a weapon without its own mode takes Blue.
TEST_F(TowerWeaponLoopTest, SlotOrderWeaponsEachFireAtThePuffetTheirModePicks)
{
    CScopedWeaponTaskKind<CRecordingTask> kind(TaskType::Projectile);
    DefineLine();
    CPuffet* red = Spawn("Red", 310.0f);
    CPuffet* blue = Spawn("Blue", 300.0f);
    CPuffet* pink = Spawn("Pink", 290.0f);
    manager.RebuildSpatialLists();
    tower.SetTargetMode(TargetMode::Close);
    const struct
    {
        const char* keys;
        CPuffet* expected;
    } slots[] = {
        {"", blue},
        {R"("SelfTargetMode": "First")", red},
        {R"("SelfTargetMode": "Last")", pink},
        {R"("SelfTargetMode": "Strong")", pink},
        {R"("SelfTargetMode": "Arc", "TargetingArc": 0)", nullptr},
    };
    int made = 0;
    for (const auto& slot : slots)
        AddTestWeapon(weapons, tower, "slot" + std::to_string(++made), slot.keys, TowerLoopRecordedShot);
    tower.Process(Step(0.5f));
    EXPECT_EQ(tower.GetShotCount(), 0u);
    tower.Process(Step(0.5f));
    EXPECT_EQ(tower.GetShotCount(), 4u);
    for (size_t index = 0; index < std::size(slots); ++index)
    {
        SCOPED_TRACE(slots[index].keys);
        const CWeapon& weapon = *tower.GetWeaponSlot(index)->GetWeapon();
        EXPECT_EQ(weapon.CurrentTarget, slots[index].expected);
        std::vector<CWeaponTask*> fired;
        weapon.GetTasksOfType(TaskType::Projectile, fired);
        ASSERT_EQ(fired.size(), slots[index].expected ? 1u : 0u);
        if (!fired.empty())
        {
            EXPECT_EQ(*fired[0]->GetTargetPtr(), slots[index].expected);
        }
    }
}

// The special slots fire on their events: the destroy slots once, at no target, when the pop
// budget runs out; the escape slots at each escaped puffet while they are ready. Slots naming
// no weapon are passed over.
TEST_F(TowerSequenceTest, TheDestroyAndEscapeSlotsFireOnTheirEvents)
{
    CScopedWeaponTaskKind<CRecordingTask> kind(TaskType::Projectile);
    CWeapon& onDestroy = AddWeapon("", TowerLoopRecordedShot);
    CWeapon& onEscape = AddWeapon("", TowerLoopRecordedShot);
    onDestroy.CurrentTarget = &puffet;
    tower.m_Properties.DestroyAfterPops = 2;
    tower.m_Properties.SlotsToFireOnDestroyAfterPops = {0, 7};
    tower.m_Properties.SlotsToFireOnPuffetEscape = {1, 9};
    tower.SetSystemPointers(registry.get());
    tower.OnAddedToManager();

    events.SendEvent(CPuffetEscapedEvent(&puffet));
    EXPECT_EQ(onEscape.ShotsFired, 1u);
    ASSERT_FALSE(tasks.GetObjects().empty());
    EXPECT_EQ(static_cast<CRecordingTask*>(tasks.GetObjects().back())->Target, &puffet);
    events.SendEvent(CPuffetEscapedEvent(&puffet));
    EXPECT_EQ(onEscape.ShotsFired, 1u) << "cooling down";

    tower.AddPops(1, nullptr);
    EXPECT_EQ(onDestroy.ShotsFired, 0u);
    tower.AddPops(1, nullptr);
    EXPECT_EQ(onDestroy.ShotsFired, 1u);
    EXPECT_EQ(static_cast<CRecordingTask*>(tasks.GetObjects().back())->Target, nullptr);
    EXPECT_TRUE(tower.IsDying());
    tower.AddPops(1, nullptr);
    EXPECT_EQ(onDestroy.ShotsFired, 1u) << "once";
}
