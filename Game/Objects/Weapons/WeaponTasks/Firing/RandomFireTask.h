#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>

struct SWeaponTaskReadContext;

// Fires its children once at a random spot around where it was fired ("RandomFire"), after an
// optional random wait, optionally snapped to the path or to a spot where a tower could stand.
// Draws from a generator of its own, seeded from the tower's.
class CRandomFireTask : public CWeaponTask
{
public:
    // Spots further than this from the path are no path spots; the reach is shortened by it.
    static constexpr float PathSnapDistance = 15.0f;
    static constexpr int32_t PathAttempts = 102;
    static constexpr int32_t PlacementAttempts = 31;

    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    CPuffet** GetTargetPtr() override { return &Target; }
    void ReadKeys(const SWeaponTaskReadContext& context);

    // The next value of the task's generator, as a fraction in [0, 1).
    float Draw();
    // A random offset of the task's reach and minimum range.
    CVec2 RandomOffset();

    CPuffet* Target = nullptr;
    bool OnlyTargetPathLocations = false;
    bool OnlyTargetPlacementLocations = false;
    bool FireFullRange = false;
    uint64_t PlacementTowerType = 0;
    bool TargetIsWeaponTaskOrigin = false;
    float Range = 10.0f;
    float MinimumRange = 0.0f;
    float WaitLow = 0.0f;
    float WaitHigh = 0.0f;
    float Wait = 0.0f;
    CVec2 FirePosition;
    int32_t Seed = 1;

private:
    void FireNow();
    // The offset moved onto the nearest path point, when one is near enough to a drawn spot.
    CVec2 SnapToPath(CVec2 from, CVec2 offset);
    CVec2 SnapToPlacement(CVec2 from, CVec2 offset);
};
