// The whole game's step through CGameSimulation on the shipped zedezo_lane: 100 towers of the 23
// regular types at varied upgrade pairs, on spots found by a seeded scan of the placement rules,
// and a crowd of mixed puffets (camo, regrowing, Ceramic, VAZI) kept at its size, stepped at
// 1/60 s. It reports each part of the step (median and p99), allocations per step and per shot
// and pop, live tasks and events delivered; a flat-array loop doing the movement, grid,
// targeting and collision work; the cost against the crowd's size and against the towers'
// count (the larger counts hold the 100-tower layout several times over); the fan-out of a pop
// to homing shots; and the determinism run's hash against the committed one.
#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameSimulation.h"
#include "Math/RandomNumberGenerator.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/AllocationCounter.h"
#include "Support/SweptCircle.h"
#include "skysim/SkySim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int SimTowers = 100;
constexpr int SimPuffets = 1000;
constexpr int WarmUpSteps = 600;
constexpr int MeasuredSteps = 600;
constexpr float SimStepSeconds = static_cast<float>(CGameSimulation::StepSeconds);
constexpr uint32_t ScanSeed = 42;

constexpr const char* RegularTowers[] = {
    "ZodaZuzeve",      "TackTower",        "SniperZedezo", "BombTower",          "SpikeFactory",
    "DartlingGun",     "SuperZedezo",      "GlueGunner",   "IceTower",           "ZodizZedezo",
    "MortarTower",     "Puffetchipper",    "RoadSpikes",   "ExplodingPineapple", "BoomerangThrower",
    "ZedezoBuccaneer", "ZedezoApprentice", "VuduzuVod",    "BananaFarm",         "ZedezoEngineer",
    "ZedezoVillage",   "ZedezoAce",        "HeliPilot"};
constexpr std::array<std::array<uint32_t, 2>, 12> UpgradePairs = {
    {{0, 0}, {1, 0}, {0, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 0}, {0, 3}, {3, 2}, {2, 3}, {4, 1}, {1, 4}}};

struct SCrowdKind
{
    const char* Name;
    bool Camo;
    bool Regrow;
};
constexpr SCrowdKind CrowdKinds[] = {
    {"Red", false, false},     {"Blue", false, false},    {"Green", true, false},   {"Yellow", false, true},
    {"Pink", false, false},    {"Black", true, false},    {"White", false, false},  {"Zebra", false, true},
    {"Rainbow", false, false}, {"Ceramic", false, false}, {"Ceramic", false, true}, {"Lead", true, false},
    {"VAZI", false, false}};

// The parts of a step as the watcher hears them, plus the harness's own tallies after them.
constexpr size_t StepParts = static_cast<size_t>(eGameStepPart::Count) + 1;
constexpr const char* StepPartNames[StepParts] = {"puffets",  "tasks",     "towers",       "rounds",
                                                  "aircraft", "abilities", "dead targets", "harness tally"};

// The thread's own CPU time: the figures hold on a loaded machine, where wall time counts the
// time other programs ran.
struct SThreadClock
{
    static double NowNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    }
};

// Nanoseconds and allocations of each part of one step.
class CStepPartTimer : public IGameStepWatcher
{
public:
    void Start()
    {
        m_LastAllocations = AllocationCount();
        m_Last = SThreadClock::NowNs();
    }
    void PartDone(eGameStepPart part) override { Lap(static_cast<size_t>(part)); }
    // The harness's tallies, after the last part.
    void Finish() { Lap(StepParts - 1); }
    const std::array<double, StepParts>& Parts() const { return m_Parts; }
    const std::array<long, StepParts>& PartAllocations() const { return m_PartAllocations; }

private:
    void Lap(size_t part)
    {
        const double now = SThreadClock::NowNs();
        const long allocations = AllocationCount();
        m_Parts[part] = now - m_Last;
        m_PartAllocations[part] = allocations - m_LastAllocations;
        m_LastAllocations = allocations;
        m_Last = now;
    }

    double m_Last = 0.0;
    long m_LastAllocations = 0;
    std::array<double, StepParts> m_Parts{};
    std::array<long, StepParts> m_PartAllocations{};
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// Counts the pops and the regrowths (a puffet replaced by its next layer up) the game announces.
class CPopCounter : public CObserver<CPuffetPoppedEvent>, public CObserver<CPuffetUpgradedEvent>
{
public:
    explicit CPopCounter(CEventManager& events) : m_Events(events)
    {
        CObserver<CPuffetPoppedEvent>::Subscribe(&m_Events);
        CObserver<CPuffetUpgradedEvent>::Subscribe(&m_Events);
    }
    ~CPopCounter() override
    {
        CObserver<CPuffetPoppedEvent>::Unsubscribe(&m_Events);
        CObserver<CPuffetUpgradedEvent>::Unsubscribe(&m_Events);
    }
    CPopCounter(const CPopCounter&) = delete;
    CPopCounter& operator=(const CPopCounter&) = delete;
    void HandleEvent(CPuffetPoppedEvent*) override { ++Pops; }
    void HandleEvent(CPuffetUpgradedEvent*) override { ++Regrowths; }

