#pragma once

#include "BaseApplication/ScreenData.h"

// The packet of "MainMenuScreen".
struct SMainMenuScreenData : public IScreenData
{
    SMainMenuScreenData() = default;
    explicit SMainMenuScreenData(bool fromSplash) : fromSplash(fromSplash) {}

    // Set on the start-up path: the menu then counts no rating-prompt event and the village
    // plays its opening.
    bool fromSplash = false;
};
