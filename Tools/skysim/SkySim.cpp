#include "SkySim.h"

#include "Game/Profile/GameProfile.h"
#include "Game/Simulation/GameSimulation.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/Compression/ZipArchive.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

namespace
{
constexpr const char* DataArchive = "Assets/ZLT5.jet";

template <typename T> bool ParseNumber(const std::string& text, T& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    for (size_t begin = 0; begin <= text.size();)
    {
        const size_t end = std::min(text.find(',', begin), text.size());
        if (end > begin)
            items.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

// The asset root's data archive, in front of its loose files, when it has one.
void MountDataArchive(CLinuxFileIO& files)
{
    const std::string archive = files.GetFullPath(eFileLocation::Asset, DataArchive);
    if (std::filesystem::is_regular_file(archive) && files.OpenArchive(archive, 0, FILE_READ))
        files.AssetPolicy.AddPath(CFilePolicy::ENTRY_ARCHIVE, archive);
}

void PrintSecond(std::FILE* out, const CGameSimulation& game)
{
    const SSimulationTally& tally = game.GetTally();
    std::fprintf(out, "t=%.0f live=%zu spawned=%u pops=%u escaped=%u lives=%d cash=%.0f\n", game.GetTime(),
                 game.LivePuffets(), tally.Spawned, tally.Pops, tally.Escaped, game.GetGame().m_Health,
                 std::floor(game.GetGame().m_Cash));
}
} // namespace

bool ParseSkySimArguments(const std::vector<std::string>& arguments, SSkySimOptions& options,
                          std::string& error)
{
    const std::map<std::string, std::function<bool(const std::string&)>> readers = {
        {"--asset-root", [&](const std::string& v) { return options.AssetRoot = v, true; }},
        {"--map", [&](const std::string& v) { return options.Map = v, !v.empty(); }},
        {"--difficulty", [&](const std::string& v) { return options.Difficulty = v, !v.empty(); }},
        {"--modes",
         [&](const std::string& v) { return options.Modes = SplitList(v), !options.Modes.empty(); }},
        {"--wave", [&](const std::string& v) { return options.Waves = v, true; }},
        {"--round", [&](const std::string& v) { return ParseNumber(v, options.Round); }},
        {"--pop-every",
         [&](const std::string& v) { return ParseNumber(v, options.PopEvery) && options.PopEvery >= 0; }},
        {"--seconds",
         [&](const std::string& v) { return ParseNumber(v, options.Seconds) && options.Seconds >= 0; }},
        {"--seed", [&](const std::string& v) { return ParseNumber(v, options.Seed); }},
    };
    for (size_t i = 0; i < arguments.size(); i += 2)
    {
        const auto reader = readers.find(arguments[i]);
        if (reader == readers.end() || i + 1 >= arguments.size() || !reader->second(arguments[i + 1]))
        {
            error = "bad option " + arguments[i];
            return false;
        }
    }
    return true;
}

int RunSkySim(const SSkySimOptions& options, std::FILE* out)
{
    std::string error;
    const auto waves = ParseWaves(options.Waves, error);
    if (!options.Waves.empty() && !waves)
    {
        std::fprintf(stderr, "skysim: %s\n", error.c_str());
        return 2;
    }
    CLinuxFileIO files;
    files.SetAssetRoot(options.AssetRoot);
    MountDataArchive(files);
    CGameSimulation game(&files);
    if (!game.Setup({options.Map, options.Modes, options.Difficulty, options.Round, options.Seed}))
    {
        std::fprintf(stderr, "skysim: the game could not be set up (see the log)\n");
        return 1;
    }
    if (waves)
        game.AddWaves(*waves);
    const auto steps = static_cast<uint64_t>(std::llround(options.Seconds / CGameSimulation::StepSeconds));
    const auto perSecond = static_cast<uint64_t>(std::llround(1.0 / CGameSimulation::StepSeconds));
    uint64_t hits = 0;
    size_t escapesShown = 0;
    while (game.GetSteps() < steps)
    {
        // Hits fall at every multiple of the interval that this step reaches.
        const double stepEnd = game.GetTime() + CGameSimulation::StepSeconds;
        for (; options.PopEvery > 0 && static_cast<double>(hits + 1) * options.PopEvery <= stepEnd + 1e-9;
             ++hits)
            game.DamageFirst(1.0f);
        game.Step();
        const std::vector<double>& escapes = game.GetTally().EscapeTimes;
        for (; escapesShown < escapes.size(); ++escapesShown)
            std::fprintf(out, "ESCAPE t=%.2f\n", escapes[escapesShown]);
        if (game.GetSteps() % perSecond == 0)
            PrintSecond(out, game);
    }
    const SSimulationTally& tally = game.GetTally();
    std::fprintf(out, "END spawned=%u pops=%u escaped=%u lives_lost=%d cash=%.0f hash=%016" PRIx64 "\n",
                 tally.Spawned, tally.Pops, tally.Escaped, tally.LivesLost, std::floor(game.GetGame().m_Cash),
                 game.StateHash());
    return 0;
}