    uint64_t Pops = 0;
    uint64_t Regrowths = 0;

private:
    CEventManager& m_Events;
};

// What one step did besides its time.
struct SStepRecord
{
    std::array<double, StepParts> Parts{};
    std::array<long, StepParts> PartAllocations{};
    long Allocations = 0;
    uint64_t Shots = 0;
    uint64_t Pops = 0;
    uint64_t Regrowths = 0;
    uint64_t Deliveries = 0;
    size_t LiveTasks = 0;
};

// A tower the run keeps on the map: when it leaves by design it is bought again on its spot. A
// copy stands on the spot of a tower of the layout, placed past the placement rules.
struct SKeptTower
{
    std::string Type;
    CVec2 Position;
    std::array<uint32_t, 2> Upgrades{};
    int32_t Id = -1;
    bool Copy = false;
};

// zedezo_lane under Medium's rules with the towers and the crowd, in a round that never ends.
class CSimField
{
public:
    explicit CSimField(int crowd, int towers = SimTowers)
        : m_Crowd(crowd), m_Towers(towers), m_Game(&m_Files), m_Scan(ScanSeed)
    {
        m_Files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        SSimulationSetup setup;
        setup.Waves = {{1, 1u, false, false, 0.0f, 1.0f}}; // one Red: the round runs
        if (!m_Game.Setup(setup))
            return;
        m_pRegistry = &m_Game.Registry();
        m_Pops = std::make_unique<CPopCounter>(*m_pRegistry->m_pEventManager);
        m_Game.StartRound(m_Game.GetStartRound());
        PlaceTowers();
        TopUpCrowd();
    }
    ~CSimField() { m_Pops.reset(); }
    CSimField(const CSimField&) = delete;
    CSimField& operator=(const CSimField&) = delete;

    bool IsReady() const { return m_pRegistry && m_Kept.size() == static_cast<size_t>(m_Towers); }
    CGameSimulation& Game() { return m_Game; }
    CGameSystemPointers& Registry() { return *m_pRegistry; }

    // One step, timed by part, with what it made; the field is restored after it (the crowd's
    // size, the towers that left) outside the record.
    SStepRecord Step()
    {
        SStepRecord record;
        RememberShots();
        const uint64_t popsBefore = m_Pops->Pops;
        const uint64_t regrowthsBefore = m_Pops->Regrowths;
        const uint64_t deliveriesBefore = m_pRegistry->m_pEventManager->GetDeliveryCount();
        const long allocationsBefore = AllocationCount();
        m_Timer.Start();
        m_Game.Step(&m_Timer);
        m_Timer.Finish();
        record.Allocations = AllocationCount() - allocationsBefore;
        record.Parts = m_Timer.Parts();
        record.PartAllocations = m_Timer.PartAllocations();
        record.Deliveries = m_pRegistry->m_pEventManager->GetDeliveryCount() - deliveriesBefore;
        record.Pops = m_Pops->Pops - popsBefore;
        record.Regrowths = m_Pops->Regrowths - regrowthsBefore;
        record.Shots = NewShots();
        record.LiveTasks = m_pRegistry->m_pWeaponTaskManager->GetObjects().size();
        if (m_FireHeld)
            HoldEveryWeapon();
        else
            ReplaceLeftTowers();
        TopUpCrowd();
        return record;
    }

    // From now on no weapon fires (each is held in a cooldown that does not end, a weapon made
    // later too) and the towers that leave are not bought again.
    void HoldFire()
    {
        m_FireHeld = true;
        HoldEveryWeapon();
    }

private:
    template <typename Visit> void ForEachWeapon(Visit&& visit) const
    {
        const auto visitTower = [&](const CBaseTower& tower)
        {
            for (size_t i = 0; i < tower.GetWeaponSlotCount(); ++i)
                if (CWeapon* weapon = tower.GetWeaponSlot(i)->GetWeapon())
                    visit(*weapon);
        };
        for (const CBaseTower* tower : m_pRegistry->m_pTowerManager->GetLiveTowers())
            visitTower(*tower);
        if (const CAircraftManager* aircraft = m_pRegistry->m_pAircraftManager)
            for (const CBaseTower* flying : aircraft->GetLiveTowers())
                visitTower(*flying);
    }

    // Shots are counted per weapon, so that a tower leaving takes none of them away.
    void RememberShots()
    {
        m_ShotsBefore.clear();
        ForEachWeapon([&](const CWeapon& weapon) { m_ShotsBefore[&weapon] = weapon.ShotsFired; });
    }
    uint64_t NewShots() const
    {
        uint64_t shots = 0;
        ForEachWeapon(
            [&](const CWeapon& weapon)
            {
                const auto before = m_ShotsBefore.find(&weapon);
                shots += weapon.ShotsFired - (before == m_ShotsBefore.end() ? 0 : before->second);
            });
        return shots;
    }

    void HoldEveryWeapon()
    {
        ForEachWeapon(
            [](CWeapon& weapon)
            {
                if (weapon.GetState() != CWeapon::STATE_COOLDOWN || weapon.GetTimer() > -1e8f)
                {
                    weapon.StartCooldown();
                    weapon.SetTimer(-1e9f);
                }
            });
    }

    CVec2 NextScanSpot()
    {
        const float x = 8.0f + LehmerStateToUnit(m_Scan()) * (CGameSimulation::ScreenWidth - 16.0f);
        const float y = 8.0f + LehmerStateToUnit(m_Scan()) * (CGameSimulation::ScreenHeight - 16.0f);
        return {x, y};
    }

    // Buys the tower, paid by a grant of its price, and its upgrades; its id, or -1.
    int32_t Buy(const SKeptTower& kept)
    {
        std::string refusal;
        m_pRegistry->m_pEventManager->SendEvent(new CGiveMoneyEvent(100000, 0, false));
        CBaseTower* tower =
            kept.Copy ? PlaceCopy(kept) : m_Game.PlaceTower(kept.Type, kept.Position, refusal);
        if (!tower)
            return -1;
        for (uint32_t path = 0; path < 2; ++path)
            for (uint32_t level = 0; level < kept.Upgrades[path]; ++level)
                m_Game.UpgradeTower(*tower, path, refusal);
        return tower->GetTowerId();
    }

