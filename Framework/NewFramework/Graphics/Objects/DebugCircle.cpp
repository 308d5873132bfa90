/*
 * Keeps a coloured triangle fan in local space and hands it to the base class for drawing. The
 * setters only store values and mark the fan stale, so several changes in one frame cost a single
 * rebuild, done by the next draw that finds the circle visible.
 */
#include "Graphics/Objects/DebugCircle.h"

CDebugCircle::CDebugCircle(const CVec2& position, float radius, CRGBA colour, float sweep)
    : m_radius(radius), m_rimColour(colour), m_centreColour(colour), m_sweep(sweep)
{
    SetObjectType(BASE_OBJECT_COLOURED_FAN);
    m_vertices.resize(VertexCount);
    SetXY(position);
}

void CDebugCircle::BuildFan(uint32_t firstStep)
{
    m_vertices[0] = {0.0f, 0.0f, m_centreColour};
    const float steps = static_cast<float>(VertexCount - 2);
    for (uint32_t i = 1; i < VertexCount; ++i)
    {
        // i - 1 runs from 0 to 70, so from step 0 the last point lies at the full sweep.
        const CVec2 rim = CVec2::FromAngle(m_sweep * static_cast<float>(i - 1 + firstStep) / steps, m_radius);
        m_vertices[i] = {rim.x, rim.y, m_rimColour};
    }
}

void CDebugCircle::SetRadius(float radius)
{
    m_radius = radius;
    m_dirty = true;
}

void CDebugCircle::SetColours(CRGBA rim, CRGBA centre)
{
    m_rimColour = rim;
    m_centreColour = centre;
    m_dirty = true;
}

void CDebugCircle::GenerateVertices()
{
    BuildFan(1);
}

void CDebugCircle::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    if (m_dirty)
    {
        m_dirty = false;
        BuildFan(0);
    }
    SubmitVertices();
    if (drawChildren)
        DrawChildren();
}

void CDebugCircle::SetSweep(float sweep)
{
    m_sweep = sweep;
    m_dirty = true;
}
