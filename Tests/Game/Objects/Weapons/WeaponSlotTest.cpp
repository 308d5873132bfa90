/*
 * Builds weapons from JSON fragments with the fixture's AddWeapon and, for the task tests, fires
 * one shot and compares the tower's slot flags or the weapon's tasks afterwards. Two tests work
 * through events instead: one swaps and releases weapons while an observer records the removals,
 * the other tells a waiting task which tower has gone. AddWeapon gives each new weapon the next
 * slot of the fixture's tower, so the order of calls decides the slot indices.
 */
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ChangeSubtaskEnabledTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/EnableNextWeaponSlotTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/EnableWeaponSlotTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ResetCooldownWeaponTask.h"
#include "Tests/Game/Objects/Weapons/WeaponWorld.h"

#include <vector>

namespace
{
// Records, at each removal, the weapon removed and the weapon its slot then holds.
struct ManualWeaponNews : CObserver<CTowerRemovedManualWeaponEvent>
{
    ManualWeaponNews(CEventManager* manager, CWeaponSlot* watched) : slot(watched) { Subscribe(manager); }
    void HandleEvent(CTowerRemovedManualWeaponEvent* event) override
    {
        removed.push_back(event->Weapon);
        // Asking the slot inside the handler is what shows the order: a swap done before the event
        // would record the new weapon here.
        heldAtRemoval.push_back(slot->GetWeapon());
    }
    CWeaponSlot* slot;
    std::vector<CWeapon*> removed;
    std::vector<CWeapon*> heldAtRemoval;
};

std::vector<bool> SlotFlags(const CBaseTower& tower)
{
    std::vector<bool> flags;
    for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
        flags.push_back(tower.GetWeaponSlot(i)->IsEnabled());
    return flags;
}

// Fires the weapon once and returns the first task of that shot.
CWeaponTask& FireFirstTask(CWeapon& weapon)
{
    // New tasks join the end of the live list, so the old size is the index of the shot's first
    // one; at() throws if the shot made none.
    const size_t before = weapon.GetLiveTasks().size();
    weapon.Fire();
    return *weapon.GetLiveTasks().at(before);
}
} // namespace

using WeaponSlotTest = WeaponWorld;

// Slot 0 starts off and the last slot fires. Without Loop there is no next slot, so slot 0 stays
// off; with Loop the next one wraps round to 0. In the one-slot case the firing slot is also its
// own next slot, and it must end enabled even with DisableCurrentSlot.
TEST_F(WeaponSlotTest, EnableNextSlotFromTheLastSlot)
{
    struct SCase
    {
        const char* keys;
        size_t slots;
        std::vector<bool> flags;
    };
    const SCase cases[] = {
        {"", 3, {false, true, true}},
        {R"("DisableCurrentSlot": true)", 3, {false, true, false}},
        {R"("Loop": true)", 3, {true, true, true}},
        {R"("Loop": true, "DisableCurrentSlot": true)", 3, {true, true, false}},
        {R"("Loop": true, "DisableCurrentSlot": true)", 1, {true}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.keys);
        // A tower per case keeps the slot count at c.slots, as the fixture's own tower gathers the
        // weapons of earlier cases too.
        CBaseTower fresh(0);
        for (size_t i = 0; i < c.slots; ++i)
        {
            CWeapon& weapon = AddWeapon("", std::string(R"([{"Type": "EnableNextWeaponSlot")") +
                                                (*c.keys ? "," : "") + c.keys + "}]");
            std::unique_ptr<CWeapon> moved = tower.FindWeaponSlot(&weapon)->GetWeapon()->Clone();
            // The task must find its slots on the fresh tower, so the clone is bound to it before
            // it fires.
            moved->SetTower(&fresh, false);
            fresh.AddWeaponSlot(std::make_unique<CWeaponSlot>(std::move(moved), static_cast<int32_t>(i)));
        }
        fresh.GetWeaponSlot(0)->SetEnabled(false);
        CWeapon& last = *fresh.GetWeaponSlot(c.slots - 1)->GetWeapon();
        CWeaponTask& task = FireFirstTask(last);
        EXPECT_EQ(SlotFlags(fresh), c.flags);
        EXPECT_TRUE(task.IsTerminated());
        Step(0.0f); // the finished task lets go of the tower before it goes
    }
}

