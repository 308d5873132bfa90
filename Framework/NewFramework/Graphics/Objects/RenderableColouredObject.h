#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Render/VertexFormat.h"

#include <array>

// An untextured rectangle of six coloured vertices (two triangles), laid out around the
// object's position by its size and alignment. Size and alignment changes only mark it dirty;
// the vertices are rebuilt by SetVerts, at the latest before the next draw.
class CRenderableColouredObject : public CBasePositionableObject
{
public:
    static constexpr uint32_t VertexCount = 6;

    CRenderableColouredObject();

    bool HitTest(CVec2 point, float scale) override;
    void SetWH(float width, float height) override;
    void SetXAlignment(SPRITE_ALIGNMENT alignment) override;
    void SetYAlignment(SPRITE_ALIGNMENT alignment) override;

    // The rectangle's edges in the parent's space, ignoring the angle.
    float GetMinX() const { return GetMin().x; }
    float GetMinY() const { return GetMin().y; }
    float GetMaxX() const { return GetMax().x; }
    float GetMaxY() const { return GetMax().y; }
    CVec2 GetMin() const;
    CVec2 GetMax() const;

    // Rebuilds the positions and the alignment offset; an unknown alignment keeps the axis as
    // it was.
    void SetVerts();
    bool IsDirty() const { return m_dirty; }
    // Vertices 0 (left, top), 1 (right, top), 2 and 3 (right, bottom), 4 (left, bottom),
    // 5 (left, top), in local space.
    const std::array<SColouredVertex, VertexCount>& GetVertices() const { return m_vertices; }
    const CVec2& GetAlignmentOffset() const { return m_alignmentOffset; }

protected:
    std::array<SColouredVertex, VertexCount> m_vertices{};

private:
    bool m_dirty = true;
    CVec2 m_alignmentOffset;
};
