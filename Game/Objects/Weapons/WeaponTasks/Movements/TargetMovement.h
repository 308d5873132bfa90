#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/PuffetObservingMovement.h"

// A homing flight ("Target"): the task turns towards its target by at most its turn speed,
// finds a new target by the target mode within its range and seek angle when it has none, and
// ends after its cut-off distance. With "ActivateCutOffFromSpotter" a task launched on a
// spotter's sighting counts its distance only from entering the spotter's range or its first hit.
class CTargetMovement : public CPuffetObservingMovement
{
public:
    CTargetMovement();

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "TargetRange", "TurnSpeed", "Speed", "CutOffDistance" (scaled) and "SeekAngle", all
    // required; "TargetMode" (tower target-mode names), "TerminateOnNoTarget", "SeekNewTarget",
    // "ActivateCutOffFromSpotter".
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    // Keeps the given target only when it lies within the seek angle of the direction.
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void Process(const GameTime& time) override;
    void ResetTarget(CPuffet* hit) override;
    void LoseTarget() override;

    // The best candidate by the target mode around the task, within range and seek angle, through
    // the weapon's targeting filter; null when none or for a mode that picks no target here.
    CPuffet* FindTarget() const;

    float m_TargetRange = 0.0f; // map units
    float m_SeekAngle = 0.0f;   // degrees either side of the direction
    float m_TurnSpeed = 0.0f;   // degrees per second
    float m_Speed = 0.0f;       // map units per second
    CVec2 m_Direction;
    uint32_t m_TargetMode = 1;        // "First"
    float m_DistanceTravelled = 0.0f; // -1 while waiting for the spotter's range
    float m_CutOffDistance = -1.0f;   // none at 0 or below
    bool m_TerminateOnNoTarget = false;
    bool m_SeekNewTarget = false;
    bool m_ActivateCutOffFromSpotter = false;
    CVec2 m_SpotterPosition;
    float m_SpotterRangeSquared = 0.0f;

protected:
    void OnTargetPopped(const CPuffetPoppedEvent& event) override;
    void OnTargetUpgraded(const CPuffetUpgradedEvent& event) override;

private:
    bool IsWithinSeekAngle(const CVec2& puffetPosition) const;
    // Turns the direction towards the point by at most the frame's turn.
    void SteerTowards(const CVec2& point, float seconds);
    void CountDistance(float step);
};
