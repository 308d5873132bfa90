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

// "TowerInfoScreen": the tower the player asked about, from a panel's Info button or a hard press.
struct STowerInfoScreenData : public IScreenData
{
    bool FromMenu = false;
    bool FromHardPress = false;
    uint64_t TowerType = 0;
    CGameScreen* GameScreen = nullptr;
};
