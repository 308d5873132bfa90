#pragma once

#include "BaseApplication/ScreenData.h"

class CSprite;

// The packet the HUD opens the Sandbox spawning panel with: the Puffets button, which the panel
// hangs from.
struct SPuffetSpawningData : public IScreenData
{
    CSprite* Button = nullptr;
};
