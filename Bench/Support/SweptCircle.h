#pragma once

#include "Math/Vec2.h"

#include <cmath>

// The flat references' contact tests, as the puffet manager makes them.
inline bool CirclesMeet(CVec2 a, float radiusA, CVec2 b, float radiusB)
{
    const CVec2 d = a - b;
    return d.Dot(d) <= (radiusA + radiusB) * (radiusA + radiusB);
}

// Whether the segment from start along direction (its whole length) crosses the circle.
inline bool SegmentMeets(CVec2 start, CVec2 direction, CVec2 centre, float radius)
{
    const CVec2 d = start - centre;
    const float a = direction.Dot(direction);
    const float b = 2.0f * direction.Dot(d);
    const float c = d.Dot(d) - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    if (a == 0.0f || discriminant < 0.0f)
        return false;
    const float s = std::sqrt(discriminant);
    const float t1 = (-b - s) / (2.0f * a);
    const float t2 = (s - b) / (2.0f * a);
    return t2 >= 0.0f && t1 <= 1.0f && (t1 >= 0.0f || t2 <= 1.0f);
}
