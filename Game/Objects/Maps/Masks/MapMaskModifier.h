#pragma once

#include "Math/Vec2.h"

#include <vector>

class CBaseTower;

// An area added to the placement mask while a game runs (a pending landing spot, a terrain
// change) whose flags replace the grid's inside it. Rectangles are (minX, maxX, minY, maxY);
// everything is in map positions.
class CMapMaskModifier
{
public:
    CMapMaskModifier(const CVec2& centre, int flags) : centre(centre), flags(flags) {}
    virtual ~CMapMaskModifier() = default;

    // The shape lies wholly inside the area.
    virtual bool ContainsRect(float minX, float maxX, float minY, float maxY) const = 0;
    virtual bool ContainsCircle(const CVec2& point, float radius) const = 0;
    // The shape touches the area.
    virtual bool IntersectsRect(float minX, float maxX, float minY, float maxY) const = 0;
    virtual bool IntersectsCircle(const CVec2& point, float radius) const = 0;

    const CVec2& GetCentre() const { return centre; }
    int GetFlags() const { return flags; }

    // The towers placed on the area, in placing order; not owned (their removal takes them out).
    std::vector<CBaseTower*>& GetTowers() { return towers; }
    const std::vector<CBaseTower*>& GetTowers() const { return towers; }

protected:
    CVec2 centre;
    int flags;
    std::vector<CBaseTower*> towers;
};

class CCircleMapMaskModifier : public CMapMaskModifier
{
public:
    CCircleMapMaskModifier(const CVec2& centre, int flags, float radius)
        : CMapMaskModifier(centre, flags), radius(radius)
    {
    }

    bool ContainsRect(float minX, float maxX, float minY, float maxY) const override;
    bool ContainsCircle(const CVec2& point, float r) const override;
    // The centre strictly inside the rectangle, or an edge crossing the circle's boundary: a
    // rectangle wholly inside the circle away from its centre does not count.
    bool IntersectsRect(float minX, float maxX, float minY, float maxY) const override;
    bool IntersectsCircle(const CVec2& point, float r) const override;

private:
    float radius;
};

// An axis-aligned box centred on the centre.
class CAreaMapMaskModifier : public CMapMaskModifier
{
public:
    CAreaMapMaskModifier(const CVec2& centre, const CVec2& size, int flags)
        : CMapMaskModifier(centre, flags), size(size)
    {
    }

    bool ContainsRect(float minX, float maxX, float minY, float maxY) const override;
    bool ContainsCircle(const CVec2& point, float r) const override;
    // Boxes that overlap or touch.
    bool IntersectsRect(float minX, float maxX, float minY, float maxY) const override;
    // The circle's centre strictly inside the box, or an edge of the box crossing the circle's
    // boundary.
    bool IntersectsCircle(const CVec2& point, float r) const override;

private:
    CVec2 size;
};
