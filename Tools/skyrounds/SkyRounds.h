#pragma once

#include "Game/Simulation/WaveShorthand.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// skyrounds makes round files from round lists written in the wave shorthand, Rounds/<name>.txt:
//
//   # a comment
//   1: 18R/14 = 18
//   3: 20R/10; 6B@10/6 = 32
//
// One round per line: its number, its waves ("nT[c][r]@start/duration", separated by ";") and,
// optionally, "= " and the round's strength (the sum of count × RPE over its waves), which is
// checked against the puffet definitions when their folder is given. A list without round 0
// gets round 1 again at index 0. Every round's "Hint" is "".
//
// Output, under the asset root: Assets/JSON/GameModeDefinitions/Rounds/<name>.rounds, each
// round with its "Round" index, in order.
class CSkyRounds
{
public:
    struct SRound
    {
        uint32_t Round = 0;
        std::vector<SWaveSpec> Waves;
        std::optional<uint64_t> Strength; // as written
        size_t Line = 0;                  // in the source, from 1
    };

    // The rounds of a list, by round number; errors are "line <n>: <message>".
    static std::vector<SRound> Parse(const std::string& text, std::vector<std::string>& errors);
    // The round file's text.
    static std::string Write(const std::vector<SRound>& rounds);
    // Reports each round whose written strength differs from its waves' (RPE by one-bit type).
    static void CheckStrengths(const std::vector<SRound>& rounds, const std::map<uint32_t, uint64_t>& rpe,
                               std::vector<std::string>& errors);
    // The "RPE" of every puffet definition ("<Type>.puffet") in the folder, by type.
    static std::map<uint32_t, uint64_t> ReadPuffetStrengths(const std::filesystem::path& folder,
                                                            std::vector<std::string>& errors);
    // Every .txt of the source folder; errors are "<file>: <message>". Strengths are checked
    // when puffetFolder is not empty.
    static bool BuildAll(const std::filesystem::path& sourceFolder, const std::filesystem::path& assetRoot,
                         const std::filesystem::path& puffetFolder, std::vector<std::string>& errors);

    static constexpr const char* RoundFolder = "Assets/JSON/GameModeDefinitions/Rounds/";
    static constexpr const char* Extension = ".rounds";
};
