// Target queries over the grid: the best puffet in range by distance, strength or closeness, and
// every puffet in range. Each is written once over its candidates, which come from the grid
// index's copies while no puffet has moved since the rebuild and otherwise from the puffets it
// names that are still in play; both give the same answers.
#include "Game/Managers/PuffetManager.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace
{
constexpr float NoCandidateYet = 1e37f;
} // namespace

// The index's copies, equal to the puffets while it is current.
struct CPuffetManager::SIndexCandidates
{
    using tCandidate = const CPuffetGridIndex::SEntry;

    static bool IsInPlay(tCandidate&) { return true; }
    static CPuffet& PuffetOf(tCandidate& entry) { return *entry.Puffet; }
    static const CVec2& PositionOf(tCandidate& entry) { return entry.Position; }
    static float HitAddonOf(tCandidate& entry) { return entry.HitAddon; }
    static float RadiusOf(tCandidate& entry) { return entry.Radius; }
    static float DistanceOf(tCandidate& entry) { return entry.Distance; }
    static uint32_t RankOf(tCandidate& entry) { return entry.RPE; }

    CPuffetGridIndex::tEntries LargeByDistance() const { return Index.ByDistance(GridCells); }
    CPuffetGridIndex::tEntries LargeByStrength() const { return Index.ByStrength(GridCells); }
    // A column's cells are consecutive, so the empty ones between two filled ones are passed over
    // without a look at each; a ranged query also passes over the cells none of whose puffets it
    // can reach.
    template <bool ByStrength, typename Visit>
    void ForEachFilledCell(const SCellRange& cells, const SQuery& query, Visit visit) const
    {
        const CPuffetGridIndex::SEntry* entries = ByStrength ? Index.Strength : Index.Distance;
        for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
        {
            const uint32_t* start = Index.Starts + column * GridRows + cells.FirstRow;
            uint32_t at = *start;
            const uint32_t end = Index.Starts[column * GridRows + cells.LastRow + 1];
            while (at < end)
            {
                while (start[1] <= at)
                    ++start;
                const auto cell = static_cast<size_t>(start - Index.Starts);
                if (!query.Ranged || Index.MayReach(cell, query.X, query.Y, query.Radius))
                    visit(CPuffetGridIndex::tEntries(entries + at, start[1] - at));
                at = *++start;
            }
        }
    }
    size_t CountIn(const SCellRange& cells) const
    {
        size_t count = Index.CountIn(GridCells);
        for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
            count += Index.Starts[column * GridRows + cells.LastRow + 1] -
                     Index.Starts[column * GridRows + cells.FirstRow];
        return count;
    }

    CPuffetGridIndex::SView Index;
};

// The puffets the index names, read where they are now; a retired one is passed over.
struct CPuffetManager::SStaleCandidates
{
    using tCandidate = const CPuffetGridIndex::SEntry;

    static bool IsInPlay(tCandidate& entry) { return !entry.Puffet->Retired; }
    static CPuffet& PuffetOf(tCandidate& entry) { return *entry.Puffet; }
    static const CVec2& PositionOf(tCandidate& entry) { return entry.Puffet->Position(); }
    static float HitAddonOf(tCandidate& entry) { return entry.Puffet->GetHitRadiusAddon(); }
    static float RadiusOf(tCandidate& entry) { return entry.Puffet->GetRadius(); }
    static float DistanceOf(tCandidate& entry) { return entry.Puffet->GetDistance(); }
    static uint32_t RankOf(tCandidate& entry) { return entry.Puffet->GetRPE(); }

    CPuffetGridIndex::tEntries LargeByDistance() const { return Index.ByDistance(GridCells); }
    CPuffetGridIndex::tEntries LargeByStrength() const { return Index.ByStrength(GridCells); }
    // Each filled cell of the range, column by column, in either order. The puffets may have
    // left their cells since the rebuild, so every cell is walked whatever the query.
    template <bool ByStrength, typename Visit>
    void ForEachFilledCell(const SCellRange& cells, const SQuery&, Visit visit) const
    {
        for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
            for (int32_t row = cells.FirstRow; row <= cells.LastRow; ++row)
            {
                const auto cell = static_cast<size_t>(column * GridRows + row);
                if (Index.CountIn(cell) != 0)
                    visit(ByStrength ? Index.ByStrength(cell) : Index.ByDistance(cell));
            }
    }
    size_t CountIn(const SCellRange& cells) const { return SIndexCandidates{Index}.CountIn(cells); }

