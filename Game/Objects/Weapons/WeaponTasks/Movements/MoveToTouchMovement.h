#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"

class CGameSystemPointers;

// Flies towards the point the player has set for the tower by touch ("MoveToTouch") and stays
// there; it never ends its task. While started it counts itself among the touch-following
// tasks on the registry, which the HUD reads.
class CMoveToTouchMovement : public CWeaponTaskMovement
{
public:
    CMoveToTouchMovement();
    ~CMoveToTouchMovement() override;

    // Not counted: only a started movement counts itself.
    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Speed" (required, scaled).
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void Process(const GameTime& time) override;

    float m_Speed = 0.0f; // map units per second
    CVec2 m_Goal;         // the screen's centre until the tower gives its touch point

private:
    CMoveToTouchMovement(const CMoveToTouchMovement& source);

    CGameSystemPointers* m_pCountedOn = nullptr; // the registry whose count this one raised
};
