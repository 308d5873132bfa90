#include "SkySim.h"

#include "Game/Application/GameSystemPointers.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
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

// The target of the tower's first armed weapon and the shots of all its weapons.
void PrintTower(std::FILE* out, const CBaseTower& tower)
{
    const CPuffet* target = nullptr;
    uint32_t shots = 0;
    for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
        if (const CWeapon* weapon = tower.GetWeaponSlot(i)->GetWeapon())
        {
            target = target ? target : weapon->CurrentTarget;
            shots += weapon->ShotsFired;
        }
    const std::string aimedAt = target ? std::to_string(target->GetId()) : "none";
    std::fprintf(out, "  tower %d %s@%.0f,%.0f target=%s shots=%u\n", tower.GetTowerId(),
                 NameOfBit(TowerType::Names, tower.m_TowerType), tower.GetX(), tower.GetY(), aimedAt.c_str(),
                 shots);
}

void PrintSecond(std::FILE* out, CGameSimulation& game)
{
    const SSimulationTally& tally = game.GetTally();
    std::fprintf(out, "t=%.0f live=%zu spawned=%u pops=%u escaped=%u lives=%d cash=%.0f\n", game.GetTime(),
                 game.LivePuffets(), tally.Spawned, tally.Pops, tally.Escaped, game.GetGame().m_Health,
                 std::floor(game.GetGame().m_Cash));
    for (const CBaseTower* tower : game.Registry().m_pTowerManager->GetLiveTowers())
        PrintTower(out, *tower);
}

// "TYPE@X,Y".
bool ParsePlacement(const std::string& text, SSkySimPlacement& placement)
{
    const size_t at = text.find('@'), comma = text.find(',', at);
    return at != std::string::npos && at > 0 && comma != std::string::npos &&
           ParseNumber(text.substr(at + 1, comma - at - 1), placement.X) &&
           ParseNumber(text.substr(comma + 1), placement.Y) && (placement.Type = text.substr(0, at), true);
}

void PlaceTowers(CGameSimulation& game, const SSkySimOptions& options, std::FILE* out)
{
    for (const SSkySimPlacement& place : options.Places)
    {
        std::string refusal;
        if (game.PlaceTower(place.Type, CVec2(place.X, place.Y), refusal))
            std::fprintf(out, "PLACED %s@%g,%g\n", place.Type.c_str(), place.X, place.Y);
        else
            std::fprintf(out, "REFUSED %s@%g,%g: %s\n", place.Type.c_str(), place.X, place.Y,
                         refusal.c_str());
    }
}
// "A-B" with 0 <= A <= B.
bool ParseRoundRange(const std::string& text, int32_t& first, int32_t& last)
{
    const size_t dash = text.find('-');
    return dash != std::string::npos && ParseNumber(text.substr(0, dash), first) &&
           ParseNumber(text.substr(dash + 1), last) && first >= 0 && first <= last;
}

// A round that has not ended after an hour of game time is given up.
constexpr uint64_t MaxRoundSteps = 3600 * 60;

// Steps the game once, after the hits on the first puffet that fall before the step's end.
class CSkySimRun
{
public:
    // Escapes are shown as they happen in a timed run; a run of rounds sums them per round.
    CSkySimRun(CGameSimulation& game, const SSkySimOptions& options, std::FILE* out)
        : m_Game(game), m_Options(options), m_Out(options.LastRound < options.FirstRound ? out : nullptr)
    {
    }

    void Step()
    {
        const double stepEnd = m_Game.GetTime() + CGameSimulation::StepSeconds;
        for (;
             m_Options.PopEvery > 0 && static_cast<double>(m_Hits + 1) * m_Options.PopEvery <= stepEnd + 1e-9;
             ++m_Hits)
            m_Game.DamageFirst(1.0f);
        m_Game.Step();
        const std::vector<double>& escapes = m_Game.GetTally().EscapeTimes;
        for (; m_Out && m_EscapesShown < escapes.size(); ++m_EscapesShown)
            std::fprintf(m_Out, "ESCAPE t=%.2f\n", escapes[m_EscapesShown]);
    }

private:
    CGameSimulation& m_Game;
    const SSkySimOptions& m_Options;
    std::FILE* m_Out; // null: escapes are not shown
    uint64_t m_Hits = 0;
    size_t m_EscapesShown = 0;
};

