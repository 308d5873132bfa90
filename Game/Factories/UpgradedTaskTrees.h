#pragma once

#include "Game/Factories/WeaponTaskTree.h"
#include "Utilities/JsonSpirit.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// A weapon definition's task upgrades: per upgrade path, the "TaskUpgrade" arrays in the order
// weapons first reached each count, and per pair of counts (a, b) the task tree with the first
// a path-0 and b path-1 arrays applied, built once. A tree is published only whole and never
// changes afterwards (skins aside), so any thread may read a found tree without a lock; the
// lists and the building share one mutex, so the caching thread and the game thread may both
// upgrade and build.
class CUpgradedTaskTrees
{
public:
    static constexpr uint32_t MaxCount = 4;
    static constexpr uint32_t Side = MaxCount + 1;
    // Applies one "TaskUpgrade" array to a tree being built.
    using tApplyArray = std::function<void(const json_spirit::mArray& taskUpgrade, SWeaponTaskNode& tree)>;
    // Runs on a whole tree (one just built, or each built one).
    using tVisitTree = std::function<void(SWeaponTaskNode& tree)>;

    CUpgradedTaskTrees();
    ~CUpgradedTaskTrees();
    CUpgradedTaskTrees(const CUpgradedTaskTrees&) = delete;
    CUpgradedTaskTrees& operator=(const CUpgradedTaskTrees&) = delete;

    // Takes the other's lists and clones of its built trees (a deep factory copy).
    void CopyFrom(const CUpgradedTaskTrees& other);

    // A weapon's count on the path has become count: the first weapon to get there gives the
    // path its array for that count, later ones share it. False (nothing kept) past MaxCount.
    bool Donate(uint32_t path, uint32_t count, const json_spirit::mArray& taskUpgrade);
    size_t GetArrayCount(uint32_t path) const;

    // The built tree of the pair, null until built. Counts past MaxCount read as MaxCount.
    const SWeaponTaskNode* Find(uint32_t countA, uint32_t countB) const
    {
        return m_Trees[Slot(countA, countB)].load(std::memory_order_acquire);
    }
    // The tree of the pair: found, or cloned from base with the path-0 arrays and then the path-1
    // arrays applied in list order, finished, and published.
    const SWeaponTaskNode& Build(uint32_t countA, uint32_t countB, const SWeaponTaskNode& base,
                                 const tApplyArray& apply, const tVisitTree& finish);
    // Each built tree in turn (a projectile skin swaps their pictures); no tree is built meanwhile.
    void ForEachBuilt(const tVisitTree& visit);

private:
    static size_t Slot(uint32_t countA, uint32_t countB)
    {
        return std::min(countA, MaxCount) * Side + std::min(countB, MaxCount);
    }
    void Clear();

    mutable std::mutex m_Mutex;
    std::array<std::vector<json_spirit::mArray>, 2> m_Arrays;
    std::array<std::atomic<SWeaponTaskNode*>, Side * Side> m_Trees{}; // owned
};
