#pragma once

#include "BaseApplication/ScreenData.h"

// What the odyssey path screen is opened with after a won odyssey map.
struct COdysseyContinueData : public IScreenData
{
    explicit COdysseyContinueData(bool won) : justWon(won) {}

    // Opened from the win screen right after a map of the odyssey was won.
    bool justWon = false;
};
