// 100 towers in the tower manager, in the four range modes (First, Last, Close, Strong) and
// blind to camo, each finding its weapon's target among 1,000 puffets on zedezo_lane through the
// puffet manager's grid, against a flat-array loop making the same searches over the same grid
// cells in the same file, and the heap allocations a step makes (none expected).
#include "BaseApplication/BasePointers.h"
#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/AllocationCounter.h"
#include "Support/ZedezoLane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Builds one field of puffets and towers and times the same target search in two ways. The first
// benchmark steps the tower manager itself. The second lets the manager take one step, copies
// puffets and towers into plain arrays, searches those, and compares each result with the target
// the real weapon holds before it times anything. That comparison rests on shared indices: towers
// and puffets are copied in the order their managers list them, so entry t or i means the same
// object on both sides.
constexpr int TargetingPuffets = 1000;
constexpr int TargetingTowers = 100;
// Both the real weapons and the flat search read this, so a change here keeps the two sides equal.
constexpr float WeaponRange = 60.0f;
constexpr std::array<uint32_t, 4> TowerModes = {TargetMode::First, TargetMode::Last, TargetMode::Close,
                                                TargetMode::Strong};

// The lane with its puffets (strengths 1 to 5, every seventh camo) and towers beside the track,
// in a registry that holds the puffet and tower managers.
struct TargetingField
{
    TargetingField() : path(&graph)
    {
        LoadZedezoLane(graph, path);
        // The five infos get one type bit each and rising strength: the last has Type 16 and RPE
        // 5.
        for (uint32_t i = 0; i < infos.size(); ++i)
        {
            infos[i].Type = 1u << i;
            infos[i].RPE = i + 1;
            infos[i].Radius = 7.0f;
        }
        services.m_pEventManager = &events;
        registry = std::make_unique<CGameSystemPointers>(services, SGameSystemMembers{});
        registry->m_pPuffetManager = &puffets;
        registry->m_pTowerManager = &towers;
        puffets.SetSystemPointers(registry.get());
        towers.SetSystemPointers(registry.get());
        SpreadPuffetsAlongPath(puffets, path, infos, TargetingPuffets);
        for (int t = 0; t < TargetingTowers; ++t)
            PlaceTower(t);
    }
    // The managers are declared after the registry and so die before it; their objects are cleared
    // while the registry still points at both managers, and then its pointers are dropped so that
    // none dangles.
    ~TargetingField()
    {
        towers.Clear();
        puffets.Clear();
        registry->m_pPuffetManager = nullptr;
        registry->m_pTowerManager = nullptr;
    }

    void PlaceTower(int t)
    {
        auto* tower = new CBaseTower(0);
        tower->SetSystemPointers(registry.get());
        // The half step centres each tower in its share of the track: tower 0 stands at 0.5% of
        // the length and tower 99 at 99.5%.
        const CVec2 onTrack =
            path.GetPositionAtDistance(path.GetLength() * (float(t) + 0.5f) / TargetingTowers).position;
        // Sides alternate by tower and modes repeat every four, so First and Close towers get +20
        // and Last and Strong towers get -20.
        tower->SetXY(onTrack.x, onTrack.y + (t % 2 == 0 ? 20.0f : -20.0f));
        tower->SetTargetMode(TowerModes[static_cast<size_t>(t) % TowerModes.size()]);
        // Fires once, then cools down for the rest of the run: every step is the search.
        auto weapon = std::make_unique<CWeapon>(registry.get(), nullptr);
        weapon->Settings.TargetRange = WeaponRange;
        weapon->Settings.CooldownTime = 1e9f;
        weapon->SetTower(tower, false);
        weapon->Enabled = true;
        tower->AddWeaponSlot(std::make_unique<CWeaponSlot>(std::move(weapon), 0));
        towers.Add(tower);
    }

    CPuffet* TargetOf(size_t tower) const
    {
        return towers.GetLiveTowers()[tower]->GetWeaponSlot(0)->GetWeapon()->CurrentTarget;
    }

    CSparseGraph graph;
    CPath path;
    std::array<SPuffetInfo, 5> infos;
    IBasePointers services;
    CEventManager events;
    std::unique_ptr<CGameSystemPointers> registry;
    CPuffetManager puffets;
    CTowerManager towers;
};

GameTime TargetingStep()
{
    GameTime time;
    time.deltaSeconds = 1.0f / 60.0f;
    return time;
}

