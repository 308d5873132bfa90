// The puffet manager's step with 1,000 puffets on zedezo_lane: movement, the grid rebuild and
// 100 first-in-range queries, against a flat-array loop doing the same work in the same file,
// and the heap allocations a step makes without pops (none expected).
#include "BaseApplication/GameTime.h"
#include "Game/Factories/PuffetInfo.h"
#include "Game/Managers/PuffetManager.h"

#include "Support/AllocationCounter.h"
#include "Support/ZedezoLane.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int Puffets = 1000;
constexpr int Queries = 100;
constexpr float StepSeconds = 1.0f / 60.0f;
constexpr float QueryRadius = 60.0f;
constexpr int Columns = CPuffetManager::GridColumns;
constexpr int Rows = CPuffetManager::GridRows;

// Both benchmarks read the same path, puffet settings and query centres from here, so their times
// differ only by how the work is done.
struct Lane : SLoopingRedLane
{
    Lane() : SLoopingRedLane(Puffets)
    {
        // The centres sit in the middle of 100 equal stretches of the path: query 0 at 0.5% of its
        // length, query 99 at 99.5%, so none falls on either end.
        for (int q = 0; q < Queries; ++q)
            centres[q] =
                path.GetPositionAtDistance(path.GetLength() * (float(q) + 0.5f) / float(Queries)).position;
    }

    std::array<CVec2, Queries> centres;
};

Lane& SharedLane()
{
    // Built on the first call, which both benchmarks make before their counted steps, so the
    // set-up is never timed.
    static Lane lane;
    return lane;
}

void BM_PuffetManagerStep(benchmark::State& state)
{
    Lane& lane = SharedLane();
    CPuffetManager manager;
    manager.SetSpawnPath(&lane.path);
    for (int i = 0; i < Puffets; ++i)
    {
        auto* puffet = new CPuffet(nullptr, 0.0f, 0.0f);
        puffet->Info = &lane.info;
        manager.Add(puffet);
        puffet->PlaceOnPath(&lane.path, lane.StartDistance(i));
    }
    GameTime time;
    time.deltaSeconds = StepSeconds;
    // One step runs ahead of the counted ones, so whatever the manager sets up on its first pass
    // is not charged to them.
    manager.Process(time);
    RunStepsCountingAllocations(state,
                                [&]
                                {
                                    manager.Process(time);
                                    for (const CVec2& centre : lane.centres)
                                        benchmark::DoNotOptimize(
                                            manager.FindFirstInRange(centre.x, centre.y, QueryRadius));
                                    // Rewinding comes after the queries, so they see the positions
                                    // this step produced; the flat loop rewinds at the same point.
                                    for (CPuffet* puffet : manager.GetObjects())
                                        puffet->SetDistance(lane.Rewound(puffet->GetDistance()));
                                });
}
BENCHMARK(BM_PuffetManagerStep)->Unit(benchmark::kMicrosecond);

// The same work on plain arrays: move along the path with the previous location as the hint,
// face the direction, bucket by cell, sort each cell by distance and by strength, and find the
// furthest puffet in range around each centre.
struct FlatPuffet
{
    float distance = 0.0f;
    float angle = 0.0f;
    SPathLocation location;
};

