#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The kinds of game, with the names written into game saves and analytics.
enum eGameType : int32_t
{
    StandardGame = 0,
    RandomGame = 1,    // numbered missions
    SpecialGame = 2,   // special missions
    ChallengeGame = 3, // the daily challenge
    OdysseyGame = 4,
    BossGame = 5,
    PuffetvasionGame = 6,
    TheCrucibleGame = 7,
    MixNMatchGame = 8,
};

enum eGameDifficulty : int32_t
{
    EasyDifficulty = 0,
    MediumDifficulty = 1,
    HardDifficulty = 2,
    ZarodazezeDifficulty = 3,
};

inline constexpr const char* GameTypeNames[] = {"Standard",     "Random",      "Special",
                                                "Challenge",    "Odyssey",     "Boss",
                                                "Puffetvasion", "TheCrucible", "MixNMatch"};
inline constexpr const char* GameModeNames[] = {"Standard", "Vuraravori", "Deflation", "Sandbox"};
inline constexpr const char* GameDifficultyNames[] = {"Easy", "Medium", "Hard", "Zarodazeze"};

// The name of a value of one of the tables above; null outside it.
template <size_t N> const char* GameKindName(const char* const (&names)[N], int32_t value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : nullptr;
}

// The value of a name; false, leaving index untouched, for any other text.
template <size_t N>
bool GameKindFromString(const char* const (&names)[N], std::string_view name, int32_t& index)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
        {
            index = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

inline bool GameTypeFromString(std::string_view name, int32_t& index)
{
    return GameKindFromString(GameTypeNames, name, index);
}

inline bool GameDifficultyFromString(std::string_view name, int32_t& index)
{
    return GameKindFromString(GameDifficultyNames, name, index);
}

// Mode 1 was once called "Apopalypse"; saves that say so still read, and none is written so.
inline bool GameModeFromString(std::string_view name, int32_t& index)
{
    if (name == "Apopalypse")
    {
        index = 1;
        return true;
    }
    return GameKindFromString(GameModeNames, name, index);
}
