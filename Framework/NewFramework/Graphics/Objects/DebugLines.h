#pragma once

#include "Graphics/Objects/DebugRenderObject.h"
#include "Math/RGBA.h"

#include <vector>

// Free line segments: each consecutive pair of points is one segment. Consecutive line
// objects share a batch, so an odd last point pairs with the next object's first.
class CDebugLines : public CDebugRenderObject
{
public:
    CDebugLines(const CVec2& position, CRGBA defaultColour);

    void Draw(bool drawChildren) override;
    void AddPoint(const CVec2& point) { AddPoint(point, m_defaultColour); }
    void AddPoint(const CVec2& point, CRGBA colour);
    void Clear();
    const std::vector<SColouredVertex>& GetPoints() const { return m_points; }
    // Copies the points into the drawn vertices.
    void RebuildVertices();

private:
    CRGBA m_defaultColour;
    std::vector<SColouredVertex> m_points;
    bool m_dirty = true;
};
