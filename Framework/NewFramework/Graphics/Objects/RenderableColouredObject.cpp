/*
 * Builds and measures a flat coloured rectangle. Setters for size and alignment only raise the
 * dirty flag; SetVerts then turns both into vertex positions and the alignment offset. GetMin and
 * GetMax combine that stored offset with the current size, position and scale, while HitTest reads
 * the vertices themselves, so both depend on SetVerts having run since the last change.
 */
#include "Graphics/Objects/RenderableColouredObject.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

CRenderableColouredObject::CRenderableColouredObject()
{
    SetObjectType(BASE_OBJECT_COLOURED);
}

void CRenderableColouredObject::SetWH(float width, float height)
{
    CBasePositionableObject::SetWH(width, height);
    m_dirty = true;
}

void CRenderableColouredObject::SetXAlignment(SPRITE_ALIGNMENT alignment)
{
    CBasePositionableObject::SetXAlignment(alignment);
    m_dirty = true;
}

void CRenderableColouredObject::SetYAlignment(SPRITE_ALIGNMENT alignment)
{
    CBasePositionableObject::SetYAlignment(alignment);
    m_dirty = true;
}

void CRenderableColouredObject::SetVerts()
{
    // The old edge is the fallback for an unknown alignment; the opposite edge still follows the
    // current width.
    float left = m_vertices[0].x;
    switch (GetXAlignment())
    {
    case SPRITE_ALIGN_CENTRE:
        m_alignmentOffset.x = 0.0f;
        left = -GetHalfW();
        break;
    case SPRITE_ALIGN_LEFT:
        m_alignmentOffset.x = GetHalfW();
        left = 0.0f;
        break;
    case SPRITE_ALIGN_RIGHT:
        m_alignmentOffset.x = -GetHalfW();
        left = -GetW();
        break;
    case SPRITE_ALIGN_CUSTOM:
        m_alignmentOffset.x = GetCustomAlignmentOffset().x;
        // The custom offset says where the centre lies: offset 10 with width 40 puts the left edge
        // at -10 and the right at 30.
        left = m_alignmentOffset.x - GetHalfW();
        break;
    default:
        SKY_LOG("Unhandled case in horizontal sprite alignment.");
        break;
    }
    float top = m_vertices[0].y;
    switch (GetYAlignment())
    {
    case SPRITE_ALIGN_CENTRE:
        m_alignmentOffset.y = 0.0f;
        top = -GetHalfH();
        break;
    case SPRITE_ALIGN_TOP:
        m_alignmentOffset.y = GetHalfH();
        top = 0.0f;
        break;
    case SPRITE_ALIGN_BOTTOM:
        m_alignmentOffset.y = -GetHalfH();
        top = -GetH();
        break;
    case SPRITE_ALIGN_CUSTOM:
        m_alignmentOffset.y = GetCustomAlignmentOffset().y;
        top = m_alignmentOffset.y - GetHalfH();
        break;
    default:
        SKY_LOG("Unhandled case in vertical sprite alignment.");
        break;
    }
    const float right = left + GetW(), bottom = top + GetH();
    for (uint32_t i : {0u, 4u, 5u})
        m_vertices[i].x = left;
    for (uint32_t i : {1u, 2u, 3u})
        m_vertices[i].x = right;
    for (uint32_t i : {0u, 1u, 5u})
        m_vertices[i].y = top;
    for (uint32_t i : {2u, 3u, 4u})
        m_vertices[i].y = bottom;
    m_dirty = false;
}

// The offset moves with the signed scale, the half size with its absolute value, so a mirrored
// object still has its minimum below its maximum. Left-aligned at x 20 with width 100, scale 2
// spans 20 to 220 and scale -1 spans -80 to 20.
CVec2 CRenderableColouredObject::GetMin() const
{
    const CVec2& scale = GetScale();
    return {GetX() + m_alignmentOffset.x * scale.x - std::fabs(scale.x) * GetHalfW(),
            GetY() + m_alignmentOffset.y * scale.y - std::fabs(scale.y) * GetHalfH()};
}

CVec2 CRenderableColouredObject::GetMax() const
{
    const CVec2& scale = GetScale();
    return {GetX() + m_alignmentOffset.x * scale.x + std::fabs(scale.x) * GetHalfW(),
            GetY() + m_alignmentOffset.y * scale.y + std::fabs(scale.y) * GetHalfH()};
}

// Neither scale, angle nor parents apply.
bool CRenderableColouredObject::HitTest(CVec2 point, float)
{
    // The bounds come from the vertices as last built. Comparisons are strict, so a point on an
    // edge misses, and a rectangle without area is never hit.
    float minX = m_vertices[0].x, maxX = minX, minY = m_vertices[0].y, maxY = minY;
    for (const SColouredVertex& vertex : m_vertices)
    {
        minX = std::min(minX, vertex.x);
        maxX = std::max(maxX, vertex.x);
        minY = std::min(minY, vertex.y);
        maxY = std::max(maxY, vertex.y);
    }
    const CVec2 local = point - GetXY();
    return local.x > minX && local.x < maxX && local.y > minY && local.y < maxY;
}