    CPuffetGridIndex::SView Index;
};

namespace
{
// The manager's orders over either kind of candidate: further along first, equal distances by
// rank; and higher rank first, equal ranks by distance.
template <typename Source> struct SFurtherAlong
{
    bool operator()(typename Source::tCandidate& a, typename Source::tCandidate& b) const
    {
        return Source::DistanceOf(a) != Source::DistanceOf(b) ? Source::DistanceOf(a) > Source::DistanceOf(b)
                                                              : Source::RankOf(a) > Source::RankOf(b);
    }
};
template <typename Source> struct SNotFurtherAlong
{
    bool operator()(typename Source::tCandidate& a, typename Source::tCandidate& b) const
    {
        return !SFurtherAlong<Source>()(a, b);
    }
};
template <typename Source> struct SStronger
{
    bool operator()(typename Source::tCandidate& a, typename Source::tCandidate& b) const
    {
        return Source::RankOf(a) != Source::RankOf(b) ? Source::RankOf(a) > Source::RankOf(b)
                                                      : Source::DistanceOf(a) > Source::DistanceOf(b);
    }
};

template <typename Source>
float CandidateSquaredDistance(const typename Source::tCandidate& candidate, float x, float y)
{
    const float dx = Source::PositionOf(candidate).x - x;
    const float dy = Source::PositionOf(candidate).y - y;
    return dx * dx + dy * dy;
}
} // namespace

template <typename Query> auto CPuffetManager::OverCandidates(Query query)
{
    if (GridIndex.IsCurrent())
        return query(SIndexCandidates{GridIndex.View()});
    return query(SStaleCandidates{GridIndex.View()});
}

bool CPuffetManager::IsAcceptable(const CPuffet& puffet) const
{
    return !puffet.Popped && !puffet.Removed && puffet.Targetable &&
           (CurrentPuffetFilter ? CurrentPuffetFilter->PassesPuffet(&puffet)
                                : CurrentFilter->Passes(&puffet));
}

template <typename Source, CPuffetManager::EReach Reach>
bool CPuffetManager::IsInRange(const typename Source::tCandidate& candidate, float x, float y, float radius)
{
    const float size =
        Reach == EReach::CollisionCircle ? Source::RadiusOf(candidate) : Source::HitAddonOf(candidate);
    const float reach = size + radius;
    return CandidateSquaredDistance<Source>(candidate, x, y) <= reach * reach;
}

// The first qualifying candidate of a sorted cell that may replace the best so far (or the best).
// The cell is in the query's order, so once a candidate cannot beat the best none after it can.
template <typename Source, typename Iterator, typename Better>
typename Source::tCandidate* CPuffetManager::BestIn(Iterator first, Iterator last,
                                                    typename Source::tCandidate* best, const SQuery& query,
                                                    Better better) const
{
    for (; first != last; ++first)
    {
        typename Source::tCandidate& candidate = *first;
        if (!Source::IsInPlay(candidate))
            continue;
        if (best && !better(candidate, *best))
            return best;
        if ((!query.Ranged || IsInRange<Source>(candidate, query.X, query.Y, query.Radius)) &&
            IsAcceptable(Source::PuffetOf(candidate)))
            return &candidate;
    }
    return best;
}

template <bool FromTail, typename Source, typename Better>
CPuffet* CPuffetManager::BestOfDistance(Source source, const SCellRange& cells, const SQuery& query,
                                        Better better) const
{
    typename Source::tCandidate* best = nullptr;
    const auto bestInCell = [&](auto&& candidates)
    {
        if constexpr (FromTail)
            best = BestIn<Source>(std::rbegin(candidates), std::rend(candidates), best, query, better);
        else
            best = BestIn<Source>(std::begin(candidates), std::end(candidates), best, query, better);
    };
    source.template ForEachFilledCell<false>(cells, query, bestInCell);
    bestInCell(source.LargeByDistance());
    return best ? &Source::PuffetOf(*best) : nullptr;
}

