/*
 * Answers ray, point and outline queries for an axis-aligned box and a circle, and makes scaled
 * copies of them. The box clips a ray against its x and y slabs and keeps the overlap of the two
 * intervals, while the circle solves a quadratic. Both report the first surface lying more than a
 * small epsilon ahead of the origin, so a ray that starts inside hits the far side. Nothing is
 * cached, so the public fields may change between calls.
 */
#include "Math/CollisionDetection/BoundingGeometry.h"

#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
constexpr float RayEpsilon = 0.001f;
constexpr float CircleRayEpsilon = 0.0001f;
constexpr int CircleOutlinePoints = 50;

template <typename Shape> Shape* SameShapeOrNull(CBoundingGeometryBase& out)
{
    Shape* shape = dynamic_cast<Shape*>(&out);
    if (!shape)
        SKY_LOG("You are passing the wrong geometry type.");
    return shape;
}

// Entry and exit distances of a ray along one axis; a zero component (of either sign) gives
// infinite distances, and -0 counts as negative.
struct SSlab
{
    float nearT;
    float farT;
    bool positive;
};

// Swaps the two distances when the direction is negative, so that nearT is the entry whichever way
// the ray runs. With a zero direction and the origin strictly between low and high, the interval
// is minus to plus infinity and this axis does not limit the hit.
SSlab Slab(float low, float high, float origin, float direction)
{
    const float inverse = 1.0f / direction;
    const bool positive = inverse >= 0.0f;
    const float toLow = (low - origin) * inverse;
    const float toHigh = (high - origin) * inverse;
    return positive ? SSlab{toLow, toHigh, true} : SSlab{toHigh, toLow, false};
}
} // namespace

// CreateEmpty supplies an object of the same class, which is what the virtual overload's cast
// requires.
std::unique_ptr<CBoundingGeometryBase> CBoundingGeometryBase::GetScaled(const CVec2& scale) const
{
    std::unique_ptr<CBoundingGeometryBase> shape = CreateEmpty();
    GetScaled(scale, *shape);
    return shape;
}

void AABoundingBox2D::Set(float newMinX, float newMaxX, float newMinY, float newMaxY)
{
    minX = newMinX;
    maxX = newMaxX;
    minY = newMinY;
    maxY = newMaxY;
}

bool AABoundingBox2D::Intersects(const AABoundingBox2D& b) const
{
    return maxX > b.minX && minX < b.maxX && maxY > b.minY && minY < b.maxY;
}

// Distances count in lengths of ray.direction. For a box from 0 to 10 on both axes, a ray from
// (-5, 5) along (1, 0) gives x 5 to 15 and y unlimited, so it hits at 5 with normal (-1, 0).
bool AABoundingBox2D::RayIntersect(const SRay2D& ray, float& distance, CVec2& normal) const
{
    const SSlab x = Slab(minX, maxX, ray.origin.x, ray.direction.x);
    const SSlab y = Slab(minY, maxY, ray.origin.y, ray.direction.y);
    const float tNear = std::max(x.nearT, y.nearT);
    const float tFar = std::min(x.farT, y.farT);
    // The ray is inside the box only where both intervals overlap. The negated form also turns a
    // NaN in tNear or tFar into a miss.
    if (!(tNear < tFar && tFar > RayEpsilon))
        return false;

    if (tNear > RayEpsilon)
    {
        distance = tNear;
        // The axis entered last is the face that was hit; on an exact corner tie the y face wins.
        if (x.nearT > y.nearT)
            normal = x.positive ? CVec2(-1.0f, 0.0f) : CVec2(1.0f, 0.0f);
        else
            normal = ray.direction.y < 0.0f ? CVec2(0.0f, 1.0f) : CVec2(0.0f, -1.0f);
    }
    else
    {
        // The origin is inside: report where the ray leaves.
        distance = tFar;
        // The axis left first is the exit face, and its normal points along the ray's travel.
        if (x.farT < y.farT)
            normal = x.positive ? CVec2(1.0f, 0.0f) : CVec2(-1.0f, 0.0f);
        else
            normal = ray.direction.y < 0.0f ? CVec2(0.0f, -1.0f) : CVec2(0.0f, 1.0f);
    }
    return true;
}

bool AABoundingBox2D::ContainsPoint(const CVec2& p) const
{
    return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY;
}

CBoundingGeometryBase* AABoundingBox2D::GetScaled(const CVec2& scale, CBoundingGeometryBase& out) const
{
    AABoundingBox2D* box = SameShapeOrNull<AABoundingBox2D>(out);
    if (box)
        box->Set(minX * scale.x, maxX * scale.x, minY * scale.y, maxY * scale.y);
    return box;
}

uint32_t AABoundingBox2D::GetOutline(std::vector<CVec2>& points) const
{
    // Counter-clockwise with y up.
    points.insert(points.end(), {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}, {minX, minY}});
    // Counts the whole vector: with 3 points already in it, the result is 8.
    return static_cast<uint32_t>(points.size());
}

std::unique_ptr<CBoundingGeometryBase> AABoundingBox2D::CreateEmpty() const
{
    return std::make_unique<AABoundingBox2D>();
}

// With a unit direction the roots are -b ± sqrt(k). For radius 2 at the origin and a ray from (-5,
// 0) along (1, 0), b is -5 and k is 25 - 21 = 4, so t is about 3, or 7 for the far side.
bool BoundingCircle2D::RayIntersect(const SRay2D& ray, float& distance, CVec2& normal) const
{
    if (!(radius > 0.0f))
        return false;
    const CVec2 v = ray.origin - GetCentre();
    const float b = ray.direction.Dot(v);
    const float k = b * b - (v.Dot(v) - radius * radius);
    if (k < 0.0f)
        return false;
    // Approximates sqrt(k). InvSqrt stays finite at 0, so a tangent ray gives s = 0 and not NaN.
    const float s = k * MathHelper::InvSqrt(k);
    float t = -b - s;
    if (!(t > CircleRayEpsilon))
    {
        t = s - b;
        if (!(t > CircleRayEpsilon))
            return false;
    }
    distance = t;
    normal = (v + ray.direction * t) / radius;
    return true;
}

bool BoundingCircle2D::ContainsPoint(const CVec2& p) const
{
    return (p - GetCentre()).LengthSquared() < radius * radius;
}

CBoundingGeometryBase* BoundingCircle2D::GetScaled(const CVec2& scale, CBoundingGeometryBase& out) const
{
    BoundingCircle2D* circle = SameShapeOrNull<BoundingCircle2D>(out);
    // A circle cannot become an ellipse, so the radius takes the mean of both scales: (2, 4) turns
    // radius 3 into 9.
    if (circle)
        *circle = BoundingCircle2D(centreX * scale.x, centreY * scale.y, (scale.x + scale.y) / 2.0f * radius);
    return circle;
}

uint32_t BoundingCircle2D::GetOutline(std::vector<CVec2>& points) const
{
    for (int i = 0; i < CircleOutlinePoints; ++i)
    {
        // Dividing by one less than the point count puts the last point at 360 degrees, back on
        // the first.
        const float radians =
            MathHelper::DegToRad(static_cast<float>(i) / (CircleOutlinePoints - 1) * 360.0f);
        points.emplace_back(centreX + MathHelper::Cos(radians) * radius,
                            centreY + MathHelper::Sin(radians) * radius);
    }
    return static_cast<uint32_t>(points.size());
}

std::unique_ptr<CBoundingGeometryBase> BoundingCircle2D::CreateEmpty() const
{
    return std::make_unique<BoundingCircle2D>();
}
