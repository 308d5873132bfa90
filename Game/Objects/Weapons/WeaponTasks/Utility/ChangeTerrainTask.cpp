/*
 * Lays a mask modifier over the map at the fire point and ties the towers standing on it to the
 * tower that fired. FireAt builds the modifier and lends it to the map, while this task keeps
 * ownership. The modifier's tower list is the shared state: Process and both event handlers read
 * it, and removals are taken out of it here. Ending the task withdraws the modifier from the map
 * but keeps the object.
 */
#include "Game/Objects/Weapons/WeaponTasks/Utility/ChangeTerrainTask.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Masks/MapMaskModifier.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <algorithm>

namespace
{
constexpr uint32_t TerrainCategory = 7;
} // namespace

// The terrain is held by a unique_ptr and cannot be copied, so the members are listed by hand. A
// new setting must be added to this list, or clones lose it.
CChangeTerrainTask::CChangeTerrainTask(const CChangeTerrainTask& source)
    : CWeaponTask(source), CObserver<CTowerRemovedEvent>(), CObserver<CTowerSpawnedEvent>(),
      Radius(source.Radius), Mask(source.Mask), Area(source.Area), IsArea(source.IsArea),
      m_pMap(source.m_pMap)
{
}

CChangeTerrainTask::~CChangeTerrainTask()
{
    // The map holds a bare pointer to the terrain, so it must let go before the members are
    // destroyed.
    TakeTerrainOffMap();
}

std::unique_ptr<CWeaponTask> CChangeTerrainTask::Clone() const
{
    return std::make_unique<CChangeTerrainTask>(*this);
}

void CChangeTerrainTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    if (context.Reader->ReadIfPresent(Radius, "Radius"))
        IsArea = false;
    // Area is read after Radius, so a definition with both becomes a rectangle.
    if (ReadTaskPairKey(context, Area, "Area"))
        IsArea = true;
    // The flags are read into 64 bits, starting from the present mask, and the lower 32 are kept.
    uint64_t mask = Mask;
    context.Reader->ReadFlags(mask, "Mask", context.Factory, TerrainCategory);
    Mask = static_cast<uint32_t>(mask);
}

void CChangeTerrainTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 /*direction*/)
{
    SetXY(position);
    CGameSystemPointers* registry = GetSystemPointers();
    if (registry)
    {
        // Both observer bases have a Subscribe, so each call names its base.
        CObserver<CTowerRemovedEvent>::Subscribe(registry->m_pEventManager);
        CObserver<CTowerSpawnedEvent>::Subscribe(registry->m_pEventManager);
        m_pMap = registry->m_pMap;
    }
    const int flags = static_cast<int>(Mask);
    if (IsArea)
        m_pTerrain = std::make_unique<CAreaMapMaskModifier>(position, Area, flags);
    else
        m_pTerrain = std::make_unique<CCircleMapMaskModifier>(position, flags, Radius);
    if (m_pMap)
    {
        m_pMap->AddMaskModifier(m_pTerrain.get());
        m_TerrainOnMap = true;
    }
}

void CChangeTerrainTask::Process(const GameTime& /*time*/)
{
    // Worked out anew each frame, so the flag also clears once the last tower has left.
    if (CBaseTower* tower = GetTower(); tower && m_pTerrain)
        tower->m_CarryingTowers = !m_pTerrain->GetTowers().empty();
}

void CChangeTerrainTask::Terminate()
{
    CWeaponTask::Terminate();
    TakeTerrainOffMap();
}

void CChangeTerrainTask::TakeTerrainOffMap()
{
    // Both Terminate and the destructor come here; the flag lets only the first call act.
    if (!m_TerrainOnMap)
        return;
    m_TerrainOnMap = false;
    // The map may have gone first at the end of a game: only the game's current map is asked.
    const CGameSystemPointers* registry = GetSystemPointers();
    if (m_pMap && registry && registry->m_pMap == m_pMap)
        m_pMap->RemoveMaskModifier(m_pTerrain.get());
}

void CChangeTerrainTask::HandleEvent(CTowerRemovedEvent* event)
{
    if (IsTerminated() || !m_pTerrain)
        return;
    std::vector<CBaseTower*>& standing = m_pTerrain->GetTowers();
    if (event->Tower == GetTower())
    {
        // Ending first makes this handler ignore removals that arrive during the loop, which would
        // otherwise erase from the list being walked. The list stays valid because Terminate does
        // not free the terrain.
        Terminate();
        for (CBaseTower* tower : standing)
            tower->SetDying();
        standing.clear();
        return;
    }
    // Another tower has gone: its pointer must leave the list before someone follows it.
    if (const auto found = std::find(standing.begin(), standing.end(), event->Tower); found != standing.end())
        standing.erase(found);
}

void CChangeTerrainTask::HandleEvent(CTowerSpawnedEvent* event)
{
    if (IsTerminated() || !m_pTerrain)
        return;
    const std::vector<CBaseTower*>& standing = m_pTerrain->GetTowers();
    // This class never adds to the list, so a new tower must already be on it when its spawn event
    // arrives; towers placed elsewhere are ignored.
    if (std::find(standing.begin(), standing.end(), event->Tower) == standing.end())
        return;
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), nullptr, event->Tower->GetXY(), GetDirection());
}
