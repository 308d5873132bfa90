/*
 * Evaluates a cubic curve and answers position and length queries from a table of samples. The
 * first query builds the table through SampleAt; later ones only compute an index into it.
 */
#include "Game/Objects/Geometry/MotionCurve.h"

#include "Math/MathHelper.h"

#include <algorithm>
#include <cmath>

CMotionCurve::CMotionCurve(const CVec2& start, const CVec2& control1, const CVec2& control2, const CVec2& end)
    : m_Start(start), m_End(end), m_Control1(control1), m_Control2(control2)
{
}

CVec2 CMotionCurve::Evaluate(float t) const
{
    const float u = 1.0f - t;
    return m_Start * (u * u * u) + m_Control1 * (3.0f * t * u * u) + m_Control2 * (3.0f * t * t * u) +
           m_End * (t * t * t);
}

void CMotionCurve::BuildTable()
{
    m_Samples.clear();
    m_Samples.reserve(SampleCount);
    float running = 0.0f;
    CVec2 previous;
    for (int i = 0; i < SampleCount; ++i)
    {
        const CVec2 point = Evaluate(static_cast<float>(i) / static_cast<float>(SampleCount));
        // Adds only the change in distance from the origin: a step from (3, 4) to (5, 0) adds 0,
        // since both are 5 away.
        running += std::fabs(point.Length() - previous.Length());
        m_Samples.push_back({point, running});
        previous = point;
    }
    m_Dirty = false;
}

const CMotionCurve::SSample& CMotionCurve::SampleAt(float fraction)
{
    if (m_Dirty)
        BuildTable();
    // NaN goes to the start, like a fraction below 0.
    const float clamped = fraction >= 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    // Rounded down: 0.5 of 299 is 149.5, which picks sample 149.
    const auto index = static_cast<size_t>(clamped * static_cast<float>(m_Samples.size() - 1));
    return m_Samples[std::min(index, m_Samples.size() - 1)];
}

CVec2 CMotionCurve::GetPoint(float fraction)
{
    return SampleAt(fraction).Point;
}

float CMotionCurve::GetLengthBetween(float from, float to)
{
    const float start = SampleAt(from).Length;
    // The running length never falls, so the result is negative or 0 when from lies after to.
    return SampleAt(to).Length - start;
}

void CMotionCurve::Rotate(float radians)
{
    for (CVec2* point : {&m_Start, &m_Control1, &m_Control2, &m_End})
    {
        // Each point is turned in polar form, keeping its distance from the origin; an angle below
        // 0 is first moved up by a full turn.
        float theta = static_cast<float>(MathHelper::ATan2(point->y, point->x));
        if (theta < 0.0f)
            theta += 2.0f * MathHelper::Pi;
        theta += radians;
        const float radius = point->Length();
        *point = {radius * MathHelper::Cos(theta), radius * MathHelper::Sin(theta)};
    }
}

void CMotionCurve::Scale(float factor)
{
    for (CVec2* point : {&m_Start, &m_Control1, &m_Control2, &m_End})
        *point *= factor;
}
