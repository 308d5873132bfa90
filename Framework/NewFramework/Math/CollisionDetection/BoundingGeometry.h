#pragma once

#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SRay2D
{
    CVec2 origin;
    CVec2 direction;
};

// A 2D bounding shape with ray and point tests. Boundaries are outside: a point on the edge is
// not contained.
class CBoundingGeometryBase
{
public:
    enum eType : int32_t
    {
        AxisAlignedBox = 0,
        Circle = 2
    };

    virtual ~CBoundingGeometryBase() = default;
    // On a hit, distance along the ray and the outward unit normal of the surface hit.
    virtual bool RayIntersect(const SRay2D& ray, float& distance, CVec2& normal) const = 0;
    virtual bool ContainsPoint(const CVec2& point) const = 0;
    virtual int32_t GetType() const = 0;
    // Scales about the origin into out, which must be of the same class; returns out, or null
    // (with a log line) for a shape of another class.
    virtual CBoundingGeometryBase* GetScaled(const CVec2& scale, CBoundingGeometryBase& out) const = 0;
    // Appends a closed outline (the first point repeated last); returns the new point count.
    virtual uint32_t GetOutline(std::vector<CVec2>& points) const = 0;

    std::unique_ptr<CBoundingGeometryBase> GetScaled(const CVec2& scale) const;

protected:
    virtual std::unique_ptr<CBoundingGeometryBase> CreateEmpty() const = 0;
};

class AABoundingBox2D : public CBoundingGeometryBase
{
public:
    AABoundingBox2D() = default;
    AABoundingBox2D(float x, float y, float width, float height)
        : minX(x), maxX(x + width), minY(y), maxY(y + height)
    {
    }

    void Set(float newMinX, float newMaxX, float newMinY, float newMaxY);
    bool Intersects(const AABoundingBox2D& other) const;

    bool RayIntersect(const SRay2D& ray, float& distance, CVec2& normal) const override;
    bool ContainsPoint(const CVec2& point) const override;
    int32_t GetType() const override { return AxisAlignedBox; }
    using CBoundingGeometryBase::GetScaled;
    CBoundingGeometryBase* GetScaled(const CVec2& scale, CBoundingGeometryBase& out) const override;
    uint32_t GetOutline(std::vector<CVec2>& points) const override;

    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;

protected:
    std::unique_ptr<CBoundingGeometryBase> CreateEmpty() const override;
};

class BoundingCircle2D : public CBoundingGeometryBase
{
public:
    BoundingCircle2D() = default;
    BoundingCircle2D(float x, float y, float radius) : centreX(x), centreY(y), radius(radius) {}

    // The ray's direction must have unit length.
    bool RayIntersect(const SRay2D& ray, float& distance, CVec2& normal) const override;
    bool ContainsPoint(const CVec2& point) const override;
    int32_t GetType() const override { return Circle; }
    using CBoundingGeometryBase::GetScaled;
    CBoundingGeometryBase* GetScaled(const CVec2& scale, CBoundingGeometryBase& out) const override;
    uint32_t GetOutline(std::vector<CVec2>& points) const override;

    CVec2 GetCentre() const { return {centreX, centreY}; }

    float centreX = 0.0f;
    float centreY = 0.0f;
    float radius = 0.0f;

protected:
    std::unique_ptr<CBoundingGeometryBase> CreateEmpty() const override;
};
