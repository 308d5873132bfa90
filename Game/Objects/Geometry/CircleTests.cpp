/*
 * Answers whether two circles touch and whether a straight move cuts a circle's edge, the latter
 * by solving a quadratic.
 */
#include "Game/Objects/Geometry/CircleTests.h"

#include <cmath>

bool CirclesOverlap(const CVec2& centreA, const float& radiusA, const CVec2& centreB, const float& radiusB)
{
    const float reach = radiusA + radiusB;
    return (centreA - centreB).LengthSquared() <= reach * reach;
}

bool SegmentMeetsCircle(const CVec2& start, const CVec2& direction, const CVec2& centre, const float& radius)
{
    const CVec2 d = start - centre;
    const float a = direction.Dot(direction);
    if (a == 0.0f)
        return false;
    const float b = 2.0f * direction.Dot(d);
    const float c = d.Dot(d) - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return false;
    const float s = std::sqrt(discriminant);
    const float t1 = (-b - s) / (2.0f * a);
    const float t2 = (s - b) / (2.0f * a);
    // True if at least one crossing lies in 0..1. From (-5, 0) along (10, 0) through a circle of
    // radius 1 at the origin, t1 is 0.4 and t2 is 0.6.
    return t2 >= 0.0f && t1 <= 1.0f && (t1 >= 0.0f || t2 <= 1.0f);
}
