// One spin of the daily challenge over the shipped content: the map and the four towers a seed
// draws (PickMap, then PickTowers, which composes the challenge's rules and prices every
// candidate). The reference in the same run composes the same rules once a spin too, prices the
// same candidates over flat masks and makes the same draws from the same generator, with no
// lists of its own. The seeds and difficulties go round the same table for both, and each spin
// of the reference is checked to draw what PickTowers drew. Counters: the median spin and
// reference in microseconds and their ratio.
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Generic/Menu/DailyChallengeDraw.h"
#include "Game/Simulation/GameSimulation.h"
#include "Platform/Linux/LinuxFileIO.h"

#include "Support/BenchTiming.h"

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <vector>

using namespace DailyChallenge;

namespace
{
constexpr int32_t SpinDifficulties = 4;
constexpr int32_t SpinSeeds = 64;
constexpr uint64_t SpinRoadItems = TowerType::RoadSpikes | TowerType::ExplodingPineapple;
constexpr uint64_t SpinWaterOnly = TowerType::ZedezoBuccaneer | TowerType::VuduzuVod;
constexpr uint64_t SpinSupport = TowerType::ZedezoVillage | TowerType::BananaFarm;
constexpr uint64_t SpinNeverCheap = TowerType::IceTower | TowerType::GlueGunner;

struct SSpin
{
    SMapDraw map;
    std::array<uint64_t, TowerSlots> towers{};
};

// The candidates of one slot as bits of one mask, in index order.
struct SFlatCandidates
{
    std::array<uint64_t, TowerType::Count> towers{};
    size_t count = 0;
    void Add(uint64_t tower) { towers[count++] = tower; }
};

// The draw loop of one slot over a candidate list: a tower other than the excluded ones, and
// no support tower when supportBarred. An empty list takes the first of all candidates.
uint64_t FlatDraw(const SFlatCandidates& list, const SFlatCandidates& all, uint64_t excluded, bool supportBarred,
                  CMinStdGenerator& generator)
{
    if (list.count == 0)
        return all.count > 0 ? all.towers[0] : 0;
    const auto fits = [&](uint64_t tower)
    { return !(tower & excluded) && !(supportBarred && (tower & SpinSupport)); };
    bool any = false;
    for (size_t i = 0; i < list.count; ++i)
        any = any || fits(list.towers[i]);
    if (!any)
        return list.towers[0];
    uint64_t tower = 0;
    do
        tower = list.towers[generator.Pick(list.count)];
    while (!fits(tower));
    return tower;
}

struct SpinField
{
    SpinField() : game(&files)
    {
        files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        // A new player's profile, as the draws read it.
        SSimulationSetup setup;
        setup.Profile.emplace();
        game.Setup(setup);
        pointers = &game.Registry();
        const CPlayerProfileV1* profile = pointers->m_pPlayerProfile;
        vuduzuVod = profile && profile->IsTowerUnlocked(TowerType::VuduzuVod);
        pools = LoadTrackPools(*pointers->m_pTrackList, vuduzuVod);
    }

    SSpin Spin(int32_t difficulty, int32_t seed)
    {
        CMinStdGenerator generator;
        generator.Seed(seed);
        SSpin spin;
        spin.map = PickMap(pools, difficulty, generator);
        spin.towers = PickTowers(pointers, difficulty, spin.map.mapName, spin.map.hasWater, generator);
        return spin;
    }

    SSpin Reference(int32_t difficulty, int32_t seed)
    {
        CMinStdGenerator generator;
        generator.Seed(seed);
        SSpin spin;
        spin.map = PickMap(pools, difficulty, generator);
        const std::unique_ptr<CGameRules> rules = ComposeGameRules(
            pointers, ChallengeModeFiles(difficulty, spin.map.mapName), nullptr, SLabLoadout{});
        SFlatCandidates cheap, camo, lead, other;
        for (uint32_t index = TowerType::Index::ZodaZuzeve; index <= TowerType::Index::VuduzuVod; ++index)
        {
            const uint64_t tower = uint64_t(1) << index;
            if ((tower & SpinRoadItems) || (tower == TowerType::VuduzuVod && !vuduzuVod) ||
                ((tower & SpinWaterOnly) && !spin.map.hasWater))
                continue;
            const STowerInfo* info = pointers->m_pTowerFactory->GetTowerInfo(tower);
            if (rules && info && !(tower & SpinNeverCheap) &&
                static_cast<float>(info->BaseCost) * rules->PriceModifier <= CheapTowerLimit)
                cheap.Add(tower);
            if (IsCamoTower(tower))
                camo.Add(tower);
            if (IsLeadTower(tower))
                lead.Add(tower);
            other.Add(tower);
        }
        std::array<uint64_t, TowerSlots>& towers = spin.towers;
        towers[0] = FlatDraw(cheap, other, 0, false, generator);
        towers[1] = FlatDraw(camo, other, towers[0], false, generator);
        towers[2] = FlatDraw(lead, other, towers[0] | towers[1], false, generator);
        towers[3] = FlatDraw(other, other, towers[0] | towers[1] | towers[2],
                             ((towers[1] | towers[2]) & SpinSupport) != 0, generator);
        return spin;
    }

    CLinuxFileIO files;
    CGameSimulation game;
    CGameSystemPointers* pointers = nullptr;
    bool vuduzuVod = false;
    STrackPools pools;
};

void BM_ChallengeSpin(benchmark::State& state)
{
    SpinField field;
    std::vector<double> spins, reference;
    for (int32_t turn = 0; auto _ : state)
    {
        // Every difficulty with each seed of the table in turn.
        const int32_t difficulty = turn % SpinDifficulties;
        const int32_t seed = 1'000'003 * (turn++ % SpinSeeds + 1);
        auto start = std::chrono::steady_clock::now();
        const SSpin spin = field.Spin(difficulty, seed);
        spins.push_back(Microseconds(start));
        start = std::chrono::steady_clock::now();
        const SSpin flat = field.Reference(difficulty, seed);
        reference.push_back(Microseconds(start));
        benchmark::DoNotOptimize(spin.towers.data());
        benchmark::DoNotOptimize(flat.towers.data());
        if (spin.map.mapName != flat.map.mapName || spin.towers != flat.towers)
        {
            state.SkipWithError("the reference drew other towers than the spin");
            return;
        }
    }
    const double spinMedian = Median(spins);
    const double referenceMedian = Median(reference);
    state.counters["spin_us"] = spinMedian;
    state.counters["reference_us"] = referenceMedian;
    state.counters["ratio"] = referenceMedian > 0.0 ? spinMedian / referenceMedian : 0.0;
}
} // namespace

BENCHMARK(BM_ChallengeSpin)->Iterations(512)->Unit(benchmark::kMicrosecond);
