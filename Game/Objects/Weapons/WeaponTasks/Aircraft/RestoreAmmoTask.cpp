/*
 * Adds Amount to the RemainingAmmo of weapons reached through a tower's slots. FireAt decides
 * whose slots are meant, then RestoreAmmo picks the way to share: a configured slot comes before
 * round robin, and round robin before the first enabled weapon. The task terminates even if there
 * was no tower or nothing to give.
 */
#include "Game/Objects/Weapons/WeaponTasks/Aircraft/RestoreAmmoTask.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <vector>

namespace
{
CWeapon* WeaponInSlot(const CBaseTower& tower, size_t index)
{
    const CWeaponSlot* slot = tower.GetWeaponSlot(index);
    return slot ? slot->GetWeapon() : nullptr;
}

// Unlimited ammunition (-1) is always full.
bool IsBelowTotal(const CWeapon& weapon)
{
    return weapon.RemainingAmmo < weapon.TotalAmmo;
}
} // namespace

std::unique_ptr<CWeaponTask> CRestoreAmmoTask::Clone() const
{
    return std::make_unique<CRestoreAmmoTask>(*this);
}

void CRestoreAmmoTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    CBaseTower* tower = GetTower();
    if (tower && Amount != 0)
    {
        CBaseTower* parent = tower->GetParentTower();
        // An aircraft without a parent falls back to its own weapons, and Proxied changes nothing
        // for a tower that is not an aircraft.
        CBaseTower& restored = Proxied && tower->m_Properties.IsAircraft && parent ? *parent : *tower;
        RestoreAmmo(restored);
    }
    Terminate();
}

void CRestoreAmmoTask::RestoreAmmo(CBaseTower& tower) const
{
    const size_t slots = tower.GetWeaponSlotCount();
    if (HasSlotIndex)
    {
        CWeapon* weapon = WeaponInSlot(tower, SlotIndex);
        if (weapon && IsBelowTotal(*weapon))
            weapon->RemainingAmmo += Amount;
        return;
    }
    // Stays at slot 0 when no weapon is enabled.
    uint32_t start = 0;
    for (size_t index = 0; index < slots; ++index)
        if (const CWeapon* weapon = WeaponInSlot(tower, index); weapon && weapon->Enabled)
        {
            start = static_cast<uint32_t>(index);
            break;
        }
    if (RoundRobin)
        RestoreRoundRobin(tower, start);
    else if (CWeapon* weapon = WeaponInSlot(tower, start))
        weapon->RemainingAmmo += Amount;
}

// One unit at a time round the slots from the start; a slot without a weapon counts as full.
void CRestoreAmmoTask::RestoreRoundRobin(CBaseTower& tower, uint32_t start) const
{
    const size_t slots = tower.GetWeaponSlotCount();
    std::vector<bool> full(slots, false);
    size_t fullCount = 0;
    int32_t left = Amount;
    // With Amount 5 and two weapons lacking 2 and 1, the units go first, second, first; then both
    // are marked full and the last 2 are dropped. Each pass spends a unit, marks a slot or skips a
    // marked one, so the loop ends. With no slots it never starts, which keeps the modulo from
    // dividing by zero. The weapon's Enabled flag affects only the starting slot.
    for (size_t step = start; left > 0 && fullCount < slots; ++step)
    {
        const size_t index = step % slots;
        if (full[index])
            continue;
        CWeapon* weapon = WeaponInSlot(tower, index);
        if (weapon && IsBelowTotal(*weapon))
        {
            ++weapon->RemainingAmmo;
            --left;
            continue;
        }
        full[index] = true;
        ++fullCount;
    }
}

void CRestoreAmmoTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    reader.ReadIfPresent(Proxied, "Proxied");
    if (context.Mode == eTaskReadMode::New)
        reader.Read(Amount, "Amount");
    else
        reader.ReadIfPresent(Amount, "Amount");
    reader.ReadIfPresent(RoundRobin, "RoundRobin");
    // The flag, not the number, selects the single-slot way: SlotIndex has a usable default that
    // must not count as configured.
    if (reader.ReadIfPresent(SlotIndex, "SlotIndex"))
        HasSlotIndex = true;
}
