#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/ApplyTowerModifierTask.h"

#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponWorld.h"
#include "Support/LogCapture.h"

#include <functional>
#include <string>

namespace
{
constexpr float BaseRange = 64.0f;

// Towers of a tower manager around an own tower at (100, 100) whose weapons fire tower-modifier
// tasks read from the definitions the tests write.
class TowerModifierWorld : public WeaponWorld
{
protected:
    TowerModifierWorld()
    {
        registry->m_pTowerManager = &towers;
        towers.SetSystemPointers(registry.get());
        own = PlaceTower(towers, {100.0f, 100.0f});
    }
    ~TowerModifierWorld() override
    {
        tasks.Clear();
        towers.Clear();
        registry->m_pTowerManager = nullptr;
    }

    // A task of the own tower fired at the point; keys are the task's members.
    CApplyTowerModifierTask& Fire(const std::string& keys, CVec2 at = {0.0f, 0.0f})
    {
        CWeapon& weapon = AddTestWeapon(factory, *own, "modifier" + std::to_string(++definitions), "",
                                        R"([{"Type": "TowerModifier", )" + keys + "}]");
        std::vector<std::unique_ptr<CWeaponTask>> made = factory.CreateWeaponTasks(weapon);
        EXPECT_EQ(made.size(), 1u);
        CWeaponTask* task = made.front().release();
        task->SetWeapon(&weapon);
        tasks.Add(task);
        task->FireAt(nullptr, at, {1.0f, 0.0f});
        return dynamic_cast<CApplyTowerModifierTask&>(*task);
    }

    // A range bonus at the level reaching 62.5 units ("Range" 100), with more keys after it.
    CApplyTowerModifierTask& FireRangeBonus(uint32_t level, const std::string& more = "",
                                            const char* pair = "[1.1, 0]", bool endsOnUpgrade = false)
    {
        return Fire(R"("Range": 100, "TerminateOnUserUpgrade": )" +
                    std::string(endsOnUpgrade ? "true" : "false") + R"(, "PriorityLevel": )" +
                    std::to_string(level) + R"(, "Modifier": {"TargetRange": )" + pair + "}" + more);
    }

    // One frame of the managers: the tower manager rebuilds the aura levels it was asked to.
    void Frame(float seconds = 0.01f)
    {
        tasks.Process(WeaponWorld::Frame(seconds));
        towers.Process(WeaponWorld::Frame(seconds));
    }

    size_t LiveModifierTasks() const
    {
        size_t live = 0;
        for (const CWeaponTask* task : tasks.GetObjects())
            live += dynamic_cast<const CApplyTowerModifierTask*>(task) && !task->IsTerminated() ? 1 : 0;
        return live;
    }

    static float RangeOf(const CBaseTower* tower)
    {
        return tower->GetModifierStack().ModifyTargetRange(BaseRange);
    }

    CTowerManager towers;
    CBaseTower* own = nullptr;
    CScopedWeaponTaskKind<CApplyTowerModifierTask> kind{TaskType::TowerModifier};
};
} // namespace

// At either level, one persist buffs the first tower found and no tower placed afterwards; the
// own tower is buffed only when the task applies to it.
TEST_F(TowerModifierWorld, PersistsAndTheOwnTowerLimitWhoIsBuffed)
{
    const struct
    {
        uint32_t level;
        const char* more;
        float own, first, second, placedLater;
    } cases[] = {
        {0, R"(, "NumPersists": 1)", 64.0f, 70.4f, 64.0f, 64.0f},
        {1, R"(, "NumPersists": 1)", 64.0f, 70.4f, 64.0f, 64.0f},
        {1, "", 64.0f, 70.4f, 70.4f, 70.4f},
        {0, R"(, "ApplyToUserTower": true)", 70.4f, 70.4f, 70.4f, 70.4f},
        {1, R"(, "ApplyToUserTower": true)", 70.4f, 70.4f, 70.4f, 70.4f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.level) + c.more);
        CBaseTower* first = PlaceTower(towers, {120.0f, 100.0f});
        CBaseTower* second = PlaceTower(towers, {140.0f, 100.0f});
        CBaseTower* far = PlaceTower(towers, {200.0f, 100.0f});
        CApplyTowerModifierTask& task = FireRangeBonus(c.level, c.more);
        CBaseTower* later = PlaceTower(towers, {100.0f, 130.0f});
        Frame();
        EXPECT_FLOAT_EQ(RangeOf(own), c.own);
        EXPECT_FLOAT_EQ(RangeOf(first), c.first);
        EXPECT_FLOAT_EQ(RangeOf(second), c.second);
        EXPECT_FLOAT_EQ(RangeOf(later), c.placedLater);
        EXPECT_FLOAT_EQ(RangeOf(far), BaseRange);
        task.RemoveFromAll();
        task.Terminate();
        for (CBaseTower* tower : {first, second, far, later})
            tower->SetDying();
        Frame();
        EXPECT_FLOAT_EQ(RangeOf(own), BaseRange) << "every way out takes the modifier off";
    }
}

