#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

struct SWeaponTaskReadContext;

// Switches one slot of its tower on or off ("EnableWeaponSlot"), then ends.
class CEnableWeaponSlotTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    int32_t SlotIndex = 0;
    bool Enable = true;
};
