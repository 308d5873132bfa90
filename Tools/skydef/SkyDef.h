#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// skydef shows definitions as the game reads them: "tower NAME" prints a tower type (price,
// rank, placement, mode, slots, each weapon's effective range, cooldown, fire delay and task
// tree by address with each task's keys, and the key where reading stopped); with --pair A/B
// the weapons are those of a tower built with A upgrades on path A and B on path B, with their
// upgraded trees. "unlocks --rank R" lists what the unlock check announces to a new profile at
// that rank. "cache" runs the weapon caching thread and prints, per cached type, upgrade pair
// and weapon slot, a hash of the slot's upgraded tree; --lazy builds each tree as a first shot
// would instead.
struct SSkyDefOptions
{
    std::string AssetRoot;
    std::string Command; // "tower", "unlocks" or "cache"
    std::string Tower;
    uint32_t Rank = 1;
    std::optional<std::array<uint32_t, 2>> Pair;
    bool Lazy = false;
};

// Fills options from the command line; false, with the reason, for a bad one.
bool ParseSkyDefArguments(const std::vector<std::string>& arguments, SSkyDefOptions& options,
                          std::string& error);
// Prints to out; the exit status (1 when the tower has no definition).
int RunSkyDef(const SSkyDefOptions& options, std::FILE* out);
