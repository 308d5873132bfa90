#pragma once

#include <cstdint>

// The effect switches a map file names in "Effects"; bit i is name i of the map's vocabulary.
enum eMapEffect : uint32_t
{
    MAP_EFFECT_FIREWORKS = 1,
    MAP_EFFECT_SNOWFALL = 2,
    // The props move only between rounds, from a round's end until the next one starts.
    MAP_EFFECT_ANIMATES_BETWEEN_ROUNDS = 4,
};
