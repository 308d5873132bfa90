/*
 * Sets one slot of the firing tower, chosen by a fixed index from the definition, to the wanted
 * state. A missing tower or slot changes nothing, and the task ends either way.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/EnableWeaponSlotTask.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

std::unique_ptr<CWeaponTask> CEnableWeaponSlotTask::Clone() const
{
    return std::make_unique<CEnableWeaponSlotTask>(*this);
}

void CEnableWeaponSlotTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    if (CBaseTower* tower = GetTower())
        if (CWeaponSlot* slot = tower->GetWeaponSlot(static_cast<uint32_t>(SlotIndex)))
            slot->SetEnabled(Enable);
    Terminate();
}

void CEnableWeaponSlotTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    // The key is read as unsigned while the field is signed, so the value passes through a local.
    uint32_t slot = static_cast<uint32_t>(SlotIndex);
    context.Reader->Read(slot, "SlotIndex");
    SlotIndex = static_cast<int32_t>(slot);
    // Enable may be left out; the slot is then switched on.
    context.Reader->ReadIfPresent(Enable, "Enable");
}
