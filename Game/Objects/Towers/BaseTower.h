#pragma once

#include <cstdint>

class CPuffet;

// The tower last credited with popping a puffet: its type and its upgrade word.
struct SPoppedByTower
{
    uint64_t TowerType = 0;
    uint32_t UpgradeWord = 0;

    bool operator==(const SPoppedByTower&) const = default;
};

// A tower on the map, as far as puffets and their effects meet it: its type and levels, the
// pops it is credited with and the count of holders that keep it alive.
class CBaseTower
{
public:
    explicit CBaseTower(int32_t playerSlot);
    virtual ~CBaseTower();
    CBaseTower(const CBaseTower&) = delete;
    CBaseTower& operator=(const CBaseTower&) = delete;

    // Counts pops; a child tower also credits its parent, and the first tower without a parent
    // marks the puffet as popped by it.
    virtual void AddPops(uint32_t count, CPuffet* puffet);

    void AddReference() { ++m_ReferenceCount; }
    void RemoveReference() { --m_ReferenceCount; }
    int32_t GetReferenceCount() const { return m_ReferenceCount; }

    uint32_t GetPopCount() const { return m_PopCount; }
    void SetPopCount(uint32_t pops) { m_PopCount = pops; }

    // One more upgrade on path 0 (A) or 1 (B); other paths are ignored.
    void RaiseUpgradeLevel(uint32_t path);
    int32_t GetUpgradeLevel(uint32_t path) const { return path < 2 ? m_UpgradeLevels[path] : 0; }
    // The upgrade pair in one word: path A's level in the high byte, path B's in the low one.
    uint32_t GetUpgradeWord() const { return m_UpgradeWord; }

    // The tower that launched this one (aircraft, spawned helpers); null for a placed tower.
    // Held with a reference while set.
    void SetParentTower(CBaseTower* parent);
    CBaseTower* GetParentTower() const { return m_pParentTower; }

    // The tower's own minimal-standard generator (state × 48271 mod 2^31 − 1): its weapons,
    // tasks and modifiers draw from it, so partners who seed a tower alike draw alike.
    uint32_t NextRandom()
    {
        m_RandomState = static_cast<uint32_t>((uint64_t(m_RandomState) * 48271u) % 2147483647u);
        return m_RandomState;
    }

    uint64_t m_TowerType = 0;
    int32_t m_PlayerSlot = 0;
    uint32_t m_MoneySpent = 0;

private:
    CBaseTower* m_pParentTower = nullptr;
    int32_t m_UpgradeLevels[2] = {0, 0};
    uint32_t m_UpgradeWord = 0;
    uint32_t m_PopCount = 0;
    int32_t m_ReferenceCount = 0;
    uint32_t m_RandomState = 1;
};
