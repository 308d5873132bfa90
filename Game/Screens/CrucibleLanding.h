#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"

class CBaseTower;
class CGameSystemPointers;

// While a game runs: a tower that lands in the crucible area (spawned there, or a move that
// ends there) is handed to the crucible, under rules that let the crucible take towers. Made by
// the game screen with its game; the crucible's preview is dropped when the game starts and ends.
class CCrucibleLanding : public CObserver<CTowerSpawnedEvent>, public CObserver<CTowerMovedEvent>
{
public:
    // The dummy tower carries the crucible weapon; both outlive this object.
    CCrucibleLanding(CGameSystemPointers& pointers, CBaseTower* dummyTower);
    ~CCrucibleLanding() override;
    CCrucibleLanding(const CCrucibleLanding&) = delete;
    CCrucibleLanding& operator=(const CCrucibleLanding&) = delete;

    using CObserver<CTowerSpawnedEvent>::HandleEvent;
    using CObserver<CTowerMovedEvent>::HandleEvent;
    void HandleEvent(CTowerSpawnedEvent* event) override;
    void HandleEvent(CTowerMovedEvent* event) override;

private:
    void Land(CBaseTower* tower);

    CGameSystemPointers& m_Pointers;
    CBaseTower* m_pDummyTower;
};