    // A tower on a spot of the layout whatever stands there, unpaid, as a saved game's towers are
    // restored.
    CBaseTower* PlaceCopy(const SKeptTower& kept)
    {
        std::unique_ptr<CBaseTower> tower =
            m_pRegistry->m_pTowerFactory->InstantiateByName(kept.Type + ".tower", 0);
        if (!tower)
            return nullptr;
        tower->SetXY(kept.Position);
        tower->SeedRandom(static_cast<uint32_t>(m_Kept.size()) + 1u);
        CBaseTower* placed = tower.release();
        m_pRegistry->m_pTowerManager->Add(placed);
        m_pRegistry->m_pTowerManager->SortTowers();
        if (CAircraftManager* aircraft = m_pRegistry->m_pAircraftManager)
            aircraft->AddPlacedTowerAircraft(*placed);
        return placed;
    }

    // The layout: the types in turn, each on the first legal spot of the scan (a type whose spots
    // are all taken, as the water towers soon are, gives its turn to the next), up to 100 towers.
    // A larger field holds the 100-tower layout over again in copies on the same spots: the map
    // has no room for more of the regular types, whose turns would all go to the towers that
    // stand on the path (and the single-use ones among them would then fire every step), so
    // only this way does each count hold the same mix.
    void PlaceTowers()
    {
        PlaceLayout(std::min(m_Towers, SimTowers));
        const size_t layout = m_Kept.size();
        for (size_t copy = layout;
             layout == static_cast<size_t>(SimTowers) && copy < static_cast<size_t>(m_Towers); ++copy)
        {
            SKeptTower kept = m_Kept[copy % layout];
            kept.Copy = true;
            kept.Id = Buy(kept);
            if (kept.Id >= 0)
                m_Kept.push_back(kept);
        }
        // The spots are taken by the copies: a tower of the layout that leaves comes back past
        // the rules too.
        if (m_Kept.size() > layout)
            for (size_t i = 0; i < layout; ++i)
                m_Kept[i].Copy = true;
    }

    void PlaceLayout(int count)
    {
        constexpr int TriesPerTower = 4000;
        const auto towers = static_cast<size_t>(count);
        for (size_t turn = 0; m_Kept.size() < towers && turn < 20 * towers; ++turn)
        {
            SKeptTower kept;
            kept.Type = RegularTowers[turn % std::size(RegularTowers)];
            kept.Upgrades = UpgradePairs[m_Kept.size() % UpgradePairs.size()];
            for (int attempt = 0; attempt < TriesPerTower && kept.Id < 0; ++attempt)
            {
                kept.Position = NextScanSpot();
                kept.Id = Buy(kept);
            }
            if (kept.Id >= 0)
                m_Kept.push_back(kept);
        }
    }

    void ReplaceLeftTowers()
    {
        for (SKeptTower& kept : m_Kept)
            if (!m_pRegistry->m_pTowerManager->FindTowerById(kept.Id))
                kept.Id = Buy(kept);
    }

    // New puffets of the kinds in turn, at seeded distances along the path, up to the crowd's size.
    void TopUpCrowd()
    {
        CPuffetManager& puffets = *m_pRegistry->m_pPuffetManager;
        CPuffetFactory& factory = *m_pRegistry->m_pPuffetFactory;
        CPath* path = m_pRegistry->m_pPathManager->GetCurrentSpawnPath();
        for (size_t live = puffets.GetObjects().size(); path && live < static_cast<size_t>(m_Crowd); ++live)
        {
            const SCrowdKind& kind = CrowdKinds[m_NextKind++ % std::size(CrowdKinds)];
            std::unique_ptr<CPuffet> puffet =
                factory.InstantiateByName(std::string(kind.Name) + CPuffetFactory::Extension, 0);
            if (!puffet)
                return;
            if (kind.Camo)
                puffet->AddStatusEffect(new CCamoStatusEffect(), false);
            if (kind.Regrow)
                puffet->AddStatusEffect(new CRegenStatusEffect(), false);
            CPuffet* added = puffet.release();
            puffets.Add(added);
            added->PlaceOnPath(path, path->GetLength() * 0.9f * LehmerStateToUnit(m_Scan()));
        }
    }