void BM_FlatArrayReference(benchmark::State& state)
{
    Lane& lane = SharedLane();
    std::vector<FlatPuffet> puffets = lane.FlatCrowd<FlatPuffet>();
    std::vector<std::vector<int>> cells(Columns * Rows);
    std::vector<std::vector<int>> strengthCells(Columns * Rows);
    // Each cell has room for the whole crowd, and clear() keeps that capacity, so push_back never
    // allocates, even with all 1,000 puffets in one cell.
    for (auto& cell : cells)
        cell.reserve(Puffets);
    for (auto& cell : strengthCells)
        cell.reserve(Puffets);
    // Every puffet has the same strength here, so both orderings below come down to distance,
    // though they still pay for the strength comparison.
    const std::vector<uint32_t> rpe(Puffets, lane.info.RPE);
    const float cellWidth = 480.0f / Columns;
    const float cellHeight = 320.0f / Rows;
    const auto cellOf = [](float value, float size, int offset, int last)
    {
        // The offset counts whole cells: a value one and a half cells in gives 2 with offset 1 and
        // 0 with offset -1.
        const float cell = std::floor(value / size) + float(offset);
        // Written as a negated comparison so that NaN also lands in cell 0 and never reaches the
        // int conversion. Values past the grid go to its edge cells.
        return !(cell >= 0.0f) ? 0 : cell >= float(last) ? last : int(cell);
    };
    // The multiplier is an addition to 1: 0 leaves the base speed, 0.5 makes it one and a half
    // times as fast.
    const float speed = lane.info.BaseSpeed * (lane.info.SpeedMultiplier + 1.0f);
    RunStepsCountingAllocations(
        state,
        [&]
        {
            for (FlatPuffet& puffet : puffets)
            {
                puffet.distance = std::max(0.0f, puffet.distance + StepSeconds * speed);
                puffet.location = lane.path.GetPositionAtDistanceFrom(puffet.distance, puffet.location);
                // Read back from the location found, so that sorting and queries use the distance
                // that belongs to the position.
                puffet.distance = puffet.location.distance;
                float angle = std::atan2(puffet.location.direction.y, puffet.location.direction.x);
                // atan2 gives -pi to pi; negative angles move up a full turn. A direction of (0,
                // -1) gives -pi/2, then 3pi/2, stored as 270 degrees.
                if (angle < 0.0f)
                    angle += 2.0f * std::numbers::pi_v<float>;
                puffet.angle = angle * 180.0f / std::numbers::pi_v<float>;
            }
            for (auto& cell : cells)
                cell.clear();
            for (auto& cell : strengthCells)
                cell.clear();
            for (int i = 0; i < Puffets; ++i)
            {
                const CVec2& at = puffets[i].location.position;
                const int cell =
                    cellOf(at.x, cellWidth, 0, Columns - 1) * Rows + cellOf(at.y, cellHeight, 0, Rows - 1);
                cells[cell].push_back(i);
                strengthCells[cell].push_back(i);
            }
            const auto further = [&](int a, int b)
            {
                return puffets[a].distance != puffets[b].distance ? puffets[a].distance > puffets[b].distance
                                                                  : rpe[a] > rpe[b];
            };
            const auto stronger = [&](int a, int b)
            { return rpe[a] != rpe[b] ? rpe[a] > rpe[b] : puffets[a].distance > puffets[b].distance; };
            // The cells were refilled in index order; one linear pass spares those already in
            // order, including empty ones, the sort.
            for (auto& cell : cells)
                if (!std::is_sorted(cell.begin(), cell.end(), further))
                    std::sort(cell.begin(), cell.end(), further);
            for (auto& cell : strengthCells)
                if (!std::is_sorted(cell.begin(), cell.end(), stronger))
                    std::sort(cell.begin(), cell.end(), stronger);
            for (const CVec2& centre : lane.centres)
            {
                int best = -1;
                // The range reaches one cell beyond the radius on each side and is clamped like
                // the bucketing, so puffets off the grid are still found in the edge cells: one at
                // x = -30 is in column 0, where a query at x = 10 starts.
                for (int column = cellOf(centre.x - QueryRadius, cellWidth, -1, Columns - 1);
                     column <= cellOf(centre.x + QueryRadius, cellWidth, 1, Columns - 1); ++column)
                    for (int row = cellOf(centre.y - QueryRadius, cellHeight, -1, Rows - 1);
                         row <= cellOf(centre.y + QueryRadius, cellHeight, 1, Rows - 1); ++row)
                        for (int i : cells[column * Rows + row])
                        {
                            // Cells run from furthest to nearest, so once a puffet is not beyond
                            // the best, the rest of its cell cannot be either. With the best at
                            // 300, a cell holding 350 and 280 has 350 tested for range and, if
                            // that fails, stops at 280.
                            if (best >= 0 && !(puffets[i].distance > puffets[best].distance))
                                break;
                            const float dx = puffets[i].location.position.x - centre.x;
                            const float dy = puffets[i].location.position.y - centre.y;
                            // Squared lengths avoid a root, and the edge counts as in range:
                            // exactly 60 away compares 3600 with 3600.
                            if (dx * dx + dy * dy <= QueryRadius * QueryRadius)
                            {
                                best = i;
                                break;
                            }
                        }
                benchmark::DoNotOptimize(best);
            }
            // Only the distance is rewound; the stored location stays as the hint for the next
            // step's lookup.
            for (FlatPuffet& puffet : puffets)
                puffet.distance = lane.Rewound(puffet.distance);
        });
}
BENCHMARK(BM_FlatArrayReference)->Unit(benchmark::kMicrosecond);
} // namespace
