#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>
#include <string>

// What "GameModeScreen" is opened with: the track tapped on the track selection screen and how
// it is to be played. The game mode screen reads it once in its Init.
struct SGameModeScreenPacket : public IScreenData
{
    std::string mapName; // the track's ID, the name of its ".mode" file under "Maps/"
    bool isExtreme = false;
    bool isCoop = false;
    bool isMastery = false;
    int32_t masteryLevel = 0; // the track's difficulty class + 1; chooses the mastery ".mode" file
    std::string preferredZedezoEventID;
    int32_t preferredZedezoCycle = -1;
    std::string zedezoTeamEventID;
    int32_t zedezoTeamCycle = -1;
};