void BM_TowerManagerTargeting(benchmark::State& state)
{
    TargetingField field;
    const GameTime time = TargetingStep();
    // This step takes each weapon's single shot before counting starts, leaving the cooldown
    // running for the measured steps.
    field.towers.Process(time);
    RunStepsCountingAllocations(state, [&] { field.towers.Process(time); });
}
BENCHMARK(BM_TowerManagerTargeting)->Unit(benchmark::kMicrosecond);

// The same searches on plain arrays: the manager's cells as index lists sorted by distance and by
// strength, each tower walking the cells around its range in its mode with the same early stops
// and the same camo and range tests.
struct FlatTargeting
{
    // Copies values, not pointers, so the arrays match the field only as long as its puffets and
    // towers stay as they were at this moment.
    explicit FlatTargeting(const TargetingField& field)
    {
        const CPuffetManager& puffets = field.puffets;
        cellWidth = puffets.GetCellWidth();
        cellHeight = puffets.GetCellHeight();
        for (const CPuffet* puffet : puffets.GetObjects())
            flat.push_back({puffet->Position().x, puffet->Position().y, puffet->GetDistance(), puffet->GetRPE(),
                            puffet->GetHitRadiusAddon(), puffet->ActiveEffects});
        byDistance.resize(Columns * Rows);
        byStrength.resize(Columns * Rows);
        for (int i = 0; i < int(flat.size()); ++i)
        {
            // Cells are numbered column by column: column 2, row 3 is 2 * Rows + 3. Search must
            // use the same formula.
            const int cell = CellOf(flat[i].x, cellWidth, 0, Columns - 1) * Rows +
                             CellOf(flat[i].y, cellHeight, 0, Rows - 1);
            byDistance[cell].push_back(i);
            byStrength[cell].push_back(i);
        }
        for (auto& cell : byDistance)
            std::sort(cell.begin(), cell.end(), [this](int a, int b) { return Further(a, b); });
        for (auto& cell : byStrength)
            std::sort(cell.begin(), cell.end(), [this](int a, int b) { return Stronger(a, b); });
        for (const CBaseTower* tower : field.towers.GetLiveTowers())
            towers.push_back({tower->GetX(), tower->GetY(), tower->GetTargetMode()});
        // Sized once here so that Step only overwrites entries and never allocates.
        targets.resize(towers.size());
    }

    static constexpr int Columns = CPuffetManager::GridColumns;
    static constexpr int Rows = CPuffetManager::GridRows;

    struct Puffet
    {
        float x, y, distance;
        uint32_t rpe;
        float hitAddon;
        uint32_t effects;
    };
    struct Tower
    {
        float x, y;
        uint32_t mode;
    };

    // Gives the cell of a coordinate, moved by offset and clamped to 0..last. With size 50, value
    // 130 and offset 1, floor(2.6) + 1 gives cell 3. The clamp happens in float, before the cast,
    // so a huge value can't overflow the int, and the negated test sends NaN to cell 0.
    static int CellOf(float value, float size, int offset, int last)
    {
        const float cell = std::floor(value / size) + float(offset);
        return !(cell >= 0.0f) ? 0 : cell >= float(last) ? last : int(cell);
    }
    // Orders by distance along the path, with strength breaking ties. It is strict, as std::sort
    // requires: an entry is not further than itself.
    bool Further(int a, int b) const
    {
        return flat[a].distance != flat[b].distance ? flat[a].distance > flat[b].distance
                                                    : flat[a].rpe > flat[b].rpe;
    }
    bool Stronger(int a, int b) const
    {
        return flat[a].rpe != flat[b].rpe ? flat[a].rpe > flat[b].rpe : flat[a].distance > flat[b].distance;
    }
    float SquaredDistance(int i, const Tower& tower) const
    {
        const float dx = flat[i].x - tower.x;
        const float dy = flat[i].y - tower.y;
        return dx * dx + dy * dy;
    }
    // Compares squares to avoid a root: a hit addon of 5 gives a reach of 65, so the squared
    // distance may be at most 4225. The addon widens the reach for each puffet separately.
    bool Qualifies(int i, const Tower& tower) const
    {
        const float reach = flat[i].hitAddon + WeaponRange;
        return SquaredDistance(i, tower) <= reach * reach && (flat[i].effects & StatusEffect::Camo) == 0;
    }

