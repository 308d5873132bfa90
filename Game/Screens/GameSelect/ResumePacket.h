#pragma once

#include "Game/Screens/NewGamePacket.h"

#include <cstdint>
#include <memory>

class CGameProfile;

// The packet that resumes a saved game: the mode files of its difficulty, mode, mastery, map,
// fast track and game type, and the saved kinds, options and events. A kind it does not know is
// logged and the packet is built from the rest. Null, logged, when the save names its map or
// mission with anything but a plain name, which would reach outside the game's setup folder.
std::unique_ptr<SGameScreenPacket> MakeResumePacket(const CGameProfile& saved);
