#pragma once

#include "Game/Managers/ObjectManager.h"
#include "Game/Objects/TargetingFilter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CBaseTower;
class CTowerStatModifier;
class IBasePointers;
struct SGameNetTick;

// Owns the towers of the game being played. Live towers are processed and drawn in draw order;
// towers also wait as pending (being placed: drawn, not processed), deferred (made by tasks:
// added by the next Process once the add-deferred flag is set) or timed (added when the game
// clock reaches their time; a negative time waits). Every added tower stays in the all-towers
// list, which holds one reference, until its count drops below 1: removal and deletion are two
// steps so a tower that died this frame stays valid for every holder. Main thread only.
class CTowerManager : public ObjectManager<CBaseTower*>
{
public:
    struct STimedTower
    {
        float Time = 0.0f;
        CBaseTower* Tower = nullptr;
    };

    CTowerManager() = default;
    ~CTowerManager() override;

    // Appends to the live and all-towers lists and announces the tower; the placing code sorts.
    void Add(CBaseTower* tower) override;
    // Lets go of the live, pending, timed and deferred towers and deletes what is released.
    void Clear() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    virtual void AddPending(CBaseTower* tower);
    void RemovePending(CBaseTower* tower);
    void ClearPending() { m_Pending.clear(); }
    void AddDeferred(CBaseTower* tower);
    // Set by the code that queues deferred towers; read and cleared by the next Process.
    void SetAddDeferred(bool addDeferred) { m_AddDeferred = addDeferred; }
    bool GetAddDeferred() const { return m_AddDeferred; }
    // A null tower is ignored; a negative time never becomes due by itself. A building animation
    // stands over the tower (or its first aircraft) until it is built.
    void AddTimed(CBaseTower* tower, float time);
    // Drops the tower's entry and its building animation; the tower is kept. False when the
    // tower was not waiting here.
    bool RemoveTimed(CBaseTower* tower);
    // Deletes every timed tower.
    void ClearTimed();

    void SortTowers();
    // Water platforms first, then by y.
    static bool IsDrawnBefore(const CBaseTower* a, const CBaseTower* b);
    void HideAllRanges();

    CBaseTower* FindTowerById(int32_t id) const;
    CBaseTower* FindTimedTowerById(int32_t id) const;
    // The tower whose footprint (with a 20-unit margin) holds the point and whose centre is
    // nearest to it.
    CBaseTower* GetTowerAtPoint(bool includeShowingRange, bool localOnly, float x, float y) const;
    static bool HitTestTower(const CBaseTower& tower, float& squaredDistance, float x, float y, float scale,
                             float margin);
    static bool FootprintsOverlap(const CBaseTower& a, const CBaseTower& b);
    // Against every other live or timed tower that may not be overlapped.
    bool OverlapsAnyTower(const CBaseTower& tower) const;
    // Append the live towers passing the tower filter strictly inside the circle, or inside the
    // rectangle of that size centred on (x, y).
    void GetTowersInRange(std::vector<CBaseTower*>& out, float x, float y, float radius) const;
    void GetTowersInRect(std::vector<CBaseTower*>& out, float x, float y, float width, float height) const;
    // The live towers, most money spent first.
    void GetTowersByMoneySpent(std::vector<CBaseTower*>& out) const;
    uint32_t CountPlacedTowers() const;
    uint32_t CountTowersOfType(uint64_t type) const;
    CTowerTargetingFilter& GetTowerFilter() { return m_TowerFilter; }

    // What the tower costs to buy under the game's rules (its type's base cost through its own
    // price modifiers); -1 without rules or a definition of its type.
    int32_t GetTowerPrice(const CBaseTower& tower) const;
    // What the tower's next upgrade on the path costs under the game's rules; -1 without rules,
    // a definition, or a next upgrade on that path.
    int32_t GetUpgradePrice(const CBaseTower& tower, uint32_t path) const;
    // Path 0 is A, 1 is B; false (logged, nothing charged) when the upgrade cannot be applied.
    bool UpgradeTower(CBaseTower* tower, uint32_t path, bool chargeMoney);
    // An agent placed: its type (a Pro type counts for its plain form) gains experience and
    // becomes its Pro form in the inventory at its first path-A gateway.
    void AddTowerExperience(uint64_t type, uint32_t amount);
    // After a round: shares the amount among the local player's tower types by money spent.
    void DistributeExperience(int32_t round, uint32_t amount);

    // The manual-weapon tip once for every enabled hand-fired weapon, except on the squirrels.
    void SendManualWeaponTips(const CBaseTower& tower) const;

    void LoadSounds();
    void PlaySellSound() const;
    void PlayPlaceSound() const;

    // The touch highlights the tower under it and aims the local manual-passive towers.
    void ProcessInput(const IBasePointers& pointers);
    // The changed aim of every live tower of the local player.
    void CollectSyncUpdates(SGameNetTick& tick);

    // Rebuilds priority level 0 of the tower's stack from the tower-modifier tasks covering it.
    void RefreshAuraLevel(CBaseTower& tower);
    // Per stat, the first modifier's change when it changes it, else the second's: two equal
    // auras do not add up.
    static CTowerStatModifier MergeAuraModifiers(const CTowerStatModifier& first,
                                                 const CTowerStatModifier& second);

    const std::vector<CBaseTower*>& GetLiveTowers() const { return Objects; }
    const std::vector<CBaseTower*>& GetPendingTowers() const { return m_Pending; }
    const std::vector<CBaseTower*>& GetDeferredTowers() const { return m_Deferred; }
    const std::vector<STimedTower>& GetTimedTowers() const { return m_Timed; }
    const std::vector<CBaseTower*>& GetAllTowers() const { return m_AllTowers; }
    CBaseTower* GetHighlightedTower() const { return m_pHighlighted; }

protected:
    // The aircraft manager shows none: a waiting tower's animation stands on its first aircraft.
    bool m_ShowsBuildingAnimations = true;

private:
    // The tips an upgrade of a local player's tower raises.
    void SendUpgradeTips(const CBaseTower& tower) const;
    bool ProcessTimedTowers(const GameTime& time);
    // A timed tower is built: it joins the game, and its aircraft waiting with it join theirs.
    void AddBuiltTower(CBaseTower& tower);
    void GiveBuildingAnimation(CBaseTower& tower) const;
    void ProcessLiveTowers(const GameTime& time);
    // True when a tower was deleted.
    bool DeleteReleasedTowers();
    bool AddDeferredTowers();
    void DropDyingTimedTower(const STimedTower& entry);
    void SendTowerEvent(class CBaseTowerEvent&& event) const;
    int32_t LocalPlayer() const;

    std::vector<CBaseTower*> m_Pending;
    std::vector<CBaseTower*> m_Deferred;
    std::vector<STimedTower> m_Timed;
    std::vector<CBaseTower*> m_AllTowers;
    CTowerTargetingFilter m_TowerFilter;
    bool m_AddDeferred = false;
    CBaseTower* m_pHighlighted = nullptr;
    int32_t m_SellSound = -1;
    int32_t m_PlaceSound = -1;
    int32_t m_UpgradeSound = -1;
    int32_t m_LevelUpSound = -1;
};
