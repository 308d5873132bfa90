#pragma once

#include "BaseApplication/ScreenData.h"

class CBaseTower;

// The packet the HUD opens the upgrade menu with: the tower tapped.
struct STowerUpgradeData : public IScreenData
{
    CBaseTower* Tower = nullptr;
};

// What the HUD asks the upgrade menu once it is open: the side it covers, so the readouts and
// buttons can make room.
class ITowerUpgradeMenu
{
public:
    virtual ~ITowerUpgradeMenu() = default;
    virtual bool IsOnRightSide() const = 0;
};
