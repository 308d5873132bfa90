/*
 * Computes a ring of points once, at construction, and submits the same points on each draw.
 */
#include "Graphics/Objects/DebugOutlineCircle.h"

CDebugOutlineCircle::CDebugOutlineCircle(const CVec2& position, float radius, CRGBA colour)
    : m_radius(radius), m_colour(colour)
{
    SetObjectType(BASE_OBJECT_COLOURED_LINE_STRIP);
    SetXY(position);
    // The last point repeats the first, closing the strip.
    for (uint32_t j = 0; j < VertexCount; ++j)
    {
        // Nineteen steps of about 18.95 degrees each; j = 19 reaches 360.
        const CVec2 point = CVec2::FromAngle(360.0f * static_cast<float>(j) / (VertexCount - 1), m_radius);
        m_vertices.push_back({point.x, point.y, m_colour});
    }
}

void CDebugOutlineCircle::Draw(bool drawChildren)
{
    SubmitVertices();
    if (drawChildren)
        DrawChildren();
}
