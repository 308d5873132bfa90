#pragma once

#include "Math/Vec2.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CPuffet;

// The grid's puffets as compact copies of what target queries and projectiles read, cell by
// cell, each cell once in distance order and once in strength order, as of the last build. The
// queries of a step read hundreds of candidates each: reading them here rather than out of the
// puffets keeps them from walking the whole of every puffet they pass.
class CPuffetGridIndex
{
public:
    static constexpr size_t MaxCells = 1024;

    struct SEntry
    {
        CVec2 Position;
        float Radius;
        float HitAddon;
        float Distance;
        uint32_t RPE;
        CPuffet* Puffet;
    };
    using tEntries = std::span<const SEntry>;
    // Where a cell's entries lie (the box of their positions) and how far the largest of them
    // reaches beyond its position, by its targeting addon or its body.
    struct SCellReach
    {
        float MinX, MinY, MaxX, MaxY;
        float Addon;
    };

    // Further along first; equal distances by rank.
    static bool IsFurtherAlong(const SEntry& a, const SEntry& b)
    {
        return a.Distance != b.Distance ? a.Distance > b.Distance : a.RPE > b.RPE;
    }
    // Higher rank first; equal ranks by distance.
    static bool IsStronger(const SEntry& a, const SEntry& b)
    {
        return a.RPE != b.RPE ? a.RPE > b.RPE : a.Distance > b.Distance;
    }

    // Sorts the puffets into their cells (cellOf[i] is puffet i's, below cells; cells itself for
    // one kept apart), each cell in a stable sort of the puffets' order by distance. Allocates
    // nothing once its storage has grown to the crowd.
    void Build(const std::vector<CPuffet*>& puffets, const std::vector<uint32_t>& cellOf, size_t cells);
    // The same stable sort by strength, once a build: only strength queries read that order, and
    // they must ask for it first.
    void SortByStrength();
    void Forget();

    // The cells as they stand, for a walk of many of them; good until the next build or Forget.
    struct SView
    {
        tEntries ByDistance(size_t cell) const
        {
            return {Distance + Starts[cell], Starts[cell + 1] - Starts[cell]};
        }
        tEntries ByStrength(size_t cell) const
        {
            return {Strength + Starts[cell], Starts[cell + 1] - Starts[cell]};
        }
        size_t CountIn(size_t cell) const { return Starts[cell + 1] - Starts[cell]; }
        // False only when no entry of the filled cell can be within radius of (x, y), even widened
        // by its addon or its body; a little generous, so that rounding never makes a true answer false.
        bool MayReach(size_t cell, float x, float y, float radius) const
        {
            constexpr float Generosity = 1.001f;
            constexpr float Slack = 0.01f;
            if (!(radius >= 0.0f))
                return true;
            const SCellReach& reach = Reach[cell];
            const float dx = std::max({reach.MinX - x, x - reach.MaxX, 0.0f});
            const float dy = std::max({reach.MinY - y, y - reach.MaxY, 0.0f});
            const float widest = (radius + reach.Addon) * Generosity + Slack;
            return !(dx * dx + dy * dy > widest * widest);
        }

        const SEntry* Distance;
        const SEntry* Strength;
        const uint32_t* Starts;
        const SCellReach* Reach;
    };
    SView View() const { return {m_ByDistance.data(), m_ByStrength.data(), m_Starts.data(), m_Reach.data()}; }

    // Every cell is empty until built and after Forget; cell `cells` holds those kept apart.
    tEntries ByDistance(size_t cell) const { return View().ByDistance(cell); }
    tEntries ByStrength(size_t cell) const { return View().ByStrength(cell); }
    // Whether the copies still equal the puffets: built, and no puffet has moved since.
    bool IsCurrent() const;

private:
    static SEntry EntryOf(CPuffet& puffet);
    template <typename Order> void SortEachCell(std::vector<SEntry>& entries, Order order);
    template <typename Order> void StableSort(SEntry* first, SEntry* last, Order order);
    template <typename Order> static void InsertionSort(SEntry* first, SEntry* last, Order order);
    void MeasureReach();

    std::vector<SEntry> m_ByDistance;
    std::vector<SEntry> m_ByStrength;
    std::vector<SEntry> m_SortScratch;
    // Cell i's entries are [m_Starts[i], m_Starts[i + 1]).
    std::array<uint32_t, MaxCells + 2> m_Starts{};
    std::array<uint32_t, MaxCells + 2> m_Next{};
    std::array<SCellReach, MaxCells + 1> m_Reach{};
    size_t m_Cells = 0;
    bool m_Built = false;
    bool m_SortedByStrength = false;
    uint64_t m_Edits = 0;
};
