#pragma once

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "PuffetWorld.h"
#include "Tests/Game/Objects/Weapons/WeaponWorld.h"

#include <string>

// The puffet side of a game plus one tower standing by the path (at distance 300 of it) with a
// weapon factory and a task manager, for effects that credit a tower or fire its weapons.
class StatusEffectWorld : public PuffetWorld
{
protected:
    StatusEffectWorld()
    {
        registry->m_pWeaponTaskManager = &tasks;
        registry->m_pWeaponFactory[0] = &weapons;
        weapons.AssignServices(registry.get(), nullptr, nullptr);
        tower.SetSystemPointers(registry.get());
        tower.SetXY(200.0f, 160.0f);
        // A skull or flame lasts its stage's length: one second.
        Picture("napalm_status.json", "box30");
        files.folder.Write(TestFileIO::AssetFolder() +
                               "Assets/JSON/PuffetAbilitySprites/weaken_fx_skull.json",
                           R"({"stageOptions": {"Version": 1, "StageLength": 1, "SpriteInfo": []},)"
                           R"( "actors": [], "timelines": [], "events": []})");
    }
    ~StatusEffectWorld() override
    {
        manager.Clear();
        tasks.Clear();
        registry->m_pWeaponTaskManager = nullptr;
        registry->m_pWeaponFactory[0] = nullptr;
    }

    // A disabled weapon of the tasks in the tower's next slot, as the effects' slots hold them.
    CWeapon&
    SlotWeapon(const std::string& taskList = R"([{"Type": "Damage", "Amount": 0, "DamageType": []}])")
    {
        CWeapon& weapon =
            AddTestWeapon(weapons, tower, "slot" + std::to_string(tower.GetWeaponSlotCount()), "", taskList);
        weapon.Enabled = false;
        return weapon;
    }

    CWeaponTaskManager tasks;
    CWeaponFactory weapons;
    CBaseTower tower{0};
};