    int m_Crowd;
    int m_Towers;
    CLinuxFileIO m_Files;
    CGameSimulation m_Game;
    CGameSystemPointers* m_pRegistry = nullptr;
    MinStd m_Scan;
    std::vector<SKeptTower> m_Kept;
    std::unique_ptr<CPopCounter> m_Pops;
    std::unordered_map<const CWeapon*, uint32_t> m_ShotsBefore;
    bool m_FireHeld = false;
    CStepPartTimer m_Timer;
    size_t m_NextKind = 0;
};

// Median and p99 of each part, and of the whole step, in ns.
struct SPartFigures
{
    std::array<double, StepParts> Median{};
    std::array<double, StepParts> P99{};
    double StepMedian = 0.0;
    double StepP99 = 0.0;
};

SPartFigures FiguresOf(const std::vector<SStepRecord>& records)
{
    SPartFigures figures;
    std::vector<double> samples(records.size()), totals(records.size());
    for (size_t part = 0; part < StepParts; ++part)
    {
        for (size_t i = 0; i < records.size(); ++i)
            samples[i] = records[i].Parts[part];
        figures.Median[part] = Percentile(samples, 0.5);
        figures.P99[part] = Percentile(samples, 0.99);
    }
    for (size_t i = 0; i < records.size(); ++i)
        for (double ns : records[i].Parts)
            totals[i] += ns;
    figures.StepMedian = Percentile(totals, 0.5);
    figures.StepP99 = Percentile(totals, 0.99);
    return figures;
}

constexpr std::array<eGameStepPart, 3> ReferenceParts = {eGameStepPart::Puffets, eGameStepPart::Tasks,
                                                         eGameStepPart::Towers};

// The movement, grid, targeting and collision work is done by these parts.
double ReferenceShare(const std::array<double, StepParts>& parts)
{
    double share = 0.0;
    for (const eGameStepPart part : ReferenceParts)
        share += parts[static_cast<size_t>(part)];
    return share;
}

// The other parts: tasks' own work beyond the projectiles is inside Tasks, so this is the rounds,
// aircraft, abilities, target release and the harness's tallies.
double RestOfStep(const std::array<double, StepParts>& parts)
{
    double rest = 0.0;
    for (double part : parts)
        rest += part;
    return rest - ReferenceShare(parts);
}

// Allocations per shot, per pop and per regrowth: the least-squares fit of allocations =
// a shots + b pops + c regrowths over the steps, and the worst step's distance from it.
struct SAllocationFit
{
    bool Fitted = false;               // every source occurred
    std::array<double, 3> PerSource{}; // shot, pop, regrowth
    double WorstResidual = 0.0;
    size_t QuietSteps = 0; // none of the three
    long QuietAllocations = 0;
};

double Determinant3(const std::array<std::array<double, 3>, 3>& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

SAllocationFit FitAllocations(const std::vector<SStepRecord>& records)
{
    // The normal equations, solved by Cramer's rule.
    std::array<std::array<double, 3>, 3> normal{};
    std::array<double, 3> right{};
    SAllocationFit fit;
    const auto sourcesOf = [](const SStepRecord& r) {
        return std::array<double, 3>{double(r.Shots), double(r.Pops), double(r.Regrowths)};
    };
    for (const SStepRecord& r : records)
    {
        const std::array<double, 3> x = sourcesOf(r);
        for (size_t i = 0; i < 3; ++i)
        {
            right[i] += x[i] * double(r.Allocations);
            for (size_t j = 0; j < 3; ++j)
                normal[i][j] += x[i] * x[j];
        }
        if (r.Shots == 0 && r.Pops == 0 && r.Regrowths == 0)
        {
            ++fit.QuietSteps;
            fit.QuietAllocations += r.Allocations;
        }
    }
    const double determinant = Determinant3(normal);
    fit.Fitted = determinant != 0.0;
    for (size_t column = 0; determinant != 0.0 && column < 3; ++column)
    {
        std::array<std::array<double, 3>, 3> replaced = normal;
        for (size_t row = 0; row < 3; ++row)
            replaced[row][column] = right[row];
        fit.PerSource[column] = Determinant3(replaced) / determinant;
    }
    for (const SStepRecord& r : records)
    {
        const std::array<double, 3> x = sourcesOf(r);
        double predicted = 0.0;
        for (size_t i = 0; i < 3; ++i)
            predicted += fit.PerSource[i] * x[i];
        fit.WorstResidual = std::max(fit.WorstResidual, std::fabs(double(r.Allocations) - predicted));
    }
    return fit;
}

void PrintAllocationFit(const SAllocationFit& fit)
{
    if (!fit.Fitted)
        std::printf("  allocations: %zu steps without shots, pops or regrowths made %ld\n", fit.QuietSteps,
                    fit.QuietAllocations);
    else
        std::printf(
            "  allocations: %.2f per shot, %.2f per pop, %.2f per regrowth (worst step off the fit by %.0f); "
            "%zu steps without any of them made %ld\n",
            fit.PerSource[0], fit.PerSource[1], fit.PerSource[2], fit.WorstResidual, fit.QuietSteps,
            fit.QuietAllocations);
}

void PrintParts(const char* title, const SPartFigures& figures, const std::vector<SStepRecord>& records)
{
    std::printf("%s: step median %.1f us, p99 %.1f us\n", title, figures.StepMedian / 1e3,
                figures.StepP99 / 1e3);
    for (size_t part = 0; part < StepParts; ++part)
    {
        double allocations = 0.0;
        for (const SStepRecord& record : records)
            allocations += double(record.PartAllocations[part]);
        std::printf("  %-14s median %9.1f us  p99 %9.1f us  %8.1f allocations per step\n",
                    StepPartNames[part], figures.Median[part] / 1e3, figures.P99[part] / 1e3,
                    allocations / double(records.size()));
    }
}

// ---------------------------------------------------------------------------------------------
// The flat-array reference: the same movement on the same path with the hinted segment search,
// the same grid, each tower weapon's range query by its mode, and each live projectile moved
// and swept against the grid, over plain arrays copied from a game's state.

struct SFlatPuffet
{
    float distance;
    float speed;
    float radius;
    uint32_t strength;
    bool camo;
    SPathLocation location;
};
struct SFlatQuery
{
    CVec2 at;
    float range;
    uint32_t mode;
    bool camo;
};
struct SFlatShot
{
    CVec2 start, position, velocity;
    float radius;
};

class CFlatReference
{
public:
    explicit CFlatReference(CGameSystemPointers& registry)
    {
        const CPuffetManager& puffets = *registry.m_pPuffetManager;
        m_CellWidth = puffets.GetCellWidth();
        m_CellHeight = puffets.GetCellHeight();
        m_Path = registry.m_pPathManager->GetCurrentSpawnPath();
        for (const CPuffet* puffet : puffets.GetObjects())
            m_Puffets.push_back({puffet->GetDistance(), puffet->GetSpeed(), puffet->GetRadius(), puffet->GetRPE(),
                                 puffet->HasStatusEffect(StatusEffect::Camo),
                                 m_Path->GetPositionAtDistance(puffet->GetDistance())});
        for (const CBaseTower* tower : registry.m_pTowerManager->GetLiveTowers())
            for (size_t i = 0; i < tower->GetWeaponSlotCount(); ++i)
                if (const CWeapon* weapon = tower->GetWeaponSlot(i)->GetWeapon(); weapon && weapon->Enabled)
                    m_Queries.push_back(
                        {tower->GetXY(),
                         tower->GetModifierStack().ModifyTargetRange(weapon->Settings.TargetRange),
                         tower->GetTargetMode(), tower->m_Properties.CanTargetCamo});
        for (const CWeaponTask* task : registry.m_pWeaponTaskManager->GetObjects())
            if (task->m_TaskType == TaskType::Projectile)
            {
                const auto& projectile = static_cast<const CProjectile&>(*task);
                const CVec2 step = projectile.GetXY() - projectile.GetLastPosition();
                m_Shots.push_back({projectile.GetXY(), projectile.GetXY(), step * (1.0f / SimStepSeconds),
                                   projectile.m_Settings.Radius});
            }
        m_Cells.resize(Columns * Rows);
        m_StrengthCells.resize(Columns * Rows);
        for (size_t cell = 0; cell < m_Cells.size(); ++cell)
        {
            m_Cells[cell].reserve(m_Puffets.size());
            m_StrengthCells[cell].reserve(m_Puffets.size());
        }
    }

    size_t Puffets() const { return m_Puffets.size(); }
    size_t Queries() const { return m_Queries.size(); }
    size_t Shots() const { return m_Shots.size(); }

    // One step; what it found, so that nothing is left out.
    uint64_t Step()
    {
        Move();
        Bucket();
        uint64_t found = 0;
        for (const SFlatQuery& query : m_Queries)
            found += static_cast<uint64_t>(Query(query) + 1);
        for (SFlatShot& shot : m_Shots)
            found += Sweep(shot);
        return found;
    }

private:
    static constexpr int Columns = CPuffetManager::GridColumns;
    static constexpr int Rows = CPuffetManager::GridRows;

    static int CellOf(float value, float size, int offset, int last)
    {
        const float cell = std::floor(value / size) + float(offset);
        return !(cell >= 0.0f) ? 0 : cell >= float(last) ? last : int(cell);
    }

    void Move()
    {
        const float end = m_Path->GetLength() * 0.95f;
        for (SFlatPuffet& puffet : m_Puffets)
        {
            puffet.distance = std::max(0.0f, puffet.distance + SimStepSeconds * puffet.speed);
            puffet.location = m_Path->GetPositionAtDistanceFrom(puffet.distance, puffet.location);
            puffet.distance = puffet.location.distance;
            if (puffet.distance > end)
                puffet.distance -= m_Path->GetLength() * 0.9f;
        }
    }

    void Bucket()
    {
        for (size_t cell = 0; cell < m_Cells.size(); ++cell)
        {
            m_Cells[cell].clear();
            m_StrengthCells[cell].clear();
        }
        for (int i = 0; i < int(m_Puffets.size()); ++i)
        {
            const CVec2& at = m_Puffets[i].location.position;
            const int cell =
                CellOf(at.x, m_CellWidth, 0, Columns - 1) * Rows + CellOf(at.y, m_CellHeight, 0, Rows - 1);
            m_Cells[cell].push_back(i);
            m_StrengthCells[cell].push_back(i);
        }
        const auto further = [&](int a, int b) { return m_Puffets[a].distance > m_Puffets[b].distance; };
        const auto stronger = [&](int a, int b)
        {
            return m_Puffets[a].strength != m_Puffets[b].strength
                       ? m_Puffets[a].strength > m_Puffets[b].strength
                       : m_Puffets[a].distance > m_Puffets[b].distance;
        };
        for (std::vector<int>& cell : m_Cells)
            if (!std::is_sorted(cell.begin(), cell.end(), further))
                std::stable_sort(cell.begin(), cell.end(), further);
        for (std::vector<int>& cell : m_StrengthCells)
            if (!std::is_sorted(cell.begin(), cell.end(), stronger))
                std::stable_sort(cell.begin(), cell.end(), stronger);
    }

    // The best puffet in range by the mode (First for the modes that pick none here); -1 when none.
    int Query(const SFlatQuery& query) const
    {
        const bool strongest = query.mode == TargetMode::Strong;
        const bool close = query.mode == TargetMode::Close;
        const bool last = query.mode == TargetMode::Last;
        const std::vector<std::vector<int>>& cells = strongest ? m_StrengthCells : m_Cells;
        int best = -1;
        float bestKey = 0.0f;
        const float r = query.range;
        for (int column = CellOf(query.at.x - r, m_CellWidth, -1, Columns - 1);
             column <= CellOf(query.at.x + r, m_CellWidth, 1, Columns - 1); ++column)
            for (int row = CellOf(query.at.y - r, m_CellHeight, -1, Rows - 1);
                 row <= CellOf(query.at.y + r, m_CellHeight, 1, Rows - 1); ++row)
                for (const int i : cells[column * Rows + row])
                {
                    const SFlatPuffet& puffet = m_Puffets[i];
                    const CVec2 d = puffet.location.position - query.at;
                    const float distanceSquared = d.Dot(d);
                    if ((puffet.camo && !query.camo) ||
                        distanceSquared > (r + puffet.radius) * (r + puffet.radius))
                        continue;
                    const float key = close ? -distanceSquared : last ? -puffet.distance : puffet.distance;
                    if (best < 0 || key > bestKey)
                    {
                        best = i;
                        bestKey = key;
                    }
                    if (!close && !last)
                        break; // the cell's order puts its best first
                }
        return best;
    }

    // Moves the shot (back to its start once off the screen) and counts the puffets its swept
    // circle touches.
    uint64_t Sweep(SFlatShot& shot) const
    {
        const CVec2 from = shot.position;
        shot.position = shot.position + shot.velocity * SimStepSeconds;
        if (shot.position.x < 0.0f || shot.position.y < 0.0f || shot.position.x > 480.0f ||
            shot.position.y > 320.0f)
            shot.position = shot.start;
        const float r = shot.radius;
        const CVec2 low(std::min(from.x, shot.position.x) - r, std::min(from.y, shot.position.y) - r);
        const CVec2 high(std::max(from.x, shot.position.x) + r, std::max(from.y, shot.position.y) + r);
        const CVec2 sweep = from - shot.position;
        uint64_t touched = 0;
        for (int column = CellOf(low.x, m_CellWidth, -1, Columns - 1);
             column <= CellOf(high.x, m_CellWidth, 1, Columns - 1); ++column)
            for (int row = CellOf(low.y, m_CellHeight, -1, Rows - 1);
                 row <= CellOf(high.y, m_CellHeight, 1, Rows - 1); ++row)
                for (const int i : m_Cells[column * Rows + row])
                {
                    const SFlatPuffet& puffet = m_Puffets[i];
                    const CVec2 c = puffet.location.position;
                    if (c.x + puffet.radius < low.x || c.x - puffet.radius > high.x ||
                        c.y + puffet.radius < low.y || c.y - puffet.radius > high.y)
                        continue;
                    touched += CirclesMeet(shot.position, r, c, puffet.radius) ||
                                       SegmentMeets(shot.position, sweep, c, puffet.radius)
                                   ? 1
                                   : 0;
                }
        return touched;
    }

    float m_CellWidth = 1.0f;
    float m_CellHeight = 1.0f;
    const CPath* m_Path = nullptr;
    std::vector<SFlatPuffet> m_Puffets;
    std::vector<SFlatQuery> m_Queries;
    std::vector<SFlatShot> m_Shots;
    std::vector<std::vector<int>> m_Cells;
    std::vector<std::vector<int>> m_StrengthCells;
};

// Median ns of the reference's step.
double ReferenceStepNs(CFlatReference& reference, int steps)
{
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i)
    {
        const double start = SThreadClock::NowNs();
        benchmark::DoNotOptimize(reference.Step());
        samples.push_back(SThreadClock::NowNs() - start);
    }
    return Percentile(samples, 0.5);
}

std::vector<SStepRecord> RunSteps(CSimField& field, int steps)
{
    std::vector<SStepRecord> records;
    records.reserve(static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i)
        records.push_back(field.Step());
    return records;
}

// One step per iteration, each timed by its parts' CPU time.
std::vector<SStepRecord> MeasureSteps(benchmark::State& state, CSimField& field)
{
    std::vector<SStepRecord> records;
    for (auto _ : state)
    {
        records.push_back(field.Step());
        double ns = 0.0;
        for (double part : records.back().Parts)
            ns += part;
        state.SetIterationTime(ns * 1e-9);
    }
    return records;
}

struct SMeasuredSteps
{
    std::vector<SStepRecord> Records;
    SPartFigures Figures;
    SAllocationFit Fit;
    double ReferenceNs = 0.0; // median step of the flat reference on the state the steps began from
    size_t ReferencePuffets = 0, ReferenceQueries = 0, ReferenceShots = 0;
};

SMeasuredSteps MeasureAgainstReference(benchmark::State& state, CSimField& field)
{
    CFlatReference reference(field.Registry());
    SMeasuredSteps measured;
    measured.Records = MeasureSteps(state, field);
    measured.Figures = FiguresOf(measured.Records);
    measured.Fit = FitAllocations(measured.Records);
    measured.ReferenceNs = ReferenceStepNs(reference, static_cast<int>(measured.Records.size()));
    measured.ReferencePuffets = reference.Puffets();
    measured.ReferenceQueries = reference.Queries();
    measured.ReferenceShots = reference.Shots();
    return measured;
}

// Each part, the reference and its share, the rest and the allocations.
void ReportMeasured(benchmark::State& state, const char* title, const SMeasuredSteps& measured)
{
    const double share = ReferenceShare(measured.Figures.Median);
    PrintParts(title, measured.Figures, measured.Records);
    std::printf("  reference (%zu puffets, %zu queries, %zu shots): %.1f us; puffets+tasks+towers %.1f us = "
                "%.2fx; rest %.1f us\n",
                measured.ReferencePuffets, measured.ReferenceQueries, measured.ReferenceShots,
                measured.ReferenceNs / 1e3, share / 1e3, share / measured.ReferenceNs,
                RestOfStep(measured.Figures.Median) / 1e3);
    PrintAllocationFit(measured.Fit);
    state.counters["share_vs_reference"] = share / measured.ReferenceNs;
}

// The field's state after its steps: an optimisation of the step must leave it as it was.
void ReportStateHash(CSimField& field)
{
    std::printf("  state hash after the steps: %016" PRIx64 "\n", field.Game().StateHash());
}

bool SkipWithoutField(benchmark::State& state, const CSimField& field)
{
    if (field.IsReady())
        return false;
    state.SkipWithError("the game or its towers could not be set up (see the log)");
    return true;
}

// 1,000 puffets and 100 towers: each part's figures, allocations per shot and per pop, and the
// reference's share. Each iteration is one step; the figures are over the measured steps.
void BM_WholeGameStep(benchmark::State& state)
{
    CSimField field(SimPuffets);
    if (SkipWithoutField(state, field))
        return;
    RunSteps(field, WarmUpSteps);
    const SMeasuredSteps measured = MeasureAgainstReference(state, field);
    ReportMeasured(state, "whole game, 1,000 puffets, 100 towers", measured);
    const std::vector<SStepRecord>& records = measured.Records;
    double liveTasks = 0, deliveries = 0, shots = 0, pops = 0, regrowths = 0, allocations = 0;
    for (const SStepRecord& r : records)
        liveTasks += double(r.LiveTasks), deliveries += double(r.Deliveries), shots += double(r.Shots),
            pops += double(r.Pops), regrowths += double(r.Regrowths), allocations += double(r.Allocations);
    const double steps = double(records.size());
    std::printf(
        "  per step: %.1f shots, %.1f pops, %.1f regrowths, %.1f allocations, %.0f live tasks, %.0f events "
        "delivered\n",
        shots / steps, pops / steps, regrowths / steps, allocations / steps, liveTasks / steps,
        deliveries / steps);
    ReportStateHash(field);
    state.counters["allocs_per_shot"] = measured.Fit.PerSource[0];
    state.counters["allocs_per_pop"] = measured.Fit.PerSource[1];
    state.counters["live_tasks"] = liveTasks / steps;
    state.counters["events_per_step"] = deliveries / steps;
}
BENCHMARK(BM_WholeGameStep)->UseManualTime()->Iterations(MeasuredSteps)->Unit(benchmark::kMicrosecond);

// The same field once no weapon fires again and the shots in flight have landed: movement,
// targeting, cooldowns and what is left flying, with no new shot and no pop (0 allocations
// expected), against the reference on the same state.
void BM_StepWithoutShotsOrPops(benchmark::State& state)
{
    CSimField field(SimPuffets);
    if (SkipWithoutField(state, field))
        return;
    RunSteps(field, WarmUpSteps);
    field.HoldFire();
    RunSteps(field, 300);
    const SMeasuredSteps measured = MeasureAgainstReference(state, field);
    ReportMeasured(state, "held fire (no new shots)", measured);
    ReportStateHash(field);
    const SAllocationFit& fit = measured.Fit;
    state.counters["quiet_steps"] = double(fit.QuietSteps);
    state.counters["quiet_allocs"] = double(fit.QuietAllocations);
}
BENCHMARK(BM_StepWithoutShotsOrPops)
    ->UseManualTime()
    ->Iterations(MeasuredSteps)
    ->Unit(benchmark::kMicrosecond);

// The least-squares line through (x, y): intercept and slope.
struct SLineFit
{
    double Intercept = 0.0;
    double Slope = 0.0;
};

SLineFit FitLine(const std::vector<double>& xs, const std::vector<double>& ys)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i)
        sx += xs[i], sy += ys[i], sxx += xs[i] * xs[i], sxy += xs[i] * ys[i];
    const double n = double(xs.size());
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {(sy - slope * sx) / n, slope};
}

