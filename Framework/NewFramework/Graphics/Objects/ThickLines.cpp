/*
 * Turns a list of points into a flat array of triangles, six vertices per quad, and draws it
 * through a render batch. Rebuild walks the points in order and puts a joint quad before each
 * segment but the first; both kinds of quad go through Emit, which picks texture coordinates from
 * the current length of the vertex array. Draw only transforms the finished triangles into world
 * space.
 */
#include "Graphics/Objects/ThickLines.h"

#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Render/RenderManager.h"

#include <cmath>

namespace
{
CVec2 Polar(float degrees, float length)
{
    return CVec2::FromAngle(degrees, length);
}

float AngleOf(const CVec2& d)
{
    return CVec2::GetAngle(d.x, d.y);
}

// Pulls one outer corner of a bend slightly along the direction: sin(angle) / (2 × half-width)
// points; nothing for a line without width, where the correction has no meaning.
CVec2 BendCorrection(float direction, float angle, float halfWidth)
{
    if (halfWidth == 0.0f)
        return {};
    // An angle of 90 degrees with half-width 2 gives 1 / 4 = 0.25 points; a thinner line is pulled
    // further, half-width 0.5 giving 1 point.
    return Polar(direction, std::sin(MathHelper::DegToRad(angle)) / (2.0f * halfWidth));
}
} // namespace

CThickLines::CThickLines(const CVec2& position, const CRGBA& colour) : m_defaultColour(colour)
{
    SetXY(position);
    Rebuild();
}

void CThickLines::AddPoint(const CVec2& position, const float& halfWidth)
{
    m_points.push_back({position.x, position.y, m_defaultColour, halfWidth});
}

void CThickLines::Clear()
{
    m_points.clear();
    Rebuild();
}

void CThickLines::Rebuild()
{
    m_vertices.clear();
    const size_t n = m_points.size();
    if (n < 2)
    {
        m_vertices.shrink_to_fit();
        return;
    }
    // Six vertices for each of n - 1 segments and n - 2 joints: 6(n - 1) + 6(n - 2) = 12n - 18, so
    // three points need 18. The early return above also keeps this unsigned expression from
    // wrapping for n below 2.
    m_vertices.reserve(12 * n - 18);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const SPoint& a = m_points[i];
        const SPoint& b = m_points[i + 1];
        const float angle = AngleOf({b.x - a.x, b.y - a.y});
        if (i > 0)
        {
            const SPoint& before = m_points[i - 1];
            AddJoint(a, AngleOf({a.x - before.x, a.y - before.y}), angle);
        }
        AddSegment(a, b, angle);
    }
}

void CThickLines::AddSegment(const SPoint& a, const SPoint& b, float angle)
{
    const CVec2 from(a.x, a.y);
    const CVec2 to(b.x, b.y);
    const CVec2 a1 = from + Polar(angle + 90.0f, a.halfWidth);
    const CVec2 a2 = from + Polar(angle - 90.0f, a.halfWidth);
    CVec2 b1 = to + Polar(angle + 90.0f, b.halfWidth);
    CVec2 b2 = to + Polar(angle - 90.0f, b.halfWidth);
    if (angle < 0.0f)
        b2 += BendCorrection(angle, angle, b.halfWidth);
    else if (angle > 0.0f)
        b1 += BendCorrection(angle, angle, b.halfWidth);
    // Each segment overwrites these, so after Rebuild they belong to the last one, correction
    // included.
    m_endCorners = {b1.x, b1.y, b2.x, b2.y};
    // The triangles a1-a2-b2 and b2-b1-a1 share a diagonal. The order of the six calls matters,
    // because Emit gives out texture coordinates by a vertex's place in its quad.
    Emit(a1, a.colour);
    Emit(a2, a.colour);
    Emit(b2, b.colour);
    Emit(b2, b.colour);
    Emit(b1, b.colour);
    Emit(a1, a.colour);
}

// Fills the gap at a bend with a quad between the end edge of the incoming segment (j1, j2) and
// the start edge of the outgoing one (k1, k2). On a straight run the two edges coincide, apart
// from the correction.
void CThickLines::AddJoint(const SPoint& p, float incoming, float outgoing)
{
    const CVec2 at(p.x, p.y);
    const CVec2 j1 = at + Polar(incoming + 90.0f, p.halfWidth);
    const CVec2 j2 = at + Polar(incoming - 90.0f, p.halfWidth);
    CVec2 k1 = at + Polar(outgoing + 90.0f, p.halfWidth);
    CVec2 k2 = at + Polar(outgoing - 90.0f, p.halfWidth);
    // The joint's correction follows the line object's own angle, not the segment's.
    if (outgoing < 0.0f)
        k2 += BendCorrection(GetAngle(), outgoing, p.halfWidth);
    else if (outgoing > 0.0f)
        k1 += BendCorrection(GetAngle(), outgoing, p.halfWidth);
    for (const CVec2& corner : {j1, j2, k2, k2, k1, j1})
        Emit(corner, p.colour);
}

void CThickLines::SetFrame(SSpriteInfo* frame)
{
    // Emit reads the frame through this pointer at each rebuild, so it must stay valid until then.
    // Null leaves the last texture set.
    m_frame = frame;
    if (frame)
        SetTexture(frame->texture);
}

void CThickLines::Emit(const CVec2& position, const CRGBA& colour)
{
    // The array starts empty and each quad adds exactly six vertices, so a quad's first vertex
    // takes pair 1 and its sixth pair 0.
    CVec2 uv;
    // Vertex k takes the frame's coordinate pair (k + 1) mod 6.
    if (m_frame && m_frame->texCoords.size() == 6)
        uv = m_frame->texCoords[(m_vertices.size() + 1) % 6];
    m_vertices.push_back({position.x, position.y, colour, uv.x, uv.y});
}

void CThickLines::SetColour(const CRGBA& colour)
{
    for (STexturedVertex& vertex : m_vertices)
        vertex.colour = colour;
}

void CThickLines::Draw(bool drawChildren)
{
    if (m_vertices.empty())
        return;
    UpdateMatrix(false);
    const auto count = static_cast<uint32_t>(m_vertices.size());
    IRenderBatch* batch = CRenderManager::GetInstance()->GetBatch(*this);
    // The transform goes into the array the batch returns, not into m_vertices, so the built
    // triangles stay in local space and moving the object needs no rebuild.
    if (STexturedVertex* out = batch ? batch->AddVertices(m_vertices.data(), count) : nullptr)
    {
        const CMatrix& world = GetMatrix();
        for (uint32_t i = 0; i < count; ++i)
            world.TransformPoint(out[i].x, out[i].y, out[i].x, out[i].y);
    }
    if (drawChildren)
        DrawChildren();
}
