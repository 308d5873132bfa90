#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Render/VertexFormat.h"

#include <vector>

// Base of the debug shapes: untextured coloured geometry in local space, drawn with the
// "coloured" shader. A bare instance is a line-segment object that draws nothing of its own.
class CDebugRenderObject : public CBasePositionableObject
{
public:
    CDebugRenderObject();

    const std::vector<SColouredVertex>& GetVertices() const { return m_vertices; }

protected:
    // Appends the vertices, moved into screen space by the world matrix, to the object's batch.
    void SubmitVertices();

    std::vector<SColouredVertex> m_vertices;
};
