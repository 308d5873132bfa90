#pragma once

#include "Game/Events/TowerEvents.h"

// A placement ended: the tower was paid for and added to the game (placed), and another copy of
// the same tower is being placed on the same screen (continuing). Both false when it was cancelled.
class CTowerPlacementDone : public CBaseTowerEvent
{
public:
    CTowerPlacementDone(CBaseTower* tower, bool placed, bool continuing)
        : CBaseTowerEvent(tower), Placed(placed), Continuing(continuing)
    {
    }
    bool Placed;
    bool Continuing;
};
