#pragma once

#include "Game/Managers/ObjectManager.h"
#include "Game/Managers/PuffetManagerGrid.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/TargetingFilter.h"
#include "Utilities/BlockPool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

class CPath;
class CPopEffectPool;
class CProjectile;
class CPuffetFactory;
class IEvent;

// Owns every live puffet of a game: places new ones on their path, steps them, lets them
// escape, pops them into their children, replaces regrowing ones and deletes retired ones one
// step later. A coarse grid over the screen, rebuilt every step, answers the target queries.
// Puffets, their effects and their sprites come from the manager's block pool, where a retired
// puffet's memory waits for the next children and spawns.
class CPuffetManager : public ObjectManager<CPuffet*>
{
public:
    static constexpr int32_t GridColumns = 24;
    static constexpr int32_t GridRows = 16;
    static constexpr size_t GridCells = GridColumns * GridRows;
    static constexpr uint32_t PopEffectCount = 40;

    CPuffetManager();
    ~CPuffetManager() override;

    void CreatePopEffects();
    void LoadSounds();
    void Add(CPuffet* puffet) override;
    void AddOnAlternatePath(CPuffet* puffet);
    void Clear() override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void DrawLayers(uint32_t layerMask);
    void DrawPopEffects();

    void PopPuffet(CPuffet* puffet, std::vector<CPuffet*>& children, bool noChildren);
    void PopAll();
    void UpgradePuffet(CPuffet* puffet, std::vector<CPuffet*>& replacements);
    void PopOverkilledChildren(std::vector<CPuffet*>& children);
    void RebuildSpatialLists();

    CPuffet* FindFirstInRange(float x, float y, float radius);
    CPuffet* FindLastInRange(float x, float y, float radius);
    CPuffet* FindStrongestInRange(float x, float y, float radius);
    CPuffet* FindClosestInRange(float x, float y, float radius);
    void FindAllInRange(std::vector<CPuffet*>& out, float x, float y, float radius);
    // Every acceptable puffet whose collision circle touches the circle around (x, y): the search
    // of blasts, chains, spreads and arcs, which meet a puffet's body rather than its targeting reach.
    void GetPuffetsNear(std::vector<CPuffet*>& out, float x, float y, float radius);
    // The same puffets before the filter is asked (out is emptied first), in the same order, as
    // the grid has them where they are now: a search that settles on one of them asks
    // IsAcceptable about the few it would take, and reads only those puffets.
    void GetCandidatesNear(std::vector<CPuffetGridIndex::SEntry>& out, float x, float y, float radius);
    // Whether a query may pick the puffet: still in play, targetable and passing the filter set.
    bool IsAcceptable(const CPuffet& puffet) const;
    CPuffet* FindFirst();
    CPuffet* FindStrongest();
    void ForgetIfGone(CPuffet*& puffet) const;
    // Lets the projectile hit every puffet it touches, or passed through since its last position,
    // until it is spent: the grid cells around its path, then the large puffets.
    void CollideProjectile(CProjectile* projectile);

    static bool IsFurtherAlong(const CPuffet& a, const CPuffet& b);
    static bool IsStronger(const CPuffet& a, const CPuffet& b);

    // Callers with their own filter set it around a query and set it back after.
    void SetFilter(CTargetingFilter* filter)
    {
        CurrentFilter = filter ? filter : &DefaultFilter;
        CurrentPuffetFilter = typeid(*CurrentFilter) == typeid(CPuffetTargetingFilter)
                                  ? static_cast<CPuffetTargetingFilter*>(CurrentFilter)
                                  : nullptr;
    }
    CPuffetTargetingFilter& GetDefaultFilter() { return DefaultFilter; }

    void SetSpawnPath(CPath* path) { SpawnPath = path; }
    void SetAlternatePath(CPath* path) { AlternatePath = path; }
    void SetBossPath(CPath* path) { BossPath = path; }
    CPath* GetBossPath() const { return BossPath; }
    CPopEffectPool* GetPopEffects() const { return PopEffects.get(); }
    // Off in a game that nothing draws: the puffets' sprites then skip their animations, which
    // no rule of play reads.
    void SetSpritesAnimated(bool animated) { SpritesAnimated = animated; }
    // Off in a game that nothing draws: the puffets made then carry their pictures' outlines
    // (the extent that spacing and bounds read), without actors or animation.
    void SetSpritesDrawn(bool drawn) { SpritesDrawn = drawn; }
    bool AreSpritesDrawn() const { return SpritesDrawn; }
    CBlockPool& GetPool() { return Pool; }
    float GetCellWidth() const { return CellWidth; }
    float GetCellHeight() const { return CellHeight; }
    // The grid column of an x position (clamped to the grid).
    int32_t ColumnOf(float x) const;
    int32_t RowOf(float y) const;
    // A cell's puffets further along first, as of the last rebuild.
    CPuffetGridIndex::tEntries GetCellByDistance(int32_t column, int32_t row) const
    {
        return GridIndex.ByDistance(static_cast<size_t>(column * GridRows + row));
    }

private:
    struct SCellRange
    {
        int32_t FirstColumn, LastColumn, FirstRow, LastRow;
    };
    SCellRange CellsAround(float x, float y, float radius) const;
    // The cells of a box grown by one cell on every side.
    SCellRange CellsAroundBox(float minX, float minY, float maxX, float maxY) const;
    // A projectile's circle and the way it came since its last position.
    struct SProjectileSweep
    {
        explicit SProjectileSweep(const CProjectile& projectile);
        bool MayTouch(const CVec2& centre, float radius) const;
        bool Touches(const CVec2& centre, float radius) const;

