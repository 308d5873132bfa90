/*
 * Answers whether a circular or box-shaped area contains or touches a rectangle or a circle, by
 * plain geometry without changing any state. The circle compares squared distances, and the box
 * compares the distance between centres with half sizes on each axis. The two mixed cases, a
 * circle area against a rectangle and a box area against a circle, share RectMeetsCircle.
 */
#include "Game/Objects/Maps/Masks/MapMaskModifier.h"

#include "Math/CollisionDetection/CollisionDetection.h"

#include <cmath>
#include <vector>

namespace
{
// The circle's centre strictly inside the rectangle, or one of its edges meeting the circle's
// boundary between its ends.
bool RectMeetsCircle(float minX, float maxX, float minY, float maxY, const CVec2& centre, float radius)
{
    if (CollisionDetection::PointInRect(centre, minX, maxX, minY, maxY))
        return true;
    const CVec2 edges[4][2] = {{{minX, minY}, {maxX, minY}},
                               {{minX, minY}, {minX, maxY}},
                               {{maxX, minY}, {maxX, maxY}},
                               {{minX, maxY}, {maxX, maxY}}};
    // Needed only as the place for the intersection points; the answer rests on the returned value
    // alone.
    std::vector<CVec2> points;
    for (const auto& edge : edges)
        if (CollisionDetection::LineCircleIntersection(edge[0], edge[1], true, centre, radius, points))
            return true;
    return false;
}

// |a - b| <= limit, the difference taken as a double.
bool Within(float a, float b, float limit)
{
    // The subtraction is done on floats and only its result is widened. A difference equal to the
    // limit passes, and a negative limit never does.
    return std::fabs(static_cast<double>(a - b)) <= static_cast<double>(limit);
}
} // namespace

bool CCircleMapMaskModifier::ContainsRect(float minX, float maxX, float minY, float maxY) const
{
    const float limit = radius * radius;
    // A circle has no dents, so a rectangle lies inside it as soon as its four corners do. A
    // corner exactly on the boundary counts as inside.
    const CVec2 corners[4] = {{minX, minY}, {minX, maxY}, {maxX, minY}, {maxX, maxY}};
    for (const CVec2& corner : corners)
        if ((corner - centre).LengthSquared() > limit)
            return false;
    return true;
}

bool CCircleMapMaskModifier::ContainsCircle(const CVec2& point, float r) const
{
    // Needed because squaring loses the sign: with radius 2 and r 5, the test below would compare
    // with 9 and accept a circle that is larger than the area.
    if (radius < r)
        return false;
    return (point - centre).LengthSquared() <= (radius - r) * (radius - r);
}

bool CCircleMapMaskModifier::IntersectsRect(float minX, float maxX, float minY, float maxY) const
{
    return RectMeetsCircle(minX, maxX, minY, maxY, centre, radius);
}

bool CCircleMapMaskModifier::IntersectsCircle(const CVec2& point, float r) const
{
    return (point - centre).LengthSquared() <= (radius + r) * (radius + r);
}

bool CAreaMapMaskModifier::ContainsRect(float minX, float maxX, float minY, float maxY) const
{
    const float halfW = size.x / 2.0f, halfH = size.y / 2.0f;
    const float rectHalfW = (maxX - minX) / 2.0f, rectHalfH = (maxY - minY) / 2.0f;
    // A shape larger than the area on either axis cannot fit, wherever its centre is.
    if (rectHalfW > halfW || rectHalfH > halfH)
        return false;
    // The centres may differ by the room left over: a box 10 wide leaves a rectangle 4 wide 5 - 2
    // = 3 to either side.
    return Within((minX + maxX) / 2.0f, centre.x, halfW - rectHalfW) &&
           Within((minY + maxY) / 2.0f, centre.y, halfH - rectHalfH);
}

bool CAreaMapMaskModifier::ContainsCircle(const CVec2& point, float r) const
{
    const float halfW = size.x / 2.0f, halfH = size.y / 2.0f;
    if (halfW < r || halfH < r)
        return false;
    return Within(point.x, centre.x, halfW - r) && Within(point.y, centre.y, halfH - r);
}

bool CAreaMapMaskModifier::IntersectsRect(float minX, float maxX, float minY, float maxY) const
{
    const float halfW = size.x / 2.0f, halfH = size.y / 2.0f;
    const float rectHalfW = (maxX - minX) / 2.0f, rectHalfH = (maxY - minY) / 2.0f;
    // On each axis the centres may be as far apart as both half sizes together: a box 10 wide at 0
    // and a rectangle from 5 to 9 have centres 7 apart and half sizes 5 + 2, so they touch and
    // count.
    return Within((minX + maxX) / 2.0f, centre.x, rectHalfW + halfW) &&
           Within((minY + maxY) / 2.0f, centre.y, rectHalfH + halfH);
}

bool CAreaMapMaskModifier::IntersectsCircle(const CVec2& point, float r) const
{
    const float minX = centre.x - size.x / 2.0f, minY = centre.y - size.y / 2.0f;
    // The roles are swapped here: the area is the rectangle and the argument is the circle.
    return RectMeetsCircle(minX, minX + size.x, minY, minY + size.y, point, r);
}
