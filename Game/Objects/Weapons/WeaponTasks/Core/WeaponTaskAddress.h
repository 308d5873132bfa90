#pragma once

#include <cstdint>
#include <vector>

// A node's place in a weapon's task tree: the weapon type and the child index at each level
// from the root (empty for the root).
struct SWeaponTaskAddress
{
    int32_t WeaponType = 0;
    std::vector<uint32_t> Path;

    bool operator==(const SWeaponTaskAddress&) const = default;
};
