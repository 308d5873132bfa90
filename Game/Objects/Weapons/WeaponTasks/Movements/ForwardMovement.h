#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"

#include <optional>

struct SPlayArea;

// A straight flight ("Forward"): optional speed decay per frame, a cut-off distance measured
// along the travelled path, and bouncing off the edges of the owner's play area (its half in
// split co-op) inset by a buffer. The common case for projectiles.
class CForwardMovement : public CWeaponTaskMovement
{
public:
    CForwardMovement();

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Speed" (required) and "CutOffDistance" scaled; "SpeedDecay", "KeepOnScreen",
    // "KeepOnScreenBuffer" (unscaled), "TerminateOnCutOffEnd", "Direction" [x, y].
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    // Places the task on the position (pulled inside the play area when it keeps on screen) with
    // the fixed direction, or the given one, normalised.
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void Process(const GameTime& time) override;

    float m_Speed = 0.0f;           // map units per second
    float m_SpeedDecay = 1.0f;      // factor per frame
    float m_CutOffDistance = -1.0f; // none at 0 or below
    float m_DistanceTravelled = 0.0f;
    float m_KeepOnScreenBuffer = 0.0f;
    CVec2 m_Direction;
    bool m_HasFixedDirection = false;
    bool m_KeepOnScreen = false;
    bool m_TerminateOnCutOffEnd = true;

private:
    // The bounds the task bounces inside, already inset; none without a play area to use.
    std::optional<SPlayArea> FindBounceBounds() const;
};
