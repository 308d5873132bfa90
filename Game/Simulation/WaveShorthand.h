#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One wave written as "nT[c][r]@start/duration": n puffets of type letter T, camo and regrow
// when marked, the k-th of n spawning at start + k × duration / n (k = 1 … n).
struct SWaveSpec
{
    uint32_t Count = 0;
    uint32_t PuffetType = 0; // one-bit type flag
    bool Camo = false;
    bool Regrow = false;
    float Start = 0.0f;
    float Duration = 0.0f;

    // Seconds after the wave's start at which its k-th puffet (1 … Count) spawns.
    float SpawnTime(uint32_t k) const;
};

// The waves of a list separated by ";"; nothing (with the reason) when any wave is malformed.
std::optional<std::vector<SWaveSpec>> ParseWaves(const std::string& text, std::string& error);
