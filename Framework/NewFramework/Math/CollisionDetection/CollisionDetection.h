#pragma once

#include "Math/CollisionDetection/BoundingGeometry.h"

#include <vector>

// Point, segment, box and circle tests for hit tests, projectiles and placement. Comparisons
// are strict: touching is not overlapping.
namespace CollisionDetection
{

struct SRectBounds
{
    float minX;
    float maxX;
    float minY;
    float maxY;
};

bool PointInRect(float x, float y, float minX, float maxX, float minY, float maxY);
bool PointInRect(const CVec2& point, float minX, float maxX, float minY, float maxY);
bool PointInRect(const CVec2& point, const SRectBounds& rect);
bool PointInRect(const CVec2& point, const CVec2& min, const CVec2& max);
// Inside centre ± extent × scale on both axes.
bool PointInRectCentered(const CVec2& point, const CVec2& centre, const CVec2& extent, float scale);
bool PointInCircle(const CVec2& centre, float radius, const CVec2& point);
bool CirclesIntersect(const CVec2& centreA, float radiusA, const CVec2& centreB, float radiusB);

// Appends the points where the line through p1 and p2 (or only the segment) meets the circle;
// a tangent gives one point. A degenerate line (p1 = p2) meets nothing.
bool LineCircleIntersection(const CVec2& p1, const CVec2& p2, bool segmentOnly, const CVec2& centre,
                            float radius, std::vector<CVec2>& points);
bool AABBIntersectsCircle(const AABoundingBox2D& box, const BoundingCircle2D& circle);
CVec2 ClosestPointOnLine(const CVec2& p1, const CVec2& p2, const CVec2& point, bool clampToSegment);

} // namespace CollisionDetection
