/*
 * Joins button input to a coloured quad, taking the hit box from the quad's local corner vertices
 * 0, 1 and 2.
 */
#include "Graphics/Objects/ColouredButton.h"

CColouredButton::CColouredButton(CInput* input, const std::string& name, bool scaleOnPress, float x, float y,
                                 float w, float h)
    : CBaseButton(input, name, scaleOnPress), CColouredQuad(x, y, w, h)
{
    UpdateMatrix(false);
}

void CColouredButton::UpdateHitArea()
{
    UpdateHitAreaFrom(*this, m_vertices[0].x, m_vertices[1].x, m_vertices[0].y, m_vertices[2].y);
}
