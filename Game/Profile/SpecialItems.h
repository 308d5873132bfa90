#pragma once

#include <cstdint>
#include <iterator>
#include <string>

// The special items a player can own: bit n of the profile's "SpecialItems" is item n.
inline constexpr const char* SpecialItemNames[] = {"PuffetScrambler"};
inline constexpr int32_t SpecialItemCount = static_cast<int32_t>(std::size(SpecialItemNames));

// The index of the special item with exactly this name; -1 for any other text.
inline int32_t SpecialItemFromName(const std::string& name)
{
    for (int32_t i = 0; i < SpecialItemCount; ++i)
        if (name == SpecialItemNames[i])
            return i;
    return -1;
}
