#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <vector>

struct SWeaponTaskReadContext;

// Turns sub-tasks of its weapon on and off ("ChangeSubtaskEnabled"): enabling first, then
// disabling, so an index in both lists ends disabled. Then ends.
class CChangeSubtaskEnabledTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    std::vector<uint32_t> ToEnable;
    std::vector<uint32_t> ToDisable;
};
