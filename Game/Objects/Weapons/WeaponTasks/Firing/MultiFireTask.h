#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

struct SWeaponTaskReadContext;

// Fires its children several times in a fan ("MultiFire"): all shots at once or one per shot
// delay, from the firing point or from offsets around it, optionally picking a new puffet for
// every shot. Ends on the frame after its last shot.
class CMultiFireTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;
    // Settings and state; the children and acquired puffets of a template are empty.
    CMultiFireTask(const CMultiFireTask& source);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    CPuffet** GetTargetPtr() override { return &Target; }
    void ReadKeys(const SWeaponTaskReadContext& context);

    float CurrentAngle = 0.0f;   // degrees
    float AngleIncrement = 0.0f; // degrees
    uint32_t ShotsLeft = 0;
    float ShotDelay = -1.0f; // at or below 0: every shot at once
    bool AimAtTarget = true;
    bool AcquireTarget = false;
    bool MarkIDForProjectiles = false;
    bool AimOffsetsAtTarget = false;
    uint32_t MarkId = 0;
    // The id of the target marked at firing when it keeps no ring of ids ("VAZI" and bigger).
    uint32_t MarkedBigTarget = 0;
    float ShotTimer = 0.0f;
    CPuffet* Target = nullptr;
    CVec2 Direction;
    std::vector<CVec2> Offsets;
    std::vector<float> OffsetAngles; // radians in [0, 2 pi), one per offset

private:
    void FireBurst(uint32_t shots, CVec2 position, CVec2 direction);
    // The nearest puffet in the weapon's range not yet acquired; null (and no shots left) when
    // there is none.
    CPuffet* AcquireNextTarget();
    void AddOffset(CVec2 offset);
    // A clone of a child for one shot; projectiles of a marked task share its id.
    std::unique_ptr<CWeaponTask> MakeShot(const CWeaponTask& child) const;

    std::set<CPuffet*> m_Acquired; // membership only
    std::vector<std::unique_ptr<CWeaponTask>> m_Children;
};
