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
// Without a packet the almanac opens over the menu on the first tower.
struct STowerInfoScreenData : public IScreenData
{
    // Over the menu; over a game the almanac closes at the end of a round.
    bool fromMainMenu = true;
    // The centred tower's upgrades show at the first input frame.
    bool openUpgrades = false;
    uint64_t towerType = 2; // ZodaZuzeve
    CGameScreen* gameScreen = nullptr;
};
