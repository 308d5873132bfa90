#pragma once

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A weapon read from a definition with a 100 range, a 1 s cooldown and a 0.5 s firing delay plus
// the keys given (JSON members), put in the tower's next slot, subscribed and enabled.
inline CWeapon& AddTestWeapon(CWeaponFactory& factory, CBaseTower& tower, const std::string& name,
                              const std::string& keys, const std::string& taskList)
{
    const std::string text = R"({"Type": "ZedezoBank", "TargetRange": 100, "CooldownTime": 1,)"
                             R"("FireDelayTime": 0.5, "Tasks": )" +
                             taskList + (keys.empty() ? "" : ",") + keys + "}";
    SWeaponInfo* info = factory.GetInfo(ParseJsonObject(text), name);
    EXPECT_NE(info, nullptr);
    std::unique_ptr<CWeapon> weapon = factory.Instantiate(info, 0);
    CWeapon& added = *weapon;
    added.SetTower(&tower, true);
    added.Enabled = true;
    tower.AddWeaponSlot(
        std::make_unique<CWeaponSlot>(std::move(weapon), static_cast<int32_t>(tower.GetWeaponSlotCount())));
    return added;
}

// Fires the weapon's one task as the weapon would: configured with the weapon, its tower and the
// tower's modifiers, handed to the task manager, then started.
inline CWeaponTask& FireWeaponTask(CWeaponFactory& factory, CWeaponTaskManager& tasks, CWeapon& weapon,
                                   CBaseTower& tower, CPuffet* target, CVec2 position, CVec2 direction,
                                   bool canTargetCamo = false)
{
    std::vector<std::unique_ptr<CWeaponTask>> made = factory.CreateWeaponTasks(weapon);
    EXPECT_EQ(made.size(), 1u);
    CWeaponTask* task = made.front().release();
    task->SetWeapon(&weapon);
    task->SetTower(&tower);
    task->m_ModifierStack = tower.GetModifierStack();
    task->SetCanTargetCamo(canTargetCamo);
    tasks.Add(task);
    task->FireAt(target, position, direction);
    return *task;
}

// A tower with weapons read from definitions written by the test, in a registry with an event
// manager, a task manager and a round manager, and one puffet to aim at.
class WeaponWorld : public testing::Test
{
protected:
    WeaponWorld()
    {
        services.m_pEventManager = &events;
        registry = std::make_unique<CGameSystemPointers>(services, SGameSystemMembers{});
        registry->m_pWeaponTaskManager = &tasks;
        registry->m_pRoundManager = &rounds;
        registry->m_pWeaponFactory[0] = &factory;
        factory.AssignServices(registry.get(), nullptr, nullptr);
        tower.SetXY(100.0f, 100.0f);
        puffet.SetXY(160.0f, 100.0f);
    }
    ~WeaponWorld() override
    {
        tasks.Clear();
        registry->m_pWeaponTaskManager = nullptr;
        registry->m_pRoundManager = nullptr;
        registry->m_pWeaponFactory[0] = nullptr;
    }

    // A weapon of the definition put in the tower's next slot, subscribed and enabled.
    CWeapon& AddWeapon(const std::string& keys,
                       const std::string& taskList = R"([{"Type": "ResetCooldown"}])")
    {
        return AddTestWeapon(factory, tower, "weapon" + std::to_string(++definitions), keys, taskList);
    }

    // A bare tower of the manager's standing at the point.
    CBaseTower* PlaceTower(CTowerManager& manager, CVec2 at) const
    {
        auto* placed = new CBaseTower(0);
        placed->SetSystemPointers(registry.get());
        placed->SetXY(at);
        manager.Add(placed);
        return placed;
    }

    void Step(float seconds)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        tasks.Process(time);
    }

    static GameTime Frame(float seconds)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        return time;
    }

    IBasePointers services;
    CEventManager events;
    std::unique_ptr<CGameSystemPointers> registry;
    CWeaponTaskManager tasks;
    CRoundManager rounds;
    CWeaponFactory factory;
    CBaseTower tower{0};
    CPuffet puffet{nullptr, 0.0f, 0.0f};
    int definitions = 0;
};
