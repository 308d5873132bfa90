/*
 * Copies puffets into flat arrays grouped by cell, using a counting sort, then orders each cell's
 * run. Build fills the distance array, measures each cell's reach from it, and leaves the strength
 * array unsorted until SortByStrength is called. Both arrays share the same cell boundaries in
 * m_Starts, so a sort may move entries only inside their own cell. The copies count as current
 * until the puffets' global edit counter changes or Forget empties the cells.
 */
#include "Game/Managers/PuffetManagerGrid.h"

#include "Game/Objects/Puffets/Puffet.h"
#include "Utilities/Assert.h"

#include <algorithm>
#include <limits>

CPuffetGridIndex::SEntry CPuffetGridIndex::EntryOf(CPuffet& puffet)
{
    return {puffet.Position(),    puffet.GetRadius(), puffet.GetHitRadiusAddon(),
            puffet.GetDistance(), puffet.GetRPE(),    &puffet};
}

// Stable because an entry moves only past those it strictly precedes; equal ones stop it.
template <typename Order> void CPuffetGridIndex::InsertionSort(SEntry* first, SEntry* last, Order order)
{
    for (SEntry* next = first + 1; next < last; ++next)
    {
        const SEntry value = *next;
        SEntry* hole = next;
        for (; hole > first && order(value, hole[-1]); --hole)
            *hole = hole[-1];
        *hole = value;
    }
}

void CPuffetGridIndex::Build(const std::vector<CPuffet*>& puffets, const std::vector<uint32_t>& cellOf,
                             size_t cells)
{
    SKY_ASSERT(cells <= MaxCells && cellOf.size() == puffets.size(), "CPuffetGridIndex::Build: bad cells");
    // Together with the clamps on each cell number below, this keeps indexing within the arrays; a
    // number above the count lands in the cell kept apart.
    m_Cells = std::min(cells, MaxCells);
    std::fill(m_Starts.begin(), m_Starts.end(), 0u);
    for (const uint32_t cell : cellOf)
        ++m_Starts[std::min<size_t>(cell, m_Cells) + 1];
    // Running sums turn counts into starts. With cells = 2 and cellOf {2, 0, 2}, the counts {0, 1,
    // 0, 2} become {0, 1, 1, 3}: cell 1 is empty and cell 2 holds [1, 3).
    for (size_t cell = 1; cell < m_Cells + 2; ++cell)
        m_Starts[cell] += m_Starts[cell - 1];
    // Write positions advance in this copy, so m_Starts keeps the boundaries.
    m_Next = m_Starts;
    m_ByDistance.resize(puffets.size());
    for (size_t i = 0; i < puffets.size(); ++i)
        m_ByDistance[m_Next[std::min<size_t>(cellOf[i], m_Cells)]++] = EntryOf(*puffets[i]);
    MeasureReach();
    m_ByStrength = m_ByDistance;
    m_SortedByStrength = false;
    SortEachCell(m_ByDistance, IsFurtherAlong);
    m_Built = true;
    m_Edits = CPuffet::GeometryEdits();
}

void CPuffetGridIndex::SortByStrength()
{
    if (m_SortedByStrength)
        return;
    SortEachCell(m_ByStrength, IsStronger);
    m_SortedByStrength = true;
}

// A position that is not a number leaves the box as it is: such an entry is in no range.
void CPuffetGridIndex::MeasureReach()
{
    for (size_t cell = 0; cell <= m_Cells; ++cell)
    {
        const float none = std::numeric_limits<float>::infinity();
        // The inverted box lets the first ordinary position set all four sides.
        SCellReach reach{none, none, -none, -none, 0.0f};
        for (uint32_t i = m_Starts[cell]; i < m_Starts[cell + 1]; ++i)
        {
            const SEntry& entry = m_ByDistance[i];
            if (entry.Position.x < reach.MinX)
                reach.MinX = entry.Position.x;
            if (entry.Position.x > reach.MaxX)
                reach.MaxX = entry.Position.x;
            if (entry.Position.y < reach.MinY)
                reach.MinY = entry.Position.y;
            if (entry.Position.y > reach.MaxY)
                reach.MaxY = entry.Position.y;
            // A size below 0 can make the square of the reach larger than the size: such a cell
            // is always walked.
            if (entry.Radius >= 0.0f && entry.HitAddon >= 0.0f)
                reach.Addon = std::max({reach.Addon, entry.Radius, entry.HitAddon});
            else
                reach.Addon = none;
        }
        m_Reach[cell] = reach;
    }
}

void CPuffetGridIndex::Forget()
{
    m_Built = false;
    // The old entries stay in storage, but equal starts make every cell's range empty.
    std::fill(m_Starts.begin(), m_Starts.end(), 0u);
}

bool CPuffetGridIndex::IsCurrent() const
{
    return m_Built && m_Edits == CPuffet::GeometryEdits();
}

// Puffets rarely overtake each other, so most cells are in order already.
template <typename Order> void CPuffetGridIndex::SortEachCell(std::vector<SEntry>& entries, Order order)
{
    for (size_t cell = 0; cell <= m_Cells; ++cell)
    {
        SEntry* first = entries.data() + m_Starts[cell];
        SEntry* last = entries.data() + m_Starts[cell + 1];
        if (!std::is_sorted(first, last, order))
            StableSort(first, last, order);
    }
}

// Short runs sorted in place, then merged in pairs through the scratch storage: stable, like the
// lists' own sort, and without the temporary buffer std::stable_sort would allocate.
template <typename Order> void CPuffetGridIndex::StableSort(SEntry* first, SEntry* last, Order order)
{
    constexpr size_t Run = 16;
    const auto count = static_cast<size_t>(last - first);
    // The last run may be shorter than the others.
    for (size_t start = 0; start < count; start += Run)
        InsertionSort(first + start, first + std::min(start + Run, count), order);
    if (count <= Run)
        return;
    m_SortScratch.resize(count);
    SEntry* from = first;
    SEntry* to = m_SortScratch.data();
    // For 40 entries, runs of 16, 16 and 8 become 32 and 8, then 40. A run without a partner
    // merges with an empty range, which copies it across.
    for (size_t width = Run; width < count; width *= 2)
    {
        for (size_t start = 0; start < count; start += 2 * width)
        {
            const size_t middle = std::min(start + width, count);
            const size_t end = std::min(start + 2 * width, count);
            std::merge(from + start, from + middle, from + middle, from + end, to + start, order);
        }
        std::swap(from, to);
    }
    // After an odd number of passes the result lies in the scratch storage: 20 entries take one
    // pass and are copied back, 40 take two and are not.
    if (from != first)
        std::copy(from, from + count, first);
}
