// 1,000 projectiles beside zedezo_lane, each swept over its last step, tested against 1,000
// puffets on the track through the puffet manager's grid, against a flat-array loop making the
// same swept tests over the same grid cells in the same file, and the heap allocations a step
// makes. No projectile touches a puffet, so every step is the search and the tests alone.
#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Support/AllocationCounter.h"
#include "Support/SweptCircle.h"
#include "Support/ZedezoLane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int CollisionPuffets = 1000;
constexpr int CollisionProjectiles = 1000;
constexpr float PuffetRadius = 7.0f;
constexpr float ProjectileRadius = 3.0f;
constexpr float StepLength = 6.0f; // how far a projectile moved in its last step

// The lane with its puffets (every seventh camo) and the projectiles flying beside the track,
// each placed where neither its circle nor its last step touches a puffet.
struct CollisionField
{
    CollisionField() : path(&graph)
    {
        LoadZedezoLane(graph, path);
        for (uint32_t i = 0; i < infos.size(); ++i)
        {
            infos[i].Type = 2u << i;
            infos[i].Radius = PuffetRadius;
        }
        services.m_pEventManager = &events;
        registry = std::make_unique<CGameSystemPointers>(services, SGameSystemMembers{});
        registry->m_pPuffetManager = &puffets;
        puffets.SetSystemPointers(registry.get());
        puffets.SetSpawnPath(&path);
        SpreadPuffetsAlongPath(puffets, path, infos, CollisionPuffets);
        for (int p = 0; p < CollisionProjectiles; ++p)
            Launch(p);
    }
    ~CollisionField()
    {
        puffets.Clear();
        registry->m_pPuffetManager = nullptr;
    }

    bool TouchesAPuffet(CVec2 position, CVec2 sweep) const
    {
        for (const CPuffet* puffet : puffets.GetObjects())
            if (CirclesMeet(position, ProjectileRadius, puffet->Position(), PuffetRadius) ||
                SegmentMeets(position, sweep, puffet->Position(), PuffetRadius))
                return true;
        return false;
    }

    // Beside the track at a point along it, moving along it, pushed further out until it
    // touches nothing.
    void Launch(int p)
    {
        const SPathLocation at =
            path.GetPositionAtDistance(path.GetLength() * (float(p) + 0.5f) / CollisionProjectiles);
        const CVec2 along = at.direction.GetUnitOrZero();
        const CVec2 across(-along.y, along.x);
        const CVec2 onTrack = at.position;
        float offset = 11.0f;
        CVec2 position = onTrack + across * (p % 2 == 0 ? offset : -offset);
        while (TouchesAPuffet(position, along * -StepLength))
        {
            offset += 2.0f;
            position = onTrack + across * (p % 2 == 0 ? offset : -offset);
        }
        auto projectile = std::make_unique<CProjectile>(nullptr, static_cast<SSpriteInfo*>(nullptr));
        projectile->m_Settings.PersistCount = 1;
        projectile->m_Settings.CollisionType = CProjectile::CollisionOnce;
        projectile->m_Settings.Radius = ProjectileRadius;
        projectile->SetCanTargetCamo(p % 3 == 0);
        projectile->FireAt(nullptr, position - along * StepLength, along);
        projectile->SetXY(position);
        projectiles.push_back(std::move(projectile));
    }

    void Step()
    {
        for (const std::unique_ptr<CProjectile>& projectile : projectiles)
            puffets.CollideProjectile(projectile.get());
    }

    bool AnyHit() const
    {
        for (const std::unique_ptr<CProjectile>& projectile : projectiles)
            if (projectile->m_Settings.PersistCount != 1)
                return true;
        return false;
    }

    CSparseGraph graph;
    CPath path;
    std::array<SPuffetInfo, 5> infos;
    IBasePointers services;
    CEventManager events;
    std::unique_ptr<CGameSystemPointers> registry;
    CPuffetManager puffets;
    std::vector<std::unique_ptr<CProjectile>> projectiles;
};

void BM_PuffetManagerProjectileCollision(benchmark::State& state)
{
    CollisionField field;
    field.Step();
    if (field.AnyHit())
    {
        state.SkipWithError("a projectile hit a puffet; the field must be free of hits");
        return;
    }
    RunStepsCountingAllocations(state, [&] { field.Step(); });
}
BENCHMARK(BM_PuffetManagerProjectileCollision)->Unit(benchmark::kMicrosecond);

