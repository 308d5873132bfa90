#pragma once

#include "Utilities/BlockPool.h"

#include <cstdint>
#include <vector>

// A node's place in a weapon's task tree: the weapon type and the child index at each level
// from the root (empty for the root). Every task made keeps one, so the path lives in the thread's
// block pool.
struct SWeaponTaskAddress
{
    using tPath = std::vector<uint32_t, TBlockPoolAllocator<uint32_t>>;

    int32_t WeaponType = 0;
    tPath Path;

    bool operator==(const SWeaponTaskAddress&) const = default;
};
