#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"

// Flies to a fixed point ("GoToTarget"): where its target was at launch, and after each hit the
// nearest puffet it has not hit yet within its next-target range. It stops on the point and
// ends its task there; with nothing left to go to it may end at once.
class CGoToTargetMovement : public CWeaponTaskMovement
{
public:
    CGoToTargetMovement();

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Speed", "NextTargetRange" (both scaled) and "DestroyWhenNoTarget", all required.
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    // The goal becomes the target's position; without a target the goal stays as it was. The
    // task is neither moved nor turned.
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void Process(const GameTime& time) override;
    void ResetTarget(CPuffet* hit) override;

    float m_Speed = 0.0f;           // map units per second
    float m_NextTargetRange = 0.0f; // map units
    CVec2 m_Goal;
    bool m_DestroyWhenNoTarget = false;

private:
    // Within reach of the goal this close, squared, the task has arrived.
    static constexpr float ArrivalDistanceSquared = 0.001f;
};
