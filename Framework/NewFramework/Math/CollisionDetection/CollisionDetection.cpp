/*
 * Stateless overlap and intersection tests on points, rectangles, circles and lines. The
 * PointInRect overloads and the centred variant all reduce to the one taking four bounds, so the
 * edge rule lives in a single place. LineCircleHits does the quadratic for both
 * LineCircleIntersection and the edge loop of AABBIntersectsCircle, which reaches that loop only
 * when its earlier checks have not decided.
 */
#include "Math/CollisionDetection/CollisionDetection.h"

#include <algorithm>

namespace CollisionDetection
{

bool PointInRect(float x, float y, float minX, float maxX, float minY, float maxY)
{
    return x > minX && x < maxX && y > minY && y < maxY;
}

bool PointInRect(const CVec2& point, float minX, float maxX, float minY, float maxY)
{
    return PointInRect(point.x, point.y, minX, maxX, minY, maxY);
}

bool PointInRect(const CVec2& point, const SRectBounds& rect)
{
    return PointInRect(point.x, point.y, rect.minX, rect.maxX, rect.minY, rect.maxY);
}

bool PointInRect(const CVec2& point, const CVec2& min, const CVec2& max)
{
    return PointInRect(point.x, point.y, min.x, max.x, min.y, max.y);
}

bool PointInRectCentered(const CVec2& point, const CVec2& centre, const CVec2& extent, float scale)
{
    // The extent reaches from the centre to a side: centre 10, extent 4 and scale 0.5 accept
    // values between 8 and 12.
    const CVec2 half = extent * scale;
    return PointInRect(point, centre - half, centre + half);
}

bool PointInCircle(const CVec2& centre, float radius, const CVec2& point)
{
    // Comparing squares saves a square root but drops the sign of the radius, which therefore must
    // not be negative.
    return (point - centre).LengthSquared() < radius * radius;
}

bool CirclesIntersect(const CVec2& centreA, float radiusA, const CVec2& centreB, float radiusB)
{
    return (centreB - centreA).Length() < radiusA + radiusB;
}

namespace
{
// The points where the line (or segment) p1-p2 meets the circle, first at the larger root.
int LineCircleHits(const CVec2& p1, const CVec2& p2, bool segmentOnly, const CVec2& centre, float radius,
                   CVec2 (&hits)[2])
{
    // Solves |f + d * t| = radius for t, where t is 0 at p1 and 1 at p2. From (-5, 0) to (5, 0)
    // with radius 3 at the origin, a = 100, b = -100, c = 16 and the discriminant is 3600, giving
    // t = 0.8 and 0.2, hence (3, 0) and then (-3, 0).
    const CVec2 d = p2 - p1;
    const CVec2 f = p1 - centre;
    const float a = d.Dot(d);
    // Coinciding points would make the division by 2a below a division by zero.
    if (a == 0.0f)
        return 0;
    const float b = 2.0f * f.Dot(d);
    const float c = f.Dot(f) - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return 0;

    const float root = MathHelper::Sqrt(discriminant);
    const float roots[2] = {(-b + root) / (2.0f * a), (-b - root) / (2.0f * a)};
    const int rootCount = discriminant > 0.0f ? 2 : 1;
    int count = 0;
    // A segment lying wholly inside the circle has both roots outside 0 to 1 and so yields no hit.
    for (int i = 0; i < rootCount; ++i)
        if (!segmentOnly || (roots[i] >= 0.0f && roots[i] <= 1.0f))
            hits[count++] = p1 + d * roots[i];
    return count;
}
} // namespace

bool LineCircleIntersection(const CVec2& p1, const CVec2& p2, bool segmentOnly, const CVec2& centre,
                            float radius, std::vector<CVec2>& points)
{
    CVec2 hits[2];
    const int count = LineCircleHits(p1, p2, segmentOnly, centre, radius, hits);
    // Earlier contents of the vector stay, so the return value, not its size, tells whether this
    // call found anything.
    points.insert(points.end(), hits, hits + count);
    return count > 0;
}

bool AABBIntersectsCircle(const AABoundingBox2D& box, const BoundingCircle2D& circle)
{
    const float width = box.maxX - box.minX;
    const float height = box.maxY - box.minY;
    const CVec2 boxCentre(box.minX + width / 2.0f, box.minY + height / 2.0f);
    const float distance = (circle.GetCentre() - boxCentre).Length();
    if (distance > std::max(width, height) / 2.0f + circle.radius)
        return false;
    // A circle of half the shorter side around the box centre fits inside the box, so overlapping
    // it means overlapping the box. This also settles a circle that encloses the whole box and
    // thus crosses no edge.
    if (distance < std::min(width, height) / 2.0f + circle.radius)
        return true;

    const CVec2 corners[4] = {
        {box.minX, box.minY}, {box.maxX, box.minY}, {box.minX, box.maxY}, {box.maxX, box.maxY}};
    // Pairs of indices into corners; the two orders must be changed together.
    const std::pair<int, int> edges[4] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}}; // bottom, left, right, top
    // A circle inside a long box can be far from its centre and still cross no edge.
    if (box.ContainsPoint(circle.GetCentre()))
        return true;
    CVec2 hits[2];
    for (const auto& [from, to] : edges)
        if (LineCircleHits(corners[from], corners[to], true, circle.GetCentre(), circle.radius, hits) > 0)
            return true;
    return false;
}

CVec2 ClosestPointOnLine(const CVec2& p1, const CVec2& p2, const CVec2& point, bool clampToSegment)
{
    const CVec2 line = p2 - p1;
    const float length = line.Length();
    const CVec2 direction = line.GetUnitOrZero();
    // Signed distance from p1 along the line. For (0, 0) to (10, 0) and the point (12, 3) it is
    // 12, which gives p2 when clamped and (12, 0) otherwise.
    const float along = direction.Dot(point - p1);
    if (clampToSegment)
    {
        if (along < 0.0f)
            return p1;
        if (along > length)
            return p2;
    }
    return p1 + direction * along;
}

} // namespace CollisionDetection
