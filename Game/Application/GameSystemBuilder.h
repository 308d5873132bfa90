#pragma once

#include "Game/Registry/GameSystemPointers.h"

#include <memory>

// Makes the game's registry with every factory and manager the game has: the members given
// (the player profile, the cloud save) are taken as they are, the rest are made here. The
// application, the simulation harness and tests build their registries this one way.
std::unique_ptr<CGameSystemPointers> BuildGameSystemPointers(const IBasePointers& services,
                                                             SGameSystemMembers members);
