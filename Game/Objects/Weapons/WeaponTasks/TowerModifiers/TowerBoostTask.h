#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

struct SWeaponTaskReadContext;

// Triggers the player's tower-boost power from another weapon's tasks ("TowerBoost"): the game
// screen's dummy tower fires its "TowerBoost" weapon at once, which is then ready again 30 s
// later at the latest. The task stays until the game's tasks are cleared.
class CTowerBoostTask : public CWeaponTask
{
public:
    // How much sooner than a full cooldown the boost is ready again.
    static constexpr float CooldownCut = 30.0f;

    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    // Without a game screen nothing happens; a boost weapon whose own tasks boost again does not
    // fire itself a second time.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}
};