// Two equal auras at level 0 give the bonus once; at level 1 they stack.
TEST_F(TowerModifierWorld, EqualAurasApplyOnceAndHigherLevelsStack)
{
    const struct
    {
        uint32_t level;
        float range;
    } cases[] = {{0, 70.4f}, {1, 77.44f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        CBaseTower* buffed = PlaceTower(towers, {130.0f, 100.0f});
        CApplyTowerModifierTask& first = FireRangeBonus(c.level);
        CApplyTowerModifierTask& second = FireRangeBonus(c.level);
        Frame();
        EXPECT_NEAR(RangeOf(buffed), c.range, 1e-3f);
        first.RemoveFromAll();
        first.Terminate();
        Frame();
        EXPECT_NEAR(RangeOf(buffed), 70.4f, 1e-3f) << "the other task still buffs";
        second.RemoveFromAll();
        second.Terminate();
        buffed->SetDying();
        Frame();
    }
}

// A replacing level-1 task clears every other level-1 modifier of the tower, another task's and
// one put there directly; taking the replaced task off later changes nothing.
TEST_F(TowerModifierWorld, AReplacingTaskClearsItsLevel)
{
    CBaseTower* buffed = PlaceTower(towers, {130.0f, 100.0f});
    CTowerStatModifier direct;
    direct.Stat(eTowerStat::Cooldown) = {0.5f, 0.0f};
    buffed->GetModifierStack().AddModifier(direct, 1);
    CApplyTowerModifierTask& replaced = FireRangeBonus(1);
    EXPECT_NEAR(RangeOf(buffed), 70.4f, 1e-3f);
    FireRangeBonus(1, R"(, "ReplacesPriorityLevel": true)", "[1.5, 0]");
    EXPECT_FLOAT_EQ(RangeOf(buffed), 96.0f);
    EXPECT_FLOAT_EQ(buffed->GetModifierStack().ModifyCooldown(1.0f), 1.0f);
    replaced.RemoveFromAll();
    EXPECT_FLOAT_EQ(RangeOf(buffed), 96.0f);
}

// A tower dragged in and out of the aura many times carries at most one application, and has
// it exactly while inside; placing it keeps that one. A tower set down by a flight keeps it.
TEST_F(TowerModifierWorld, DraggingInAndOutLeavesOneApplication)
{
    for (const uint32_t level : {0u, 1u})
    {
        SCOPED_TRACE(level);
        CApplyTowerModifierTask& task = FireRangeBonus(level);
        auto* dragged = new CBaseTower(0);
        dragged->SetSystemPointers(registry.get());
        towers.AddPending(dragged);
        const struct
        {
            float x;
            float range;
        } steps[] = {{120.0f, 70.4f}, {130.0f, 70.4f}, {300.0f, 64.0f}, {140.0f, 70.4f},
                     {150.0f, 70.4f}, {320.0f, 64.0f}, {125.0f, 70.4f}};
        for (const auto& step : steps)
        {
            dragged->SetXY(step.x, 100.0f);
            events.SendEvent(new CTowerMovedEvent(dragged, false, -9999.0f));
            Frame();
            EXPECT_NEAR(RangeOf(dragged), step.range, 1e-3f) << step.x;
            ASSERT_LE(task.GetAffectedTowers().size(), 1u);
            for (const auto& entry : task.GetAffectedTowers())
                EXPECT_EQ(entry.Applications.size(), 1u);
        }
        towers.RemovePending(dragged);
        towers.Add(dragged);
        events.SendEvent(new CTowerMovedEvent(dragged, true, 125.0f));
        Frame();
        EXPECT_NEAR(RangeOf(dragged), 70.4f, 1e-3f);
        ASSERT_EQ(task.GetAffectedTowers().size(), 1u);
        EXPECT_EQ(task.GetAffectedTowers()[0].Applications.size(), 1u);
        task.RemoveFromAll();
        task.Terminate();
        dragged->SetDying();
        Frame();
    }
}

// Every way a task ends takes its buff off the towers: its time running out, its tower being
// upgraded, changing target mode or being removed.
TEST_F(TowerModifierWorld, EveryWayOutTakesTheBuffOff)
{
    const struct
    {
        const char* name;
        const char* more;
        bool endsOnUpgrade;
        std::function<void()> end;
    } cases[] = {
        {"duration", R"(, "Duration": 1)", false, [this] { Frame(1.0f); }},
        {"upgrade", "", true, [this] { events.SendEvent(new CTowerUpgradedEvent(own)); }},
        {"target change", R"(, "TerminateOnUserTargetChange": true)", false,
         [this] { own->SetTargetMode(own->GetTargetMode() + 1); }},
        {"own tower removed", "", false, [this] { events.SendEvent(new CTowerRemovedEvent(own)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBaseTower* buffed = PlaceTower(towers, {130.0f, 100.0f});
        FireRangeBonus(1, c.more, "[1.1, 0]", c.endsOnUpgrade);
        Frame(0.5f);
        EXPECT_NEAR(RangeOf(buffed), 70.4f, 1e-3f);
        c.end();
        Frame();
        EXPECT_FLOAT_EQ(RangeOf(buffed), BaseRange);
        EXPECT_EQ(LiveModifierTasks(), 0u);
        buffed->SetDying();
        Frame();
    }
}

// A task aimed at a point ends when the last tower it buffed is removed; an "Area" acts in a
// rectangle, "Range" (scaled) in a circle.
TEST_F(TowerModifierWorld, PointTasksEndWithTheirLastTowerAndAreasAreRectangles)
{
    CBaseTower* corner = PlaceTower(towers, {140.0f, 120.0f});
    CBaseTower* outside = PlaceTower(towers, {100.0f, 130.0f});
    CApplyTowerModifierTask& area =
        Fire(R"("Area": [100, 50], "PriorityLevel": 1, "TerminateOnUserUpgrade": false,)"
             R"( "TargetIsWeaponTaskOrigin": true, "Modifier": {"TargetRange": [1.1, 0]})",
             {100.0f, 100.0f});
    EXPECT_TRUE(area.UseArea);
    EXPECT_NEAR(RangeOf(corner), 70.4f, 1e-3f);
    EXPECT_FLOAT_EQ(RangeOf(outside), BaseRange);
    corner->SetDying();
    Frame();
    EXPECT_TRUE(area.IsTerminated());
    EXPECT_FLOAT_EQ(FireRangeBonus(1).Range, 62.5f);
}

// An upgrade that replaces the task starts its modifier from the defaults; one that adjusts
// keeps what it does not name.
TEST_F(TowerModifierWorld, AReplacingUpgradeResetsTheModifierFirst)
{
    const struct
    {
        eTaskReadMode mode;
        float cooldown;
    } cases[] = {{eTaskReadMode::Replace, 1.0f}, {eTaskReadMode::Adjust, 0.9f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SWeaponInfo* info = factory.GetInfo(
            ParseJsonObject(
                R"({"Type": "ZedezoBank", "TargetRange": 100, "CooldownTime": 1, "FireDelayTime": 0,
                "Tasks": [{"Type": "TowerModifier", "Range": 100, "PriorityLevel": 0,
                "TerminateOnUserUpgrade": false, "Modifier": {"Cooldown": [0.9, 0]}}]})"),
            "upgraded" + std::to_string(static_cast<int>(c.mode)));
        ASSERT_NE(info, nullptr);
        SWeaponTaskNode& node = *info->Tasks->Children.front();
        factory.ReadTask(ParseJsonObject(R"({"Modifier": {"TargetRange": [1.2, 0]}})"), node, true, c.mode);
        const auto& task = dynamic_cast<const CApplyTowerModifierTask&>(*node.Task);
        EXPECT_FLOAT_EQ(task.Modifier.Apply(eTowerStat::TargetRange, 10.0f), 12.0f);
        EXPECT_FLOAT_EQ(task.Modifier.Apply(eTowerStat::Cooldown, 1.0f), c.cooldown);
        EXPECT_FLOAT_EQ(task.Range, 62.5f);
    }
}
