#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// skydef shows definitions as the game reads them: "tower NAME" prints a tower type (price,
// rank, placement, mode, slots, each weapon's effective range, cooldown, fire delay and task
// tree by address, and the key where reading stopped); "unlocks --rank R" lists what the
// unlock check announces to a new profile at that rank.
struct SSkyDefOptions
{
    std::string AssetRoot;
    std::string Command; // "tower" or "unlocks"
    std::string Tower;
    uint32_t Rank = 1;
};

// Fills options from the command line; false, with the reason, for a bad one.
bool ParseSkyDefArguments(const std::vector<std::string>& arguments, SSkyDefOptions& options,
                          std::string& error);
// Prints to out; the exit status (1 when the tower has no definition).
int RunSkyDef(const SSkyDefOptions& options, std::FILE* out);
