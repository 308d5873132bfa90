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

// FNV-1a, as above, over what the co-op protocol keeps equal on both devices: the round, the lives
// and every tower in play (its type, position in steps of 1/64, both path levels and target mode),
// sorted by type and position; never ids, sides, cash or puffets.
uint64_t CoopSharedHash(const CGameSystemPointers& registry, const CGameProfile& game);
