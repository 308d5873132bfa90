/*
 * Collects coloured points and copies them into the drawn vertices when a visible draw finds them
 * changed. After Clear the empty list is copied too, which is what makes the old lines disappear.
 */
#include "Graphics/Objects/DebugLines.h"

CDebugLines::CDebugLines(const CVec2& position, CRGBA defaultColour) : m_defaultColour(defaultColour)
{
    SetXY(position);
}

void CDebugLines::AddPoint(const CVec2& point, CRGBA colour)
{
    m_points.push_back({point.x, point.y, colour});
    m_dirty = true;
}

void CDebugLines::Clear()
{
    m_points.clear();
    m_dirty = true;
}

void CDebugLines::RebuildVertices()
{
    m_vertices = m_points;
    // Without points the lines stay dirty and draw nothing.
    m_dirty = m_points.empty();
}

void CDebugLines::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    if (m_dirty)
        RebuildVertices();
    if (m_vertices.empty())
        return;
    SubmitVertices();
    if (drawChildren)
        DrawChildren();
}
