#pragma once

#include "Game/Factories/PuffetAbilityFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "PuffetWorld.h"

#include <string>

// The puffet side of a game with bosses: the ability factory, manager and boss manager in the
// registry, a tower manager for the abilities that act on towers, and helpers that write ability
// files and boss definitions.
class BossWorld : public PuffetWorld
{
protected:
    BossWorld()
    {
        registry->m_pPuffetAbilities = &abilities;
        registry->m_pPuffetAbilityFactory = &abilityFactory;
        registry->m_pBossManager = &bosses;
        registry->m_pTowerManager = &towers;
        abilityFactory.AssignServices(registry.get(), &textures, files.io.get());
        towers.SetSystemPointers(registry.get());
        manager.SetBossPath(&path);
    }
    ~BossWorld() override
    {
        manager.Clear();
        abilities.Clear();
        towers.Clear();
        registry->m_pPuffetAbilities = nullptr;
        registry->m_pPuffetAbilityFactory = nullptr;
        registry->m_pBossManager = nullptr;
        registry->m_pTowerManager = nullptr;
    }

    void AbilityFile(const std::string& name, const std::string& json)
    {
        files.folder.Write(TestFileIO::AssetFolder() + CPuffetAbilityFactory::AbilityFolder + name + ".json",
                           json);
    }

    // A boss of the type with the abilities (a JSON list of names) at a boss attack's health and level.
    CPuffet* SpawnBoss(const std::string& type, const std::string& abilityNames, float health, int32_t level,
                       float distance = 100.0f)
    {
        bosses.SetAttack({health, level});
        Define(type, 1, "", R"(, "PuffetAbility": )" + abilityNames);
        return Spawn(type, distance);
    }

    CBaseTower* PlaceTower(float x, float y, uint32_t moneySpent, uint64_t type = TowerType::ZodaZuzeve)
    {
        auto* tower = new CBaseTower(0);
        tower->m_TowerType = type;
        tower->m_MoneySpent = moneySpent;
        tower->SetXY(x, y);
        tower->SetSystemPointers(registry.get());
        towers.Add(tower);
        return tower;
    }

    void Frame(float seconds)
    {
        const GameTime time = Step(seconds);
        manager.Process(time);
        abilities.Process(time);
    }

    CPuffetAbilityManager abilities;
    CPuffetAbilityFactory abilityFactory;
    CBossManager bosses;
    CTowerManager towers;
};
