/*
 * Keeps the placement of textured geometry in step with a node's size and alignment. The setters
 * pass the value to the base class and mark the vertices dirty; the owner of the source geometry
 * later reloads the positions and calls SetVerts, which works out the alignment offset and adds it
 * to them. The extent getters and GetAlignedCentre reuse that stored offset, so they describe the
 * placement as of the last SetVerts.
 */
#include "Graphics/Objects/RenderableTextureObject.h"

#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <cmath>

uint64_t CRenderableTextureObject::DefaultShaderId()
{
    // A function-local static, so the name is hashed once, on the first call.
    static const uint64_t id = StringHelper::HashFNV1a("default");
    return id;
}

CRenderableTextureObject::CRenderableTextureObject() : m_shaderId(DefaultShaderId())
{
    SetObjectType(BASE_OBJECT_TEXTURED);
}

bool CRenderableTextureObject::HitTest(CVec2 point, float scale)
{
    const CVec3 ancestors = GetParent() ? GetParent()->GetAbsolutePosition() : CVec3();
    // The scale applies to the node's own position and half size but not to the ancestors' sum:
    // ancestors at 100, x 10 and scale 2 give a centre at 120.
    const float cx = ancestors.x + scale * GetX(), cy = ancestors.y + scale * GetY();
    const float hw = scale * GetHalfW(), hh = scale * GetHalfH();
    return point.x > cx - hw && point.x < cx + hw && point.y > cy - hh && point.y < cy + hh;
}

void CRenderableTextureObject::SetWH(float width, float height)
{
    CBasePositionableObject::SetWH(width, height);
    MarkVertsDirty();
}

void CRenderableTextureObject::SetW(float width)
{
    CBasePositionableObject::SetW(width);
    MarkVertsDirty();
}

void CRenderableTextureObject::SetH(float height)
{
    CBasePositionableObject::SetH(height);
    MarkVertsDirty();
}

void CRenderableTextureObject::SetXAlignment(SPRITE_ALIGNMENT alignment)
{
    CBasePositionableObject::SetXAlignment(alignment);
    MarkVertsDirty();
}

void CRenderableTextureObject::SetYAlignment(SPRITE_ALIGNMENT alignment)
{
    CBasePositionableObject::SetYAlignment(alignment);
    MarkVertsDirty();
}

void CRenderableTextureObject::SetAlignment(SPRITE_ALIGNMENT x, SPRITE_ALIGNMENT y)
{
    CBasePositionableObject::SetAlignment(x, y);
    MarkVertsDirty();
}

float CRenderableTextureObject::GetMinX() const
{
    // The offset leads from the node's position to the geometry's centre and half the size from
    // there to the edge. The absolute scale keeps the minimum on the low side of a mirrored node.
    return GetX() + m_alignmentOffset.x * GetScale().x - std::fabs(GetScale().x) * GetHalfW();
}

float CRenderableTextureObject::GetMaxX() const
{
    return GetX() + m_alignmentOffset.x * GetScale().x + std::fabs(GetScale().x) * GetHalfW();
}

float CRenderableTextureObject::GetMinY() const
{
    return GetY() + m_alignmentOffset.y * GetScale().y - std::fabs(GetScale().y) * GetHalfH();
}

float CRenderableTextureObject::GetMaxY() const
{
    return GetY() + m_alignmentOffset.y * GetScale().y + std::fabs(GetScale().y) * GetHalfH();
}

float CRenderableTextureObject::SnapOffset(float half) const
{
    if (!m_snapToPixel)
        return 0.0f;
    const float scale = CScreenInfo::GetInstance()->contentScale;
    const float pixels = half * scale;
    // Half a size that is no whole number of pixels would put the edges between pixels. With a
    // content scale of 2, a half of 10.25 points is 20.5 pixels and gives 0.25 points, which is
    // half a pixel; a half of 10.5 is 21 pixels and gives 0.
    return pixels != std::floor(pixels + 0.5f) && scale > 0.0f ? 0.5f / scale : 0.0f;
}

// The offset is added to the positions, not assigned, so a second call without reloading them
// would shift the geometry twice. An unknown alignment keeps that axis's previous offset, which is
// still added.
void CRenderableTextureObject::SetVerts()
{
    switch (GetXAlignment())
    {
    case SPRITE_ALIGN_CENTRE:
        m_alignmentOffset.x = SnapOffset(GetHalfW());
        break;
    case SPRITE_ALIGN_LEFT:
        m_alignmentOffset.x = GetHalfW();
        break;
    case SPRITE_ALIGN_RIGHT:
        m_alignmentOffset.x = -GetHalfW();
        break;
    case SPRITE_ALIGN_CUSTOM:
        m_alignmentOffset.x = GetCustomAlignmentOffset().x;
        break;
    default:
        SKY_LOG("Unhandled case in horizontal sprite alignment.");
        break;
    }
    switch (GetYAlignment())
    {
    case SPRITE_ALIGN_CENTRE:
        m_alignmentOffset.y = SnapOffset(GetHalfH());
        break;
    case SPRITE_ALIGN_TOP:
        m_alignmentOffset.y = GetHalfH();
        break;
    case SPRITE_ALIGN_BOTTOM:
        m_alignmentOffset.y = -GetHalfH();
        break;
    case SPRITE_ALIGN_CUSTOM:
        m_alignmentOffset.y = GetCustomAlignmentOffset().y;
        break;
    default:
        SKY_LOG("Unhandled case in vertical sprite alignment.");
        break;
    }
    ApplyAlignmentOffset();
    m_vertsDirty = false;
}

void CRenderableTextureObject::ApplyAlignmentOffset()
{
    NoteChange();
    for (STexturedVertex& vertex : m_vertices)
    {
        vertex.x += m_alignmentOffset.x;
        vertex.y += m_alignmentOffset.y;
    }
}

void CRenderableTextureObject::SetVertexArray(const std::vector<STexturedVertex>& vertices)
{
    // The vertices are taken as they are: no alignment offset is added and the dirty mark is left
    // alone.
    m_vertices.assign(vertices.begin(), vertices.end());
    NoteChange();
}

CVec2 CRenderableTextureObject::GetAlignedCentre() const
{
    const float r = GetAngle() / 180.0f * 3.1415927f;
    const float c = std::cos(r), s = std::sin(r);
    // The offset is scaled first and then turned: an offset of (50, 0) at scale 1 and 90 degrees
    // puts the centre 50 above the node's y value.
    const float dx = m_alignmentOffset.x * GetScale().x, dy = m_alignmentOffset.y * GetScale().y;
    return {GetX() + c * dx - s * dy, GetY() + s * dx + c * dy};
}
