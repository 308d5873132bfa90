#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"

// Orbits the task's tower ("RotateAroundTower") at a fixed radius, following the tower when it
// moves, until its weapon goes or, optionally, one full turn is done.
class CRotateAroundTowerMovement : public CWeaponTaskMovement
{
public:
    CRotateAroundTowerMovement();

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Offset", "InitialAngle", "Speed" (all required, unscaled), "TerminateOnCompletedRevolution".
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void Process(const GameTime& time) override;

    float m_Angle = 0.0f;        // degrees
    float m_Offset = 0.0f;       // orbit radius, map units
    float m_Speed = 0.0f;        // degrees per second
    float m_InitialAngle = 0.0f; // degrees
    bool m_TerminateOnCompletedRevolution = false;

private:
    void PlaceOnOrbit();

    // Where a task without a tower orbits: its launch point.
    CVec2 m_LaunchPosition;
};