    // The first qualifying index of a sorted cell that beats the best so far.
    template <typename Better>
    int BestInCell(const std::vector<int>& cell, bool fromTail, int best, const Tower& tower,
                   Better better) const
    {
        // Generic because forward and reverse iterators are different types.
        const auto walk = [&](auto first, auto last)
        {
            for (; first != last; ++first)
            {
                // The cell is sorted in the order that better tests, so once one entry fails to
                // beat the best, the later ones fail too. A negative best means nothing has been
                // found yet, and then nothing stops the walk early.
                if (best >= 0 && !better(*first, best))
                    return best;
                // For the same reason the first entry to qualify is the best this cell can offer.
                if (Qualifies(*first, tower))
                    return *first;
            }
            return best;
        };
        return fromTail ? walk(cell.rbegin(), cell.rend()) : walk(cell.begin(), cell.end());
    }

    int Search(const Tower& tower) const
    {
        // The extra cell on each side takes in puffets whose centre lies outside the range but
        // whose hit addon still lets them qualify. With cells 50 wide and a tower at x = 200, the
        // columns run from floor(2.8) - 1 = 1 to floor(5.2) + 1 = 6, if the grid has that many.
        const int firstColumn = CellOf(tower.x - WeaponRange, cellWidth, -1, Columns - 1);
        const int lastColumn = CellOf(tower.x + WeaponRange, cellWidth, 1, Columns - 1);
        const int firstRow = CellOf(tower.y - WeaponRange, cellHeight, -1, Rows - 1);
        const int lastRow = CellOf(tower.y + WeaponRange, cellHeight, 1, Rows - 1);
        const auto further = [this](int a, int b) { return Further(a, b); };
        // Last accepts ties: a puffet equal to the best in distance and strength replaces it when
        // found in a later cell, whereas First and Strong keep the earlier one.
        const auto notFurther = [this](int a, int b) { return !Further(a, b); };
        const auto stronger = [this](int a, int b) { return Stronger(a, b); };
        int best = -1;
        float bestDistance = 1e37f;
        for (int column = firstColumn; column <= lastColumn; ++column)
            for (int row = firstRow; row <= lastRow; ++row)
            {
                const int cell = column * Rows + row;
                switch (tower.mode)
                {
                case TargetMode::First:
                    best = BestInCell(byDistance[cell], false, best, tower, further);
                    break;
                case TargetMode::Last:
                    best = BestInCell(byDistance[cell], true, best, tower, notFurther);
                    break;
                case TargetMode::Strong:
                    best = BestInCell(byStrength[cell], false, best, tower, stronger);
                    break;
                default:
                    // Close can't stop early, since the order along the path says nothing about
                    // nearness to the tower. The whole cell is tested, and of equally near puffets
                    // the one visited last wins. bestDistance holds a squared distance.
                    for (const int i : byDistance[cell])
                        if (Qualifies(i, tower) && SquaredDistance(i, tower) <= bestDistance)
                        {
                            bestDistance = SquaredDistance(i, tower);
                            best = i;
                        }
                }
            }
        return best;
    }

    void Step()
    {
        for (size_t t = 0; t < towers.size(); ++t)
            targets[t] = Search(towers[t]);
    }

    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    std::vector<Puffet> flat;
    std::vector<std::vector<int>> byDistance;
    std::vector<std::vector<int>> byStrength;
    std::vector<Tower> towers;
    std::vector<int> targets;
};

void BM_FlatArrayTargetingReference(benchmark::State& state)
{
    TargetingField field;
    field.towers.Process(TargetingStep());
    FlatTargeting flat(field);
    // Fills the targets once, so there is something to compare before the timing.
    flat.Step();
    // Both sides must choose the same puffets for the comparison to mean anything.
    for (size_t t = 0; t < flat.targets.size(); ++t)
    {
        // An index of -1 stands for no target and must match a null pointer in the weapon.
        const CPuffet* expected = flat.targets[t] < 0 ? nullptr : field.puffets.GetObjects()[flat.targets[t]];
        if (field.TargetOf(t) != expected)
        {
            state.SkipWithError("the reference chose another target than the tower");
            return;
        }
    }
    RunStepsCountingAllocations(state,
                                [&]
                                {
                                    flat.Step();
                                    // Keeps the compiler from dropping the searches as unused
                                    // work.
                                    benchmark::DoNotOptimize(flat.targets.data());
                                });
}
BENCHMARK(BM_FlatArrayTargetingReference)->Unit(benchmark::kMicrosecond);
} // namespace
