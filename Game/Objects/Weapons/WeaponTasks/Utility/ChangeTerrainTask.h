#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Maps/Masks/MapMaskModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <memory>

class CMap;
struct SWeaponTaskReadContext;

// Changes where towers may stand around its fire point for as long as its tower lives
// ("ChangeTerrain"): a circle of "Radius" or an "Area" rectangle of "Mask" flags laid over the
// map's mask. Towers placed on it go when its tower goes, and its tower cannot be sold while
// any stand there.
class CChangeTerrainTask : public CWeaponTask,
                           public CObserver<CTowerRemovedEvent>,
                           public CObserver<CTowerSpawnedEvent>
{
public:
    using CWeaponTask::CWeaponTask;
    // The copy has the shape and the map but no terrain of its own until fired.
    CChangeTerrainTask(const CChangeTerrainTask& source);
    // Terrain still laid (the tasks were cleared without an end) is taken off the map first.
    ~CChangeTerrainTask() override;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    // Also takes the terrain off the map.
    void Terminate() override;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    using CObserver<CTowerSpawnedEvent>::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;
    void HandleEvent(CTowerSpawnedEvent* event) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    CMapMaskModifier* GetTerrain() const { return m_pTerrain.get(); }

    float Radius = 0.0f;
    uint32_t Mask = 0; // terrain flags ("BlockTower" 1, "PathTower" 2, "Water" 4)
    CVec2 Area;
    bool IsArea = false;

private:
    void TakeTerrainOffMap();

    CMap* m_pMap = nullptr; // the game's, not owned
    std::unique_ptr<CMapMaskModifier> m_pTerrain;
    bool m_TerrainOnMap = false;
};
