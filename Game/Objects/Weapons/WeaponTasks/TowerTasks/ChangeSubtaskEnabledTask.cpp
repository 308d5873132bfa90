/*
 * Changes which sub-tasks of its own weapon are enabled, using two index lists read with the
 * definition. The work is done within FireAt, so the task never waits for a frame.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerTasks/ChangeSubtaskEnabledTask.h"

#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

std::unique_ptr<CWeaponTask> CChangeSubtaskEnabledTask::Clone() const
{
    return std::make_unique<CChangeSubtaskEnabledTask>(*this);
}

void CChangeSubtaskEnabledTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    if (CWeapon* weapon = GetWeapon())
    {
        for (const uint32_t index : ToEnable)
            weapon->EnableSubtask(index);
        for (const uint32_t index : ToDisable)
            weapon->DisableSubtask(index);
    }
    // Without a weapon there is nothing to switch, and the task still ends.
    Terminate();
}

void CChangeSubtaskEnabledTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    // Both keys are optional; an absent list stays empty and switches nothing.
    context.Reader->ReadIfPresent(ToEnable, "ToEnable");
    context.Reader->ReadIfPresent(ToDisable, "ToDisable");
}
