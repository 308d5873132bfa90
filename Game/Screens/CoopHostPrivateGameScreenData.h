#pragma once

#include "Game/Screens/GameScreenPacket.h"

// What "CoopHostPrivateGameScreen" is opened with: the game the host has chosen for a private
// co-op match.
struct SCoopHostPrivateGameScreenData : public IScreenData
{
    SGameScreenPacket gamePacket;
};