template <typename Source>
CPuffet* CPuffetManager::BestOfStrength(Source source, const SCellRange& cells, const SQuery& query) const
{
    typename Source::tCandidate* best = nullptr;
    const auto bestInCell = [&](auto&& candidates) {
        best = BestIn<Source>(std::begin(candidates), std::end(candidates), best, query, SStronger<Source>());
    };
    bestInCell(source.LargeByStrength());
    source.template ForEachFilledCell<true>(cells, query, bestInCell);
    return best ? &Source::PuffetOf(*best) : nullptr;
}

// A query without a range meets every filled cell: there one pass that keeps the best acceptable
// puffet so far, and passes over a cell once its first entry cannot beat it, costs less than
// putting every cell in a heap.
template <typename Source>
CPuffet* CPuffetManager::FirstOf(const Source& source, const SCellRange& cells, const SQuery& query)
{
    if constexpr (std::is_same_v<Source, SIndexCandidates>)
        if (query.Ranged)
            return FirstInIndex(source, cells, query);
    return BestOfDistance<false>(source, cells, query, SFurtherAlong<Source>());
}

// The cell-by-cell walk's answer, found best first: each cell waits at its first entry in
// range, and the leading cell's entry is taken until one is acceptable, so that the puffets
// themselves are read for the few entries that lead rather than for the best of every cell. The
// walk gives equal entries to the cell it meets first, and meets the cells in the index's order:
// here too the entry earlier in the index leads. Most leaders are taken at once, so the cells go
// into a heap by their entries only once the first leader is refused.
CPuffet* CPuffetManager::FirstInIndex(const SIndexCandidates& source, const SCellRange& cells,
                                      const SQuery& query)
{
    const auto inRange = [&](const CPuffetGridIndex::SEntry& entry)
    { return !query.Ranged || IsInRange<SIndexCandidates>(entry, query.X, query.Y, query.Radius); };
    // False once the cell has no entry in range left.
    const auto toInRange = [&](SCellCursor& cursor)
    {
        cursor.At = std::find_if(cursor.At, cursor.End, inRange);
        return cursor.At != cursor.End;
    };
    Cursors.clear();
    const auto addCell = [&](CPuffetGridIndex::tEntries entries)
    {
        SCellCursor cursor{entries.data(), entries.data() + entries.size()};
        if (toInRange(cursor))
            Cursors.push_back(cursor);
    };
    source.ForEachFilledCell<false>(cells, query, addCell);
    addCell(source.LargeByDistance());
    if (Cursors.empty())
        return nullptr;
    const SFurtherAlong<SIndexCandidates> further;
    const auto trails = [&](const SCellCursor& a, const SCellCursor& b)
    { return further(*b.At, *a.At) || (!further(*a.At, *b.At) && b.At < a.At); };
    const auto lead = std::max_element(Cursors.begin(), Cursors.end(), trails);
    if (IsAcceptable(*lead->At->Puffet))
        return lead->At->Puffet;
    if (!toInRange(*lead))
    {
        *lead = Cursors.back();
        Cursors.pop_back();
    }
    std::make_heap(Cursors.begin(), Cursors.end(), trails);
    while (!Cursors.empty())
    {
        std::pop_heap(Cursors.begin(), Cursors.end(), trails);
        SCellCursor& next = Cursors.back();
        if (IsAcceptable(*next.At->Puffet))
            return next.At->Puffet;
        ++next.At;
        if (toInRange(next))
            std::push_heap(Cursors.begin(), Cursors.end(), trails);
        else
            Cursors.pop_back();
    }
    return nullptr;
}

CPuffet* CPuffetManager::FindFirstInRange(float x, float y, float radius)
{
    return OverCandidates([&](const auto& source)
                          { return FirstOf(source, CellsAround(x, y, radius), {true, x, y, radius}); });
}

// Ties go to the later candidate.
CPuffet* CPuffetManager::FindLastInRange(float x, float y, float radius)
{
    return OverCandidates(
        [&]<typename Source>(const Source& source)
        {
            return BestOfDistance<true>(source, CellsAround(x, y, radius), {true, x, y, radius},
                                        SNotFurtherAlong<Source>());
        });
}

