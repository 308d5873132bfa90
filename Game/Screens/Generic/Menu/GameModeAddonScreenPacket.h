#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>

struct SGameScreenPacket;

// What "GameModeAddonScreen" is opened with: the game chosen on the game mode screen and how its
// track is played. The add-on screen copies the game packet in its Init.
struct SGameModeAddonScreenPacket : public IScreenData
{
    const SGameScreenPacket* gamePacket = nullptr; // the opener's
    bool isExtreme = false;                        // the track's difficulty class is 4
    bool isCoop = false;
    bool isMastery = false;
    int32_t masteryLevel = 0; // 1 to 5 in mastery mode
};
