#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>

class CGameScreen;

// The packet the HUD opens its tower and abilities panels with: the running game.
struct STowerSelectionData : public IScreenData
{
    CGameScreen* GameScreen = nullptr;
    // Carried for the panels' callers; no panel reads it.
    int32_t Reserved = 0;
};
