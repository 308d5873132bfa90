/*
 * Drives a task manager through adds, removals, passes, drawing and range queries, and checks the
 * order and lifetime of what it holds. Recording tasks write their calls into a journal, and their
 * OnProcess hook lets a test change the list in the middle of a pass. The manager owns what is
 * added until a pass or Clear deletes it or Remove hands it back, so raw task pointers kept by a
 * test are good only that long. Separate tests cover what a clone or child task takes from its
 * source, subtask overrides, and releasing targets that left play.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/PuffetWorld.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/SubtaskOverrides.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskOwner.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/ApplyTowerModifierTask.h"
#include "RecordingTask.h"

#include <gtest/gtest.h>

namespace
{
GameTime TaskStep()
{
    GameTime time;
    time.deltaSeconds = 1.0f / 60.0f;
    return time;
}

// The cast is unchecked, so pass only lists made up of recording tasks.
std::vector<std::string> NamesOf(const std::vector<CWeaponTask*>& tasks)
{
    std::vector<std::string> names;
    for (CWeaponTask* task : tasks)
        names.push_back(static_cast<CRecordingTask*>(task)->Name);
    return names;
}

// Moves in a straight line; a clone keeps the same speed and task.
class CLineMovement : public CWeaponTaskMovement
{
public:
    CLineMovement() : CWeaponTaskMovement(MovementType::Forward) {}
    std::unique_ptr<CWeaponTaskMovement> Clone() const override
    {
        return std::make_unique<CLineMovement>(*this);
    }
    float Speed = 3.0f;
};

struct TaskManagerFixture : testing::Test
{
    CRecordingTask* Make(const std::string& name) { return new CRecordingTask(&journal, name); }
    CRecordingTask* AddNew(const std::string& name)
    {
        CRecordingTask* task = Make(name);
        manager.Add(task);
        return task;
    }

    // Declared before the manager and so destroyed after it: a task deleted with the manager can
    // still write its "delete" line here.
    TaskJournal journal;
    CWeaponTaskManager manager;
};
} // namespace

TEST_F(TaskManagerFixture, TasksAddedDuringAPassRunFromTheNextPassAtTheEnd)
{
    CRecordingTask* first = AddNew("a");
    AddNew("b");
    first->OnProcess = [this](CRecordingTask& self)
    {
        manager.Add(Make("late"));
        // Runs once only; otherwise the second pass would add another "late".
        self.OnProcess = nullptr;
    };
    manager.Process(TaskStep());
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"process a", "process b"}));
    EXPECT_EQ(NamesOf(manager.GetObjects()), (std::vector<std::string>{"a", "b", "late"}));
    journal.Lines.clear();
    manager.Process(TaskStep());
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"process a", "process b", "process late"}));
}

// Two dead neighbours catch a loop that steps past the next entry after erasing one. They are
// terminated before the pass, so they must be deleted without getting a turn.
TEST_F(TaskManagerFixture, AdjacentTerminatedTasksAreDeletedInOnePass)
{
    AddNew("a");
    AddNew("dead1")->Terminate();
    AddNew("dead2")->Terminate();
    AddNew("b");
    manager.Process(TaskStep());
    EXPECT_EQ(NamesOf(manager.GetObjects()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(journal.Has("delete dead1"));
    EXPECT_TRUE(journal.Has("delete dead2"));
    EXPECT_FALSE(journal.Has("process dead1"));
}

// The victim stands before its killer, so its turn is over when it is terminated. The pass does
// not go back for it; the next one deletes it.
TEST_F(TaskManagerFixture, ATaskTerminatedAfterItsTurnStaysUntilTheNextPass)
{
    CRecordingTask* victim = AddNew("victim");
    CRecordingTask* killer = AddNew("killer");
    killer->OnProcess = [victim](CRecordingTask&) { victim->Terminate(); };
    manager.Process(TaskStep());
    EXPECT_EQ(NamesOf(manager.GetObjects()), (std::vector<std::string>{"victim", "killer"}));
    // The next pass deletes the victim, and the hook still holds a pointer to it.
    killer->OnProcess = nullptr;
    manager.Process(TaskStep());
    EXPECT_EQ(NamesOf(manager.GetObjects()), (std::vector<std::string>{"killer"}));
}

TEST_F(TaskManagerFixture, RemoveDuringAPassTerminatesAndOutsideReturnsOwnership)
{
    CRecordingTask* inPass = AddNew("inPass");
    CRecordingTask* remover = AddNew("remover");
    remover->OnProcess = [this, inPass](CRecordingTask& self)
    {
        manager.Remove(inPass);
        // A second run would hand inPass to Remove in the very pass that deletes it.
        self.OnProcess = nullptr;
    };
    manager.Process(TaskStep());
    EXPECT_TRUE(inPass->IsTerminated());
    EXPECT_FALSE(journal.Has("delete inPass"));
    manager.Process(TaskStep());
    EXPECT_TRUE(journal.Has("delete inPass"));

    CRecordingTask* outside = AddNew("outside");
    // No pass is running, so the task leaves the list at once, unterminated, and the test must
    // delete it.
    manager.Remove(outside);
    EXPECT_FALSE(outside->IsTerminated());
    EXPECT_EQ(NamesOf(manager.GetObjects()), (std::vector<std::string>{"remover"}));
    delete outside; // ours again: ASan reports a double delete if the manager kept it
}

// The tower-modifier tasks, which the tower manager reads for the aura levels, are kept apart in
// the lists' order: one added during a pass waits with the pending tasks, and one deleted,
// removed or cleared leaves.
TEST_F(TaskManagerFixture, TheAurasFollowTheTowerModifierTasksInTheLists)
{
    const auto aura = []
    {
        auto* task = new CApplyTowerModifierTask(nullptr);
        task->m_TaskType = TaskType::TowerModifier;
        return task;
    };
    using tAuras = std::vector<CApplyTowerModifierTask*>;
    CApplyTowerModifierTask* first = aura();
    manager.Add(first);
    CRecordingTask* adder = AddNew("adder");
    CApplyTowerModifierTask* late = aura();
    adder->OnProcess = [&](CRecordingTask& self)
    {
        manager.Add(late);
        EXPECT_EQ(manager.GetAuras(), tAuras{first});
        EXPECT_EQ(manager.GetPendingAuras(), tAuras{late});
        // Adding the same task again in the next pass would list it twice.
        self.OnProcess = nullptr;
    };
    manager.Process(TaskStep());
    EXPECT_EQ(manager.GetAuras(), (tAuras{first, late}));
    EXPECT_TRUE(manager.GetPendingAuras().empty());

    first->Terminate();
    manager.Process(TaskStep());
    EXPECT_EQ(manager.GetAuras(), tAuras{late});

    manager.Remove(late);
    EXPECT_TRUE(manager.GetAuras().empty());
    delete late; // ours again
    manager.Add(aura());
    manager.Clear();
    EXPECT_TRUE(manager.GetAuras().empty());
}

// Layers are bit masks. Layer 4 meets wide (6 = 2 + 4) and screen (4) but neither ground (2) nor
// text (8); screen was added after wide, so it draws first.
TEST_F(TaskManagerFixture, DrawLayerDrawsSharedBitsLastAddedFirst)
{
    struct Case
    {
        const char* name;
        uint32_t layers;
    };
    const Case cases[] = {{"ground", 2}, {"wide", 6}, {"screen", 4}, {"text", 8}};
    for (const Case& c : cases)
        AddNew(c.name)->m_DrawLayers = c.layers;
    manager.DrawLayer(4);
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"draw screen", "draw wide"}));
}

// The centre is (10, 10). At radius 3 the task at x = 13 lies exactly on the rim and counts, while
// 13.1 is out. Radius 0 still finds a task at the very centre, and a terminated one is found
// because it stays listed until a pass.
TEST_F(TaskManagerFixture, TasksOfATypeInRangeIncludeTheRimAndTerminatedOnes)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        CVec2 position;
        bool terminated;
    };
    const Case cases[] = {{"rim", TaskType::Collectable, {13, 10}, false},
                          {"centre", TaskType::Collectable, {10, 10}, true},
                          {"outside", TaskType::Collectable, {13.1f, 10}, false},
                          {"otherType", TaskType::Projectile, {10, 10}, false}};
    for (const Case& c : cases)
    {
        CRecordingTask* task = AddNew(c.name);
        task->m_TaskType = c.type;
        task->SetXY(c.position);
        if (c.terminated)
            task->Terminate();
    }
    std::vector<CWeaponTask*> found;
    manager.GetTasksOfTypeInRange(TaskType::Collectable, {10, 10}, found, 3.0f);
    EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"rim", "centre"}));
    found.clear();
    manager.GetTasksOfTypeInRange(TaskType::Collectable, {10, 10}, found, 0.0f);
    EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"centre"}));
}

TEST_F(TaskManagerFixture, TheWeaponKnowsItsLiveTasksAndItsEndReachesThem)
{
    auto weapon = std::make_unique<CWeaponTaskOwner>(nullptr);
    CRecordingTask* kept = Make("kept");
    CRecordingTask* finished = Make("finished");
    kept->SetWeapon(weapon.get());
    finished->SetWeapon(weapon.get());
    manager.Add(kept);
    manager.Add(finished);
    EXPECT_EQ(weapon->GetLiveTasks().size(), 2u);
    finished->Terminate();
    // Deleting the finished task in this pass must also take it off the weapon's list, or the list
    // would hold a dangling pointer.
    manager.Process(TaskStep());
    EXPECT_EQ(weapon->GetLiveTasks(), (CWeaponTaskOwner::tLiveTasks{kept}));
    weapon.reset();
    EXPECT_EQ(kept->GetWeaponOwner(), nullptr);
    manager.Clear(); // must not reach the gone weapon (ASan)
    EXPECT_TRUE(journal.Has("delete kept"));
}

TEST(WeaponTaskTest, ACloneSharesNothingOwnedWithItsSource)
{
    CBaseTower tower(0);
    auto source = std::make_unique<CRecordingTask>(nullptr, "source");
    source->SetMovement(std::make_unique<CLineMovement>());
    source->SetTower(&tower);
    source->SetXY(CVec2(5, 6));
    source->m_SubtaskFilter.AddRule(CTargetingFilter::FLAG_RULES, {1, 2, 1});
    source->m_Address = {3, {0, 1}};
    CTowerStatModifier range;
    // With this modifier a base range of 10 comes out as 20, which the clone must still give after
    // the source's level is cleared.
    range.Stat(eTowerStat::TargetRange) = {2.0f, 0.0f};
    source->m_ModifierStack.AddModifier(range, 0);

    std::unique_ptr<CWeaponTask> clone = source->Clone();
    // One reference each for the source and the clone; the count falls to 1 and then 0 as they go.
    EXPECT_EQ(tower.GetReferenceCount(), 2);
    EXPECT_NE(clone->GetMovement(), source->GetMovement());
    EXPECT_EQ(clone->GetXY(), CVec2(0, 0)); // a fresh scene object
    // These changes would show through in the checks below if the clone shared the filter, path or
    // modifiers.
    source->m_SubtaskFilter.Clear();
    source->m_Address.Path.push_back(7);
    source->m_ModifierStack.ClearLevel(0);
    source.reset(); // ASan: the clone must not reach anything the source owned
    EXPECT_EQ(tower.GetReferenceCount(), 1);
    EXPECT_EQ(static_cast<CLineMovement*>(clone->GetMovement())->Speed, 3.0f);
    EXPECT_EQ(clone->m_SubtaskFilter.GetRules(CTargetingFilter::FLAG_RULES).size(), 1u);
    EXPECT_EQ(clone->m_Address, (SWeaponTaskAddress{3, {0, 1}}));
    EXPECT_EQ(clone->m_ModifierStack.ModifyTargetRange(10.0f), 20.0f);
    clone.reset();
    EXPECT_EQ(tower.GetReferenceCount(), 0);
}

TEST(WeaponTaskTest, CopyBaseToHandsOnModifiersCamoWeaponAndTower)
{
    // Tower and weapon are declared before the tasks, so they are destroyed after the tasks that
    // refer to them.
    CBaseTower tower(0);
    CWeaponTaskOwner weapon(nullptr);
    CRecordingTask parent(nullptr, "parent");
    parent.SetWeapon(&weapon);
    parent.SetTower(&tower);
    CTowerStatModifier camo;
    camo.CamoOverride = {true, true};
    parent.m_ModifierStack.AddModifier(camo, 0);
    CRecordingTask child(nullptr, "child");
    parent.CopyBaseTo(&child);
    EXPECT_TRUE(child.CanTargetCamo());
    EXPECT_EQ(child.GetWeaponOwner(), &weapon);
    EXPECT_EQ(child.GetTower(), &tower);
    // The child takes its own reference beside the parent's.
    EXPECT_EQ(tower.GetReferenceCount(), 2);
}

// Within the first twenty, the modifier wins over the definition: children 1 and 19 are switched
// on and 2 off. Children 20 and 21 are past the limit, so 20 stays excluded and 21 keeps passing.
TEST(SubtaskOverridesTest, ModifiersSwitchOnlyTheFirstTwentyChildren)
{
    struct Case
    {
        uint32_t child;
        bool excludedByDefinition;
        bool modifierEnables; // otherwise it disables
        bool passes;
    };
    const Case cases[] = {{1, true, true, true},
                          {2, false, false, false},
                          {19, true, true, true},
                          {20, true, true, false},
                          {21, false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.child);
        CEnabledSubtaskFilter filter;
        if (c.excludedByDefinition)
            filter.AddRule(CTargetingFilter::FLAG_RULES, {1, uint64_t(1) << c.child, 1});
        CTowerStatModifier modifier;
        modifier.SetSubtaskRule({0, {0, {0, c.child}}}, c.modifierEnables);
        CModifierStack stack;
        stack.AddModifier(modifier, 0);
        ApplySubtaskOverrides(filter, stack, 0, {4, {0}});
        EXPECT_EQ(filter.Passes(CEnabledSubtaskFilter::IndexObject(c.child)), c.passes);
    }
}

class ReleaseDeadTargetsTest : public PuffetWorld
{
};

TEST_F(ReleaseDeadTargetsTest, TargetsThatLeftPlayAreClearedLiveOnesKept)
{
    DefineLine();
    CWeaponTaskManager tasks;
    tasks.SetSystemPointers(registry.get());
    struct Case
    {
        const char* name;
        void (*leave)(CPuffet&);
        bool cleared;
    };
    const Case cases[] = {
        {"popped", [](CPuffet& p) { p.Popped = true; }, true},
        {"replaced", [](CPuffet& p) { p.UpgradeToType = static_cast<uint32_t>(PuffetType::Blue); }, true},
        {"live", [](CPuffet&) {}, false}};
    std::vector<CRecordingTask*> holders;
    for (const Case& c : cases)
    {
        CPuffet* puffet = Spawn("Red", 100.0f);
        // Leaving play is set up by fields alone: a popped flag or a type to upgrade to, either of
        // which is enough to have the target cleared.
        c.leave(*puffet);
        auto* holder = new CRecordingTask(nullptr, c.name);
        holder->Target = puffet;
        tasks.Add(holder);
        // The manager owns the holders; no pass runs in this test, so these pointers stay valid
        // for the checks.
        holders.push_back(holder);
    }
    tasks.ReleaseDeadTargets();
    for (size_t i = 0; i < holders.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // Compares both ways, so a live target wrongly cleared fails too.
        EXPECT_EQ(holders[i]->Target == nullptr, cases[i].cleared);
    }
}
