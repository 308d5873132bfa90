#pragma once

#include "Game/Objects/Geometry/MotionCurve.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"
#include "Utilities/JsonSpirit.h"

#include <vector>

// Follows a chain of cubic Bezier curves ("MotionCurve") laid out relative to the launch point,
// turned by the launch direction (and "AngleOffset") and sized by its length. The chain may run
// again as many times as the task's curve-loop modifiers allow.
class CMotionCurveMovement : public CWeaponTaskMovement
{
public:
    CMotionCurveMovement();

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Speed" (required, scaled), "TerminateAtEndOfCurve" (required), "ScaleCurvesByDirection",
    // "RandomDelay", "AngleOffset", "Curves" (required): arrays of at least four points [x, y],
    // which replace the whole list.
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void Process(const GameTime& time) override;

    std::vector<CMotionCurve> m_Curves;
    uint32_t m_CurrentCurve = 0;
    int32_t m_LoopsDone = 0;
    float m_AngleOffset = 0.0f; // radians
    CVec2 m_Origin;
    float m_Speed = 0.0f; // map units per second, in the curves' own length measure
    float m_DistanceOnCurve = 0.0f;
    bool m_TerminateAtEndOfCurve = false;
    bool m_RotateCurvesByDirection = true;
    bool m_ScaleCurvesByDirection = true;
    float m_RandomDelay = 0.0f; // seconds
    float m_Delay = 0.0f;
    float m_Waited = 0.0f;

private:
    void ReadCurves(const json_spirit::mArray& curves);
    // One frame along the current curve; moves on to the next one at its end.
    void FollowCurrentCurve(float step);
    // Every curve is done: the chain starts again while loops remain, else the task's course ends.
    void FinishChain();
};