// The same tests on plain arrays: the manager's cells as index lists, each projectile walking
// the cells around its swept box with the same box check, skips, circle test and segment test.
struct FlatCollision
{
    explicit FlatCollision(const CollisionField& field)
    {
        const CPuffetManager& puffets = field.puffets;
        cellWidth = puffets.GetCellWidth();
        cellHeight = puffets.GetCellHeight();
        for (const CPuffet* puffet : puffets.GetObjects())
            flat.push_back({puffet->Position(), puffet->GetRadius(), puffet->GetType(), puffet->ActiveEffects,
                            puffet->Popped || puffet->Removed || !puffet->Targetable || puffet->IsCovered()});
        cells.resize(Columns * Rows);
        for (int i = 0; i < int(flat.size()); ++i)
            cells[CellOf(flat[i].position.x, cellWidth, 0, Columns - 1) * Rows +
                  CellOf(flat[i].position.y, cellHeight, 0, Rows - 1)]
                .push_back(i);
        for (const std::unique_ptr<CProjectile>& projectile : field.projectiles)
        {
            const CVec2 position = projectile->GetXY();
            const CVec2 last = projectile->GetLastPosition();
            const float r = projectile->m_Settings.Radius;
            shots.push_back({position, last - position, r, projectile->m_Settings.IgnoredStatusEffects,
                             projectile->CanTargetCamo(),
                             CVec2(std::min(position.x, last.x) - r, std::min(position.y, last.y) - r),
                             CVec2(std::max(position.x, last.x) + r, std::max(position.y, last.y) + r)});
        }
    }

    static constexpr int Columns = CPuffetManager::GridColumns;
    static constexpr int Rows = CPuffetManager::GridRows;

    struct Puffet
    {
        CVec2 position;
        float radius;
        uint32_t type;
        uint32_t effects;
        bool untouchable;
    };
    struct Shot
    {
        CVec2 position;
        CVec2 sweep;
        float radius;
        uint32_t ignored;
        bool canTargetCamo;
        CVec2 low, high; // the box of the swept circle
    };

    static int CellOf(float value, float size, int offset, int last)
    {
        const float cell = std::floor(value / size) + float(offset);
        return !(cell >= 0.0f) ? 0 : cell >= float(last) ? last : int(cell);
    }

    bool Touches(const Shot& shot, const Puffet& puffet) const
    {
        const CVec2 c = puffet.position;
        const float r = puffet.radius;
        if (c.x + r < shot.low.x || c.x - r > shot.high.x || c.y + r < shot.low.y || c.y - r > shot.high.y)
            return false;
        if (puffet.untouchable || ((puffet.effects & StatusEffect::Camo) != 0 && !shot.canTargetCamo) ||
            (shot.ignored & puffet.effects) != 0)
            return false;
        return CirclesMeet(shot.position, shot.radius, puffet.position, puffet.radius) ||
               SegmentMeets(shot.position, shot.sweep, puffet.position, puffet.radius);
    }

    int Contacts(const Shot& shot) const
    {
        const int firstColumn = CellOf(shot.low.x, cellWidth, -1, Columns - 1);
        const int lastColumn = CellOf(shot.high.x, cellWidth, 1, Columns - 1);
        const int firstRow = CellOf(shot.low.y, cellHeight, -1, Rows - 1);
        const int lastRow = CellOf(shot.high.y, cellHeight, 1, Rows - 1);
        int contacts = 0;
        for (int column = firstColumn; column <= lastColumn; ++column)
            for (int row = firstRow; row <= lastRow; ++row)
                for (const int i : cells[column * Rows + row])
                    contacts += Touches(shot, flat[i]) ? 1 : 0;
        return contacts;
    }

    int Step() const
    {
        int contacts = 0;
        for (const Shot& shot : shots)
            contacts += Contacts(shot);
        return contacts;
    }

    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    std::vector<Puffet> flat;
    std::vector<std::vector<int>> cells;
    std::vector<Shot> shots;
};

void BM_FlatArrayProjectileCollisionReference(benchmark::State& state)
{
    CollisionField field;
    FlatCollision flat(field);
    // Both sides must find the same (no) contacts for the comparison to mean anything.
    field.Step();
    if (flat.Step() != 0 || field.AnyHit())
    {
        state.SkipWithError("a projectile touches a puffet; the field must be free of hits");
        return;
    }
    RunStepsCountingAllocations(state, [&] { benchmark::DoNotOptimize(flat.Step()); });
}
BENCHMARK(BM_FlatArrayProjectileCollisionReference)->Unit(benchmark::kMicrosecond);
} // namespace
