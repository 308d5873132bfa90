#pragma once

#include "Graphics/Objects/RenderableTextureObject.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <vector>

struct SSpriteInfo;

// A polyline of textured triangles (chains, ropes): one quad per segment and one joint quad at
// every inner point, each point with its own half-width and colour. The triangles are built by
// Rebuild into the object's vertex array, not per frame: points added since the last rebuild
// are not drawn until the next. Alignment and colour multipliers do not apply.
class CThickLines : public CRenderableTextureObject
{
public:
    struct SPoint
    {
        float x;
        float y;
        CRGBA colour;
        float halfWidth; // the line extends this far on each side of the point
    };
    static_assert(sizeof(SPoint) == 16);

    CThickLines(const CVec2& position, const CRGBA& colour);

    // Takes the default colour; nothing is rebuilt.
    void AddPoint(const CVec2& position, const float& halfWidth);
    void Rebuild();
    // Drops the points and the triangles.
    void Clear();
    // Tints the built triangles; the next rebuild brings back the points' colours.
    void SetColour(const CRGBA& colour);
    void Draw(bool drawChildren) override;
    // The sheet frame whose six texture coordinates are spread over the vertices, and its
    // texture; without one every texture coordinate is 0. Applies from the next rebuild.
    void SetFrame(SSpriteInfo* frame);

    const std::vector<SPoint>& GetPoints() const { return m_points; }
    // The outer corners (left x, left y, right x, right y) at the end of the last segment.
    const std::array<float, 4>& GetEndCorners() const { return m_endCorners; }

private:
    void AddSegment(const SPoint& a, const SPoint& b, float angle);
    void AddJoint(const SPoint& p, float incoming, float outgoing);
    void Emit(const CVec2& position, const CRGBA& colour);

    CRGBA m_defaultColour;
    std::vector<SPoint> m_points;
    std::array<float, 4> m_endCorners{};
    SSpriteInfo* m_frame = nullptr;
};
