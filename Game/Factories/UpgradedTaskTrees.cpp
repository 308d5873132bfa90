/*
 * Builds and keeps task trees by pair of upgrade counts. Donate collects the arrays; Build clones
 * the base tree, applies them and publishes the result in an atomic slot, which owns the tree
 * until Clear frees it.
 */
#include "Game/Factories/UpgradedTaskTrees.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

CUpgradedTaskTrees::CUpgradedTaskTrees() = default;

CUpgradedTaskTrees::~CUpgradedTaskTrees()
{
    Clear();
}

// Takes no lock, because CopyFrom calls it with m_Mutex held and a std::mutex cannot be locked
// twice by one thread. References to trees handed out earlier end here.
void CUpgradedTaskTrees::Clear()
{
    for (auto& tree : m_Trees)
        delete tree.exchange(nullptr, std::memory_order_acq_rel);
}

void CUpgradedTaskTrees::CopyFrom(const CUpgradedTaskTrees& other)
{
    // Locking both in one step avoids a deadlock when two threads copy in opposite directions.
    std::scoped_lock lock(m_Mutex, other.m_Mutex);
    Clear();
    m_Arrays = other.m_Arrays;
    for (size_t i = 0; i < m_Trees.size(); ++i)
        if (const SWeaponTaskNode* tree = other.m_Trees[i].load(std::memory_order_acquire))
            m_Trees[i].store(tree->Clone(nullptr).release(), std::memory_order_release);
}

void CUpgradedTaskTrees::ForEachBuilt(const tVisitTree& visit)
{
    std::lock_guard lock(m_Mutex);
    for (auto& tree : m_Trees)
        if (SWeaponTaskNode* built = tree.load(std::memory_order_acquire))
            visit(*built);
}

bool CUpgradedTaskTrees::Donate(uint32_t path, uint32_t count, const json_spirit::mArray& taskUpgrade)
{
    if (path >= m_Arrays.size() || count == 0 || count > MaxCount)
        return false;
    std::lock_guard lock(m_Mutex);
    std::vector<json_spirit::mArray>& arrays = m_Arrays[path];
    // With one array held, a first call with count 2 appends; the next weapon's call with count 2
    // finds two, adds nothing and still returns true.
    if (arrays.size() < count)
        arrays.push_back(taskUpgrade);
    return true;
}

size_t CUpgradedTaskTrees::GetArrayCount(uint32_t path) const
{
    std::lock_guard lock(m_Mutex);
    return path < m_Arrays.size() ? m_Arrays[path].size() : 0;
}

const SWeaponTaskNode& CUpgradedTaskTrees::Build(uint32_t countA, uint32_t countB,
                                                 const SWeaponTaskNode& base, const tApplyArray& apply,
                                                 const tVisitTree& finish)
{
    std::lock_guard lock(m_Mutex);
    std::atomic<SWeaponTaskNode*>& slot = m_Trees[Slot(countA, countB)];
    if (const SWeaponTaskNode* built = slot.load(std::memory_order_acquire))
        return *built;
    std::unique_ptr<SWeaponTaskNode> tree = base.Clone(nullptr);
    const uint32_t counts[2] = {countA, countB};
    for (uint32_t path = 0; path < 2; ++path)
    {
        const std::vector<json_spirit::mArray>& arrays = m_Arrays[path];
        // A count of 6 is held to 4, and with three arrays at hand three are applied.
        const size_t applied = std::min<size_t>(std::min(counts[path], MaxCount), arrays.size());
        for (size_t i = 0; i < applied; ++i)
            apply(arrays[i], *tree);
    }
    finish(*tree);
    // Until here the unique_ptr owns the tree, so an exception from apply or finish frees it and
    // leaves the slot null for a later call.
    SWeaponTaskNode* published = tree.release();
    slot.store(published, std::memory_order_release);
    return *published;
}
