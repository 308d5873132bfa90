#pragma once

#include "Math/Vec2.h"

#include <vector>

// A cubic Bezier curve that movements, aircraft swoops and curve-following effects travel along.
// It is sampled lazily into a table of 300 points, after which every query is one lookup.
//
// Its "length" is the running change of distance from the origin between successive samples,
// not the arc length: travelling movements divide their distance by it, so it sets how long a
// curve takes. Lookups go by the curve parameter, not by distance along the curve.
class CMotionCurve
{
public:
    static constexpr int SampleCount = 300;
    // A curve at most this long takes no time: a movement counts it as finished.
    static constexpr float FinishedLength = 1.0e-4f;

    CMotionCurve() = default;
    CMotionCurve(const CVec2& start, const CVec2& control1, const CVec2& control2, const CVec2& end);

    CVec2 Evaluate(float t) const;
    // The sample at the fraction (clamped to 0..1): 0 is the start, 1 the last sample (t = 299/300).
    CVec2 GetPoint(float fraction);
    float GetLengthBetween(float from, float to);
    float GetLength() { return GetLengthBetween(0.0f, 1.0f); }
    bool IsFinishedLength() { return GetLength() <= FinishedLength; }

    // Both turn or scale the four points about the origin and keep samples already built: a curve
    // is laid out before its first query.
    void Rotate(float radians);
    void Scale(float factor);

    const CVec2& GetStart() const { return m_Start; }
    const CVec2& GetControl1() const { return m_Control1; }
    const CVec2& GetControl2() const { return m_Control2; }
    const CVec2& GetEnd() const { return m_End; }

private:
    struct SSample
    {
        CVec2 Point;
        float Length = 0.0f;
    };

    void BuildTable();
    const SSample& SampleAt(float fraction);

    CVec2 m_Start;
    CVec2 m_End;
    CVec2 m_Control1;
    CVec2 m_Control2;
    std::vector<SSample> m_Samples;
    bool m_Dirty = true;
};