CPuffet* CPuffetManager::FindStrongestInRange(float x, float y, float radius)
{
    GridIndex.SortByStrength();
    return OverCandidates(
        [&](const auto& source) {
            return BestOfStrength(source, CellsAround(x, y, radius), {true, x, y, radius});
        });
}

CPuffet* CPuffetManager::FindFirst()
{
    return OverCandidates([&](const auto& source) { return FirstOf(source, AllCells(), {}); });
}

CPuffet* CPuffetManager::FindStrongest()
{
    GridIndex.SortByStrength();
    return OverCandidates([&](const auto& source) { return BestOfStrength(source, AllCells(), {}); });
}

// Later candidates win ties.
CPuffet* CPuffetManager::FindClosestInRange(float x, float y, float radius)
{
    return OverCandidates(
        [&]<typename Source>(const Source& source)
        {
            CPuffet* best = nullptr;
            float bestDistance = NoCandidateYet;
            ForEachInCells(source, CellsAround(x, y, radius), {true, x, y, radius},
                           [&](typename Source::tCandidate& candidate)
                           {
                               if (!IsInRange<Source>(candidate, x, y, radius) ||
                                   !IsAcceptable(Source::PuffetOf(candidate)))
                                   return;
                               const float squared = CandidateSquaredDistance<Source>(candidate, x, y);
                               if (squared <= bestDistance)
                               {
                                   bestDistance = squared;
                                   best = &Source::PuffetOf(candidate);
                               }
                           });
            return best;
        });
}

void CPuffetManager::FindAllInRange(std::vector<CPuffet*>& out, float x, float y, float radius)
{
    FindAllReaching<EReach::HitAddon>(out, x, y, radius);
}

void CPuffetManager::GetPuffetsNear(std::vector<CPuffet*>& out, float x, float y, float radius)
{
    FindAllReaching<EReach::CollisionCircle>(out, x, y, radius);
}

template <CPuffetManager::EReach Reach>
void CPuffetManager::FindAllReaching(std::vector<CPuffet*>& out, float x, float y, float radius)
{
    OverCandidates(
        [&]<typename Source>(const Source& source)
        {
            const SCellRange cells = CellsAround(x, y, radius);
            out.reserve(out.size() + source.CountIn(cells));
            ForEachInCells(source, cells, {true, x, y, radius},
                           [&](typename Source::tCandidate& candidate)
                           {
                               if (IsInRange<Source, Reach>(candidate, x, y, radius) &&
                                   IsAcceptable(Source::PuffetOf(candidate)))
                                   out.push_back(&Source::PuffetOf(candidate));
                           });
            return 0;
        });
}

void CPuffetManager::GetCandidatesNear(std::vector<CPuffetGridIndex::SEntry>& out, float x, float y, float radius)
{
    out.clear();
    OverCandidates(
        [&]<typename Source>(const Source& source)
        {
            const SCellRange cells = CellsAround(x, y, radius);
            out.reserve(source.CountIn(cells));
            ForEachInCells(source, cells, {true, x, y, radius},
                           [&](typename Source::tCandidate& candidate)
                           {
                               if (IsInRange<Source, EReach::CollisionCircle>(candidate, x, y, radius))
                                   out.push_back({Source::PositionOf(candidate), Source::RadiusOf(candidate),
                                                  Source::HitAddonOf(candidate), Source::DistanceOf(candidate),
                                                  Source::RankOf(candidate), &Source::PuffetOf(candidate)});
                           });
            return 0;
        });
}

template <typename Source, typename Visit>
void CPuffetManager::ForEachInCells(Source source, const SCellRange& cells, const SQuery& query, Visit visit)
{
    const auto visitInPlay = [&](auto&& candidates)
    {
        for (typename Source::tCandidate& candidate : candidates)
            if (Source::IsInPlay(candidate))
                visit(candidate);
    };
    source.template ForEachFilledCell<false>(cells, query, visitInPlay);
    visitInPlay(source.LargeByDistance());
}