TEST_F(WeaponSlotTest, EnableWeaponSlotSwitchesOnlySlotsThatExist)
{
    AddWeapon("");
    CWeapon& off = AddWeapon("", R"([{"Type": "EnableWeaponSlot", "SlotIndex": 0, "Enable": false}])");
    CWeapon& on = AddWeapon("", R"([{"Type": "EnableWeaponSlot", "SlotIndex": 0}])");
    // All four flags are on by the time this fires, so a false applied to some existing slot would
    // show.
    CWeapon& beyond = AddWeapon("", R"([{"Type": "EnableWeaponSlot", "SlotIndex": 9, "Enable": false}])");
    FireFirstTask(off);
    EXPECT_EQ(SlotFlags(tower), (std::vector<bool>{false, true, true, true}));
    FireFirstTask(on);
    EXPECT_EQ(SlotFlags(tower), (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(FireFirstTask(beyond).IsTerminated());
    EXPECT_EQ(SlotFlags(tower), (std::vector<bool>{true, true, true, true}));
}

TEST_F(WeaponSlotTest, ChangeSubtaskEnabledRules)
{
    // Child 1 disabled twice and enabled once keeps one rule, so it stays off. Bits repeat every
    // 64: 64 falls on child 0, the switch itself, and 65 on child 1, whose rule from DisabledTasks
    // it lifts.
    struct SCase
    {
        const char* weaponKeys;
        const char* lists;
        std::vector<std::vector<uint32_t>> made; // paths of the weapon's tasks afterwards
    };
    // The weapon's first task is the switch; children 1 and 2 are plain slot tasks.
    const SCase cases[] = {
        {"", R"("ToEnable": [1], "ToDisable": [1])", {{0}, {2}}}, // enabling runs first
        {"", R"("ToDisable": [64])", {{1}, {2}}},                 // 0 and 64 share a bit
        {R"("DisabledTasks": [1])", R"("ToEnable": [65])", {{0}, {1}, {2}}},
        {R"("DisabledTasks": [1, 1])", R"("ToEnable": [1])", {{0}, {2}}}, // one rule goes per enable
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.lists);
        CWeapon& weapon =
            AddWeapon(c.weaponKeys, std::string(R"([{"Type": "ChangeSubtaskEnabled", )") + c.lists +
                                        R"(}, {"Type": "EnableWeaponSlot", "SlotIndex": 9},
                                                         {"Type": "EnableWeaponSlot", "SlotIndex": 9}])");
        EXPECT_TRUE(FireFirstTask(weapon).IsTerminated());
        std::vector<std::vector<uint32_t>> paths;
        // The tasks are made anew, after the shot has run the switch, to see which children its
        // change leaves.
        for (const auto& task : factory.CreateWeaponTasks(weapon))
            paths.emplace_back(task->m_Address.Path.begin(), task->m_Address.Path.end());
        EXPECT_EQ(paths, c.made);
    }
}

TEST_F(WeaponSlotTest, ReplacingAManualWeaponAnnouncesItFirst)
{
    CWeapon& manual = AddWeapon(R"("ManuallyFired": true)");
    CWeaponSlot* slot = tower.FindWeaponSlot(&manual);
    ManualWeaponNews news(&events, slot);
    std::unique_ptr<CWeapon> replacement = manual.Clone();
    replacement->Settings.ManuallyFired = false;
    CWeapon* incoming = replacement.get();
    slot->SetWeapon(std::move(replacement));
    ASSERT_EQ(news.removed.size(), 1u);
    EXPECT_EQ(news.removed[0], &manual);
    EXPECT_EQ(news.heldAtRemoval[0], &manual); // the old weapon was still in place
    EXPECT_EQ(slot->GetWeapon(), incoming);
    EXPECT_EQ(incoming->SlotIndex, slot->GetIndex());

    slot->ReleaseWeapon();
    // The second call meets an empty slot, which must stay empty and send no event.
    slot->ReleaseWeapon();
    EXPECT_EQ(slot->GetWeapon(), nullptr);
    EXPECT_EQ(news.removed.size(), 1u); // a plain weapon goes quietly
}

TEST_F(WeaponSlotTest, ResetCooldownRearmsWhenTheLaunchedTowerGoes)
{
    CBaseTower launched(0);
    CBaseTower other(0);
    // The child is in place before the shot, since the task must already be watching it once
    // fired.
    tower.AddChildTower(&launched);
    CWeapon& weapon = AddWeapon("");
    CWeaponTask& task = FireFirstTask(weapon);
    ASSERT_EQ(task.m_TaskType, TaskType::ResetCooldown);
    EXPECT_EQ(static_cast<CResetCooldownWeaponTask&>(task).GetWatchedTower(), &launched);
    weapon.CurrentTarget = &puffet;
    events.SendEvent(new CTowerRemovedEvent(&other));
    EXPECT_FALSE(task.IsTerminated());
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY);

    events.SendEvent(new CTowerRemovedEvent(&launched));
    EXPECT_TRUE(task.IsTerminated());
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
    // The launched tower is a local and the fixture's tower outlives it, so the link is undone
    // before it leaves scope.
    tower.RemoveChildTower(&launched);
}
