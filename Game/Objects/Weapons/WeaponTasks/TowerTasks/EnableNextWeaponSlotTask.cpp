/*
 * Finds the slot that holds the firing weapon and enables the one after it, optionally switching
 * the first one off. It all happens in a single FireAt call.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/EnableNextWeaponSlotTask.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

std::unique_ptr<CWeaponTask> CEnableNextWeaponSlotTask::Clone() const
{
    return std::make_unique<CEnableNextWeaponSlotTask>(*this);
}

void CEnableNextWeaponSlotTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    CBaseTower* tower = GetTower();
    CWeaponSlot* current = tower ? tower->FindWeaponSlot(GetWeapon()) : nullptr;
    if (current)
    {
        const size_t count = tower->GetWeaponSlotCount();
        size_t next = static_cast<size_t>(tower->GetWeaponSlotIndex(current)) + 1;
        // With three slots, firing from slot 2 gives 3, which wraps to 0. Without Loop the 3 is
        // passed on, and a slot is enabled only if the tower returns one.
        if (Loop)
            next %= count;
        // Disabling comes first: on a looping tower with one slot the next slot is the current
        // one, and it must end enabled.
        if (DisableCurrentSlot)
            current->SetEnabled(false);
        if (CWeaponSlot* slot = tower->GetWeaponSlot(next))
            slot->SetEnabled(true);
    }
    Terminate();
}

void CEnableNextWeaponSlotTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    context.Reader->ReadIfPresent(Loop, "Loop");
    context.Reader->ReadIfPresent(DisableCurrentSlot, "DisableCurrentSlot");
}
