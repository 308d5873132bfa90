/*
 * Moves a task along a chain of curves whose points are offsets from the launch position. ReadKeys
 * builds the curves, Start turns and scales this instance's curves in place, and Process waits out
 * an optional delay before passing each frame's step to FollowCurrentCurve. Once m_CurrentCurve
 * runs past the last curve, FinishChain either rewinds for another pass or ends the movement.
 * Because Start changes the curves themselves, a second Start on the same instance would turn and
 * scale them again.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/MotionCurveMovement.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/MovementKeys.h"
#include "Math/MathHelper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
constexpr const char* CurvesKey = "Curves";
constexpr float TowerRandomRange = 2147483648.0f; // 2^31

// The direction's angle in radians, from 0 to 2 pi.
float CurveTurnOf(const CVec2& direction)
{
    // ATan2 is negative for directions with a negative y: (0, -1) gives -pi/2, which becomes 3
    // pi/2.
    auto angle = static_cast<float>(MathHelper::ATan2(direction.y, direction.x));
    return angle < 0.0f ? angle + 2.0f * MathHelper::Pi : angle;
}
} // namespace

CMotionCurveMovement::CMotionCurveMovement() : CWeaponTaskMovement(MovementType::MotionCurve) {}

std::unique_ptr<CWeaponTaskMovement> CMotionCurveMovement::Clone() const
{
    return std::make_unique<CMotionCurveMovement>(*this);
}

void CMotionCurveMovement::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    {
        CScaledMovementKeys scaled{reader};
        reader.Read(m_Speed, "Speed");
    }
    reader.Read(m_TerminateAtEndOfCurve, "TerminateAtEndOfCurve");
    reader.ReadIfPresent(m_ScaleCurvesByDirection, "ScaleCurvesByDirection");
    reader.ReadIfPresent(m_RandomDelay, "RandomDelay");
    reader.ReadIfPresent(m_AngleOffset, "AngleOffset");
    json_spirit::mArray curves;
    const bool present = reader.ReadIfPresent(curves, CurvesKey);
    if (!present && !reader.Optional)
        reader.Read(curves, CurvesKey); // throws: missing, or not an array
    // When the key is absent and the reader is optional, the curves already held stay as they are.
    if (present)
        ReadCurves(curves);
}

void CMotionCurveMovement::ReadCurves(const json_spirit::mArray& curves)
{
    // Built aside and moved in at the end, so a malformed curve that throws leaves m_Curves
    // untouched.
    std::vector<CMotionCurve> read;
    read.reserve(curves.size());
    for (const json_spirit::mValue& curve : curves)
    {
        if (curve.type() != json_spirit::array_type || curve.get_array().size() < 4)
            throw JSON_IncompatibleTypeException(CurvesKey, "array of four points");
        const json_spirit::mArray& points = curve.get_array();
        CVec2 control[4];
        // Points after the fourth are ignored.
        for (size_t i = 0; i < 4; ++i)
        {
            if (points[i].type() != json_spirit::array_type)
                throw JSON_IncompatibleTypeException(CurvesKey, "point [x, y]");
            control[i] = MovementPointFromArray(points[i].get_array(), CurvesKey);
        }
        read.emplace_back(control[0], control[1], control[2], control[3]);
    }
    m_Curves = std::move(read);
}

void CMotionCurveMovement::Start(CWeaponTask* task, CPuffet* target, const CVec2& position,
                                 const CVec2& direction)
{
    CWeaponTaskMovement::Start(task, target, position, direction);
    if (!task)
        return;
    m_Origin = position;
    task->SetXY(m_Origin);
    const float turn = (m_RotateCurvesByDirection ? CurveTurnOf(direction) : 0.0f) + m_AngleOffset;
    for (CMotionCurve& curve : m_Curves)
    {
        curve.Rotate(turn);
        if (m_ScaleCurvesByDirection)
            curve.Scale(direction.Length());
    }
    // The tower's own random numbers set the delay: a draw of 2^30 with m_RandomDelay 2 waits 1
    // second. Without a tower m_Delay is not set here.
    if (m_RandomDelay != 0.0f)
        if (CBaseTower* tower = task->GetTower())
            m_Delay = m_RandomDelay * (static_cast<float>(tower->NextRandom()) / TowerRandomRange);
}

void CMotionCurveMovement::Process(const GameTime& time)
{
    if (!HasLiveTask())
        return;
    // The frame that completes the wait does not move the task, and time waited beyond the delay
    // is not carried into the first step.
    if (m_Delay > m_Waited)
    {
        m_Waited += time.deltaSeconds;
        return;
    }
    const float step = m_Speed * time.deltaSeconds;
    m_DistanceOnCurve += step;
    if (m_CurrentCurve < m_Curves.size())
        FollowCurrentCurve(step);
    // Checked again after the step, so the frame that finishes the last curve also finishes the
    // chain. An empty curve list comes straight here.
    if (m_CurrentCurve >= m_Curves.size())
        FinishChain();
}

void CMotionCurveMovement::FollowCurrentCurve(float step)
{
    CMotionCurve& curve = m_Curves[m_CurrentCurve];
    const float length = curve.GetLength();
    // A curve without length takes no time (and must not be divided by).
    if (length > CMotionCurve::FinishedLength && m_DistanceOnCurve / length < 1.0f)
    {
        const CVec2 point = curve.GetPoint(m_DistanceOnCurve / length);
        // The point one step ahead gives the heading. On a curve of length 200, at distance 50
        // with a step of 10, the task sits at 0.25 and faces the point at 0.30.
        const CVec2 ahead = curve.GetPoint((m_DistanceOnCurve + step) / length);
        m_pTask->SetXY(m_Origin + point);
        m_pTask->SetDirection((ahead - point).GetUnitOrZero());
        return;
    }
    // The distance left over is dropped and the task is not moved in this frame; the next curve
    // starts from its beginning.
    m_DistanceOnCurve = 0.0f;
    ++m_CurrentCurve;
}

void CMotionCurveMovement::FinishChain()
{
    ++m_LoopsDone;
    // The modifiers work on a base of one pass and the cast cuts off the fraction, so 2.9 allows
    // two passes.
    const auto passes = static_cast<int32_t>(m_pTask->m_ModifierStack.ModifyMotionCurveLoops(1.0f));
    if (m_LoopsDone < passes)
    {
        // Both must be reset together: a kept distance would start the new pass part of the way
        // along the first curve.
        m_CurrentCurve = 0;
        m_DistanceOnCurve = 0.0f;
        m_pTask->OnMovementRestart();
        return;
    }
    m_pTask->OnMovementEnd();
    if (m_TerminateAtEndOfCurve)
        m_pTask->Terminate();
}
