#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

struct SWeaponTaskReadContext;

// Gives ammunition back to the weapons of its tower, or of the tower its aircraft belongs to
// ("RestoreAmmo"): to one slot, shared a unit at a time round the slots, or all to the first
// enabled weapon. Ends at once.
class CRestoreAmmoTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    // Restores the parent's ammunition when the task's tower is an aircraft.
    bool Proxied = false;
    int32_t Amount = 0;
    bool RoundRobin = false;
    bool HasSlotIndex = false;
    uint32_t SlotIndex = 2;

private:
    void RestoreAmmo(CBaseTower& tower) const;
    void RestoreRoundRobin(CBaseTower& tower, uint32_t start) const;
};