void PlayRounds(CGameSimulation& game, CSkySimRun& run, const SSkySimOptions& options, std::FILE* out)
{
    for (int32_t round = options.FirstRound; round <= options.LastRound; ++round)
    {
        const SSimulationTally before = game.GetTally();
        game.StartRound(round);
        const uint64_t start = game.GetSteps();
        while (!game.IsRoundOver() && game.GetSteps() - start < MaxRoundSteps)
            run.Step();
        if (!game.IsRoundOver())
            std::fprintf(stderr, "skysim: round %d did not end within an hour of game time\n", round);
        game.EndRound();
        const SSimulationTally& after = game.GetTally();
        std::fprintf(out, "ROUND %d spawned=%u escaped=%u lives_lost=%d lives=%d\n", round,
                     after.Spawned - before.Spawned, after.Escaped - before.Escaped,
                     after.LivesLost - before.LivesLost, game.GetGame().m_Health);
    }
}

void PlaySeconds(CGameSimulation& game, CSkySimRun& run, const SSkySimOptions& options, std::FILE* out)
{
    game.StartRound(game.GetStartRound());
    const auto steps = static_cast<uint64_t>(std::llround(options.Seconds / CGameSimulation::StepSeconds));
    const auto perSecond = static_cast<uint64_t>(std::llround(1.0 / CGameSimulation::StepSeconds));
    while (game.GetSteps() < steps)
    {
        run.Step();
        if (game.GetSteps() % perSecond == 0)
            PrintSecond(out, game);
    }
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
        {"--round", [&](const std::string& v) { return ParseNumber(v, options.Round) && options.Round > 0; }},
        {"--rounds",
         [&](const std::string& v) { return ParseRoundRange(v, options.FirstRound, options.LastRound); }},
        {"--pop-every",
         [&](const std::string& v) { return ParseNumber(v, options.PopEvery) && options.PopEvery >= 0; }},
        {"--seconds",
         [&](const std::string& v) { return ParseNumber(v, options.Seconds) && options.Seconds >= 0; }},
        {"--seed", [&](const std::string& v) { return ParseNumber(v, options.Seed); }},
        {"--place", [&](const std::string& v) { return ParsePlacement(v, options.Places.emplace_back()); }},
    };
    for (size_t i = 0; i < arguments.size();)
    {
        // The one switch without a value.
        if (arguments[i] == "--reverse")
        {
            options.Reverse = true;
            ++i;
            continue;
        }
        const auto reader = readers.find(arguments[i]);
        if (reader == readers.end() || i + 1 >= arguments.size() || !reader->second(arguments[i + 1]))
        {
            error = "bad option " + arguments[i];
            return false;
        }
        i += 2;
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
    SSimulationSetup setup{options.Map, options.Modes,  options.Difficulty, options.Round, options.Seed,
                           {},          options.Reverse};
    if (waves)
        setup.Waves = *waves;
    if (!game.Setup(setup))
    {
        std::fprintf(stderr, "skysim: the game could not be set up (see the log)\n");
        return 1;
    }
    PlaceTowers(game, options, out);
    CSkySimRun run(game, options, out);
    if (options.LastRound >= options.FirstRound)
        PlayRounds(game, run, options, out);
    else
        PlaySeconds(game, run, options, out);
    const SSimulationTally& tally = game.GetTally();
    std::fprintf(out, "END spawned=%u pops=%u escaped=%u lives_lost=%d cash=%.0f hash=%016" PRIx64 "\n",
                 tally.Spawned, tally.Pops, tally.Escaped, tally.LivesLost, std::floor(game.GetGame().m_Cash),
                 game.StateHash());
    return 0;
}
