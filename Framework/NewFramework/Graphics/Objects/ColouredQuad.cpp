/*
 * Stores a colour per corner and draws the rectangle as six vertices in a render batch. The
 * setters funnel into ForCorners, which picks one corner or all four, and the colours reach the
 * vertices at the next Draw.
 */
#include "Graphics/Objects/ColouredQuad.h"

#include "Graphics/Render/RenderManager.h"

CColouredQuad::CColouredQuad(float x, float y, float w, float h)
{
    SetXY(x, y);
    CRenderableColouredObject::SetWH(w, h);
    SetVerts();
}

template <typename Change> void CColouredQuad::ForCorners(int32_t corner, Change change)
{
    // A corner outside 0 to 4 matches neither branch and changes nothing.
    if (corner >= 0 && corner < AllCorners)
        change(m_colours[corner]);
    else if (corner == AllCorners)
        for (int32_t i = 0; i < AllCorners; ++i)
            change(m_colours[i]);
}

void CColouredQuad::SetColour(const CRGBA& colour, int32_t corner)
{
    ForCorners(corner, [&](CRGBA& c) { c = colour; });
}

void CColouredQuad::SetColour(int r, int g, int b, int a, int32_t corner)
{
    SetColour(CRGBA(r, g, b, a), corner);
}

void CColouredQuad::SetColour(int32_t corner, float r, float g, float b, float a)
{
    SetColour(CRGBA(r, g, b, a), corner);
}

void CColouredQuad::SetColourRGB(uint8_t r, uint8_t g, uint8_t b, int32_t corner)
{
    ForCorners(corner, [&](CRGBA& c) { c = CRGBA(r, g, b, c.a); });
}

void CColouredQuad::SetAlpha(int32_t corner, float alpha)
{
    SetAlpha(CRGBA(0.0f, 0.0f, 0.0f, alpha).a, corner);
}

void CColouredQuad::SetAlpha(uint8_t alpha, int32_t corner)
{
    ForCorners(corner, [&](CRGBA& c) { c.a = alpha; });
}

const CRGBA& CColouredQuad::GetColour(int32_t corner)
{
    if (corner >= 0 && corner < AllCorners)
        return m_colours[corner];
    auto average = [&](uint8_t CRGBA::*channel)
    {
        int sum = 0;
        for (int32_t i = 0; i < AllCorners; ++i)
            sum += m_colours[i].*channel;
        // The shift divides by four and drops the remainder: 255, 255, 0, 0 sums to 510 and gives
        // 127.
        return sum >> 2;
    };
    // Slot 4 is scratch space for the average, so a reference returned for it changes when a later
    // call averages again.
    m_colours[AllCorners] =
        CRGBA(average(&CRGBA::r), average(&CRGBA::g), average(&CRGBA::b), average(&CRGBA::a));
    return m_colours[AllCorners];
}

void CColouredQuad::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    if (IsDirty())
        SetVerts();
    UpdateMatrix(false);
    // The two triangles share the top-left and bottom-right corners, so those colours are written
    // to two vertices each.
    m_vertices[0].colour = m_vertices[5].colour = m_colours[0];
    m_vertices[1].colour = m_colours[1];
    m_vertices[2].colour = m_vertices[3].colour = m_colours[2];
    m_vertices[4].colour = m_colours[3];
    IRenderBatch* batch = CRenderManager::GetInstance()->GetBatch(*this);
    // Only the batch's copy is transformed. m_vertices stays in local space, ready for the next
    // draw. A null result skips the transform.
    if (SColouredVertex* out = batch->AddVertices(m_vertices.data(), VertexCount))
        for (uint32_t i = 0; i < VertexCount; ++i)
            GetMatrix().TransformPoint(out[i].x, out[i].y, out[i].x, out[i].y);
    if (drawChildren)
        DrawChildren();
}
