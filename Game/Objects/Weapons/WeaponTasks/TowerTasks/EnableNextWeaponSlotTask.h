#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

struct SWeaponTaskReadContext;

// Hands over from its weapon's slot to the next one ("EnableNextWeaponSlot"), then ends.
class CEnableNextWeaponSlotTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    bool Loop = false;
    bool DisableCurrentSlot = false;
};
