#pragma once

#include <cstdint>
#include <memory>

class CWeapon;

// One place in a tower's weapon list: it owns its weapon, gives it its index and carries the
// enabled flag that upgrades, tasks and the tower's modifiers switch.
class CWeaponSlot
{
public:
    CWeaponSlot(std::unique_ptr<CWeapon> weapon, int32_t index);
    explicit CWeaponSlot(int32_t index);
    virtual ~CWeaponSlot();
    CWeaponSlot(const CWeaponSlot&) = delete;
    CWeaponSlot& operator=(const CWeaponSlot&) = delete;

    CWeapon* GetWeapon() const { return m_pWeapon.get(); }
    // Releases the current weapon first (unless it is the same one).
    void SetWeapon(std::unique_ptr<CWeapon> weapon);
    // A manually fired weapon is announced as removed before it is deleted.
    void ReleaseWeapon();

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    int32_t GetIndex() const { return m_Index; }

private:
    std::unique_ptr<CWeapon> m_pWeapon;
    bool m_Enabled = true;
    int32_t m_Index;
};
