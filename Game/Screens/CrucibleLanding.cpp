/*
 * Passes towers that come to rest in the crucible area on to the crucible manager. Spawn and move
 * events both end in Land, which reads the current manager, rules and map at each call and does
 * nothing unless all of them agree.
 */
#include "Game/Screens/CrucibleLanding.h"

#include "Game/Factories/GameRules.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"

CCrucibleLanding::CCrucibleLanding(CGameSystemPointers& pointers, CBaseTower* dummyTower)
    : m_Pointers(pointers), m_pDummyTower(dummyTower)
{
    if (m_Pointers.m_pCrucibleManager)
        m_Pointers.m_pCrucibleManager->ForgetPreview();
    CObserver<CTowerSpawnedEvent>::Subscribe(m_Pointers.m_pEventManager);
    CObserver<CTowerMovedEvent>::Subscribe(m_Pointers.m_pEventManager);
}

CCrucibleLanding::~CCrucibleLanding()
{
    if (m_Pointers.m_pCrucibleManager)
        m_Pointers.m_pCrucibleManager->ForgetPreview();
}

void CCrucibleLanding::HandleEvent(CTowerSpawnedEvent* event)
{
    Land(event->Tower);
}

void CCrucibleLanding::HandleEvent(CTowerMovedEvent* event)
{
    // A move not marked Placed is passed over, so a tower still on its way is not handed on.
    if (event->Placed)
        Land(event->Tower);
}

void CCrucibleLanding::Land(CBaseTower* tower)
{
    CTheCrucibleManager* crucible = m_Pointers.m_pCrucibleManager;
    const CGameRules* rules = m_Pointers.m_pGameRules;
    const CMap* map = m_Pointers.m_pMap;
    // A tower already in the crucible is skipped, so a second event cannot place it again.
    if (!crucible || !rules || !rules->WaterToCrucible || !map || !tower || tower->m_IsInCrucible ||
        !map->IsTowerInCrucible(tower, nullptr))
        return;
    crucible->PlaceTowerInCrucible(tower, m_pDummyTower);
}
