#pragma once

#include <cstdint>

class CGameProfile;
class CGameSystemPointers;

// FNV-1a over the game's lives, cash and round, each live puffet's type, health, effects and
// distance, each live tower's type, position, upgrade levels, pops and money spent, and each
// weapon task's type and position (amounts to 1/64), in the managers' orders; never ids,
// addresses or the order of unordered containers, so two runs of the same game give the same
// value.
uint64_t GameStateHash(const CGameSystemPointers& registry, const CGameProfile& game);