        CVec2 Position;
        CVec2 Sweep; // the last position less the current one
        float Radius;
        CVec2 Low, High; // the box of the swept circle
    };
    // False once the projectile is spent.
    bool CollideInCell(int32_t cell, CProjectile& projectile, const SProjectileSweep& sweep);
    void CollideInLargeList(CProjectile& projectile, const SProjectileSweep& sweep);
    // Whether the projectile hit the puffet.
    bool TryHitWithProjectile(CPuffet& puffet, CProjectile& projectile, const SProjectileSweep& sweep);
    SCellRange AllCells() const { return {0, GridColumns - 1, 0, GridRows - 1}; }
    // Where a query reads its candidates: the grid index's copies while they are current, else
    // the puffets the index names that are still in play, read where they are now (the copies
    // are old once a puffet has moved since the rebuild).
    struct SStaleCandidates;
    struct SIndexCandidates;
    template <typename Query> auto OverCandidates(Query query);
    // What a query's radius is widened by: the definition's targeting reach or the puffet's body.
    enum class EReach
    {
        HitAddon,
        CollisionCircle
    };
    template <typename Source, EReach Reach = EReach::HitAddon>
    static bool IsInRange(const typename Source::tCandidate& candidate, float x, float y, float radius);
    template <EReach Reach> void FindAllReaching(std::vector<CPuffet*>& out, float x, float y, float radius);
    void PlaceNew(CPuffet* puffet, CPath* path);
    void PrefetchAhead(size_t index) const;
    bool StepPuffet(CPuffet* puffet, const GameTime& time);
    // A child or replacement takes the parent's place and memories.
    static void PlaceLikeParent(const CPuffet& parent, CPuffet& child, float distance);
    static void InheritMemory(const CPuffet& parent, CPuffet& child);
    static void InheritEffects(const CPuffet& parent, CPuffet& child, bool firstChild);
    CPuffetFactory* Factory() const;
    void PlayPopSound(uint32_t puffetType);
    void EraseAt(size_t index) { Objects.erase(Objects.begin() + static_cast<std::ptrdiff_t>(index)); }
    void SendEvent(IEvent&& event) const;
    // Out of play for good: deleted at the start of the next step.
    void RetirePuffet(CPuffet* puffet);
    struct SQuery
    {
        bool Ranged = false;
        float X = 0.0f, Y = 0.0f, Radius = 0.0f;
    };
    template <typename Source, typename Iterator, typename Better>
    typename Source::tCandidate* BestIn(Iterator first, Iterator last, typename Source::tCandidate* best,
                                        const SQuery& query, Better better) const;
    template <bool FromTail, typename Source, typename Better>
    CPuffet* BestOfDistance(Source source, const SCellRange& cells, const SQuery& query, Better better) const;
    template <typename Source>
    CPuffet* BestOfStrength(Source source, const SCellRange& cells, const SQuery& query) const;
    // Where a cell's walk of the first-by-distance query stands: At is in range of a ranged query.
    struct SCellCursor
    {
        const CPuffetGridIndex::SEntry* At;
        const CPuffetGridIndex::SEntry* End;
    };
    template <typename Source> CPuffet* FirstOf(const Source& source, const SCellRange& cells, const SQuery& query);
    CPuffet* FirstInIndex(const SIndexCandidates& source, const SCellRange& cells, const SQuery& query);
    template <typename Source, typename Visit>
    static void ForEachInCells(Source source, const SCellRange& cells, const SQuery& query, Visit visit);

    // Declared first, so that it goes after the other members (a block may outlive it).
    CBlockPool Pool;
    CTargetingFilter* CurrentFilter;
    // The current filter when it is a puffet filter, whose test needs no virtual call per rule.
    CPuffetTargetingFilter* CurrentPuffetFilter;
    CPuffetTargetingFilter DefaultFilter;
    float CellWidth = 0.0f;
    float CellHeight = 0.0f;
    int32_t PopSound = -1;
    int32_t VaziDestroySound = -1;
    CPath* SpawnPath = nullptr;
    CPath* AlternatePath = nullptr;
    CPath* BossPath = nullptr;
    bool SpritesAnimated = true;
    bool SpritesDrawn = true;
    std::unique_ptr<CPopEffectPool> PopEffects;
    std::vector<CPuffet*> RetiredPuffets;
    // The grid's puffets in both orders as of the last rebuild (the large ones in cell GridCells),
    // until the next rebuild. Projectiles read the cells' places and sizes from it however the
    // puffets moved since; queries only while it is current.
    CPuffetGridIndex GridIndex;
    std::vector<uint32_t> CellOfPuffet;
    // Reused every step so a step without pops allocates nothing.
    std::vector<CPuffet*> Arrivals;
    std::vector<SCellCursor> Cursors;
    std::vector<CPuffet*> ScratchChildren;
};