// A field's median step after its warm-up, and what a step did on average.
struct SFieldFigures
{
    double StepMedian = 0.0;
    double Shots = 0.0, Pops = 0.0, LiveTasks = 0.0;
};

// False when the field of the crowd and the towers could not be set up.
bool MeasureField(benchmark::State& state, int crowd, int towers, SFieldFigures& figures)
{
    CSimField field(crowd, towers);
    if (!field.IsReady())
    {
        state.SkipWithError(("the game or its " + std::to_string(towers) + " towers could not be set up").c_str());
        return false;
    }
    RunSteps(field, WarmUpSteps);
    const std::vector<SStepRecord> records = RunSteps(field, MeasuredSteps);
    figures.StepMedian = FiguresOf(records).StepMedian;
    for (const SStepRecord& record : records)
        figures.Shots += double(record.Shots), figures.Pops += double(record.Pops),
            figures.LiveTasks += double(record.LiveTasks);
    const double steps = double(records.size());
    figures.Shots /= steps, figures.Pops /= steps, figures.LiveTasks /= steps;
    return true;
}

// The step's cost against the crowd's size, with the same 100 towers: ns per puffet at each
// size, and the least-squares line through (size, ns).
void BM_CrowdScaling(benchmark::State& state)
{
    const std::vector<double> crowds = {250, 500, 1000, 2000};
    std::vector<double> steps(crowds.size());
    for (auto _ : state)
        for (size_t i = 0; i < crowds.size(); ++i)
        {
            SFieldFigures figures;
            if (!MeasureField(state, int(crowds[i]), SimTowers, figures))
                return;
            steps[i] = figures.StepMedian;
        }
    for (size_t i = 0; i < crowds.size(); ++i)
        std::printf("  %4.0f puffets: step %.1f us, %.1f ns per puffet\n", crowds[i], steps[i] / 1e3,
                    steps[i] / crowds[i]);
    const SLineFit fit = FitLine(crowds, steps);
    const double ratio = (steps.back() / crowds.back()) / (steps.front() / crowds.front());
    std::printf("  fit: %.1f us + %.1f ns per puffet; per-puffet cost at 2,000 / at 250 = %.2f\n",
                fit.Intercept / 1e3, fit.Slope, ratio);
    state.counters["ns_per_puffet_slope"] = fit.Slope;
    state.counters["per_puffet_2000_over_250"] = ratio;
}
BENCHMARK(BM_CrowdScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

// The step's cost against the towers' count, with the same 1,000 puffets: us per tower at each
// count with what a step did (more towers pop more and keep more tasks alive), the least-squares
// line through (count, ns) and the step at 400 towers against the step at 100. The 400 towers
// are the 100-tower layout four times over, so that each count holds the same mix.
void BM_TowerScaling(benchmark::State& state)
{
    const std::vector<double> towers = {25, 100, 400};
    std::vector<double> steps(towers.size());
    for (auto _ : state)
        for (size_t i = 0; i < towers.size(); ++i)
        {
            SFieldFigures figures;
            if (!MeasureField(state, SimPuffets, int(towers[i]), figures))
                return;
            steps[i] = figures.StepMedian;
            std::printf("  %3.0f towers: step %.1f us, %.2f us per tower; per step %.1f shots, %.1f pops, %.0f "
                        "live tasks\n",
                        towers[i], steps[i] / 1e3, steps[i] / towers[i] / 1e3, figures.Shots, figures.Pops,
                        figures.LiveTasks);
        }
    const SLineFit fit = FitLine(towers, steps);
    const double ratio = steps[2] / steps[1];
    std::printf("  fit: %.1f us + %.2f us per tower; step at 400 towers / at 100 = %.2f\n", fit.Intercept / 1e3,
                fit.Slope / 1e3, ratio);
    state.counters["us_per_tower_slope"] = fit.Slope / 1e3;
    state.counters["step_400_over_100"] = ratio;
}
BENCHMARK(BM_TowerScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

// A pop announced to N homing shots in flight (each shot's movement observes pops): ns per pop
// against N. The shots are one of the field's Zodiz Zedezos' own, fired at one Ceramic; the pops
// are of other puffets.
void BM_HomingPopFanOut(benchmark::State& state)
{
    const auto homing = static_cast<size_t>(state.range(0));
    CSimField field(SimPuffets);
    if (SkipWithoutField(state, field))
        return;
    field.HoldFire();
    CGameSystemPointers& registry = field.Registry();
    CWeapon* weapon = nullptr;
    for (const CBaseTower* tower : registry.m_pTowerManager->GetLiveTowers())
        if (tower->m_TowerType == TowerType::ZodizZedezo && !weapon)
            weapon = tower->GetWeaponSlot(0)->GetWeapon();
    CPuffet* target = nullptr;
    for (CPuffet* puffet : registry.m_pPuffetManager->GetObjects())
        target = puffet->GetType() == PuffetType::Ceramic ? puffet : target;
    if (!weapon || !target)
    {
        state.SkipWithError("no Zodiz Zedezo or no Ceramic to aim at");
        return;
    }
    weapon->CurrentTarget = target;
    // Bounded: a weapon held by its task limit stops adding shots.
    const uint32_t firstShot = weapon->ShotsFired;
    for (size_t attempt = 0; weapon->ShotsFired - firstShot < homing && attempt < 2 * homing; ++attempt)
        weapon->Fire();
    const std::vector<CPuffet*>& crowd = registry.m_pPuffetManager->GetObjects();
    CEventManager& events = *registry.m_pEventManager;
    const uint64_t deliveriesBefore = events.GetDeliveryCount();
    size_t next = 0;
    for (auto _ : state)
    {
        CPuffet* popped = crowd[next++ % crowd.size()];
        if (popped == target)
            popped = crowd[next++ % crowd.size()];
        events.SendEvent(new CPuffetPoppedEvent(popped, nullptr, true));
    }
    state.counters["homing_shots"] = double(weapon->ShotsFired - firstShot);
    state.counters["deliveries_per_pop"] =
        double(events.GetDeliveryCount() - deliveriesBefore) / double(state.iterations());
}
BENCHMARK(BM_HomingPopFanOut)->Arg(0)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kNanosecond);

// The determinism run (Hard, seed 42) in this build, against the committed hash.
void BM_DeterminismHash(benchmark::State& state)
{
    std::string golden;
    std::ifstream(SKYRALLY_DETERMINISM_DIR "/determinism.hash") >> golden;
    std::string hash;
    for (auto _ : state)
    {
        SSkySimOptions options;
        options.AssetRoot = SKYRALLY_ASSET_ROOT;
        options.Difficulty = "Hard";
        options.Seed = 42;
        options.Script = SKYRALLY_DETERMINISM_DIR "/determinism.sim";
        char* text = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        const int status = RunSkySim(options, out);
        std::fclose(out);
        const std::string output(text, size);
        std::free(text);
        const size_t at = output.rfind(" hash=");
        hash = status == 0 && at != std::string::npos ? output.substr(at + 6, 16) : std::string();
    }
    std::printf("determinism hash %s, committed %s: %s\n", hash.c_str(), golden.c_str(),
                hash == golden ? "equal" : "DIFFERENT");
    if (hash != golden)
        state.SkipWithError("the determinism hash differs from the committed one");
}
BENCHMARK(BM_DeterminismHash)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
