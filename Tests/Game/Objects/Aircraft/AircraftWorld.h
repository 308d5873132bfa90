/*
 * Extends the puffet fixture so that tests can fly aircraft for towers without loading a whole
 * game. The constructor enters its own managers in the inherited registry, and the destructor
 * empties them and takes them out again. A test places towers, launches aircraft with or without a
 * parent, and then moves time on with Frame, which processes the aircraft manager but not the
 * tower or task manager.
 */
#pragma once

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Puffets/PuffetWorld.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/GameProfile.h"

#include <string>

// Towers and their aircraft beside the puffet line (y 160): a tower manager, an aircraft manager
// with its flight patterns, a task manager, and a tower factory reading the aircraft
// definitions the test writes.
class AircraftWorld : public PuffetWorld
{
protected:
    AircraftWorld()
    {
        // The registry belongs to the base class and outlives these members, so the raw addresses
        // entered here have to be taken out again in the destructor.
        registry->m_pWeaponTaskManager = &tasks;
        registry->m_pTowerManager = &towers;
        registry->m_pAircraftManager = &aircraft;
        registry->m_pTowerFactory = &towerFactory;
        registry->m_pGameProfile = &game;
        towers.SetSystemPointers(registry.get());
        aircraft.SetSystemPointers(registry.get());
        towerFactory.AssignServices(registry.get(), nullptr, files.io.get());
        DefineLine();
    }
    ~AircraftWorld() override
    {
        // The managers are emptied while the registry still points to them, so whatever looks
        // another manager up during the clearing still finds it.
        tasks.Clear();
        aircraft.Clear();
        towers.Clear();
        registry->m_pWeaponTaskManager = nullptr;
        registry->m_pTowerManager = nullptr;
        registry->m_pAircraftManager = nullptr;
        registry->m_pTowerFactory = nullptr;
        registry->m_pGameProfile = nullptr;
    }

    CBaseTower& PlaceTower(float x, float y, uint64_t type = TowerType::ZedezoAce)
    {
        auto* tower = new CBaseTower(0);
        tower->m_TowerType = type;
        tower->SetSystemPointers(registry.get());
        tower->SetXY(x, y);
        tower->SetTargetMode(TargetMode::First);
        // A fixed seed makes the tower's random draws the same on each run.
        tower->SeedRandom(7);
        towers.Add(tower);
        return *tower;
    }

    // A live aircraft of the tower (or of none) in the mode, at the point.
    CAircraft& Launch(CBaseTower* parent, uint32_t mode, CVec2 at, float speed = 100.0f, float radius = 10.0f)
    {
        auto* made = new CAircraft(0);
        made->m_TowerType = TowerType::AcePlane;
        made->SetSystemPointers(registry.get());
        CAircraft::SFlightSettings settings;
        settings.InitialFlightMode = mode;
        settings.AircraftSpeed = speed;
        settings.AircraftRadius = radius;
        made->ApplyFlightSettings(settings);
        made->SetXY(at);
        if (parent)
        {
            // The link is made in both directions, and before the manager takes the aircraft.
            parent->AddChildTower(made);
            made->SetParentTower(parent);
        }
        aircraft.Add(made);
        return *made;
    }

    // An aircraft definition "<name>.tower" with more members (leading comma).
    void DefineAircraft(const std::string& name, const std::string& extra = "")
    {
        // The name serves as both file name and TypeName, so the two agree. The extra text lands
        // just before the closing brace, hence its leading comma.
        files.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + name + ".tower",
                           R"({"IsAircraft": true, "TypeName": ")" + name +
                               R"(", "TargetingMode": "First", "TargetIsWeaponOrigin": false,
                               "DefaultWeapons": [], "CanTargetCamo": false, "RotatesToTarget": true)" +
                               extra + "}");
    }

    void Frame(float seconds) { aircraft.Process(Step(seconds)); }

    CWeaponTaskManager tasks;
    CTowerManager towers;
    CAircraftManager aircraft;
    CTowerFactory towerFactory;
    CGameProfile game{nullptr, 0};
};
