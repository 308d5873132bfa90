#include "Graphics/Objects/SpriteButton.h"

#include <algorithm>

CSpriteButton::CSpriteButton(CInput* input, const std::string& name, SSpriteInfo* frame, bool scale, float x,
                             float y)
    : CBaseButton(input, name, scale), CSprite(frame, false, x, y)
{
}

// A button nothing touches, whose hit area still stands where it was placed, has nothing to test.
void CSpriteButton::ProcessInput()
{
    if (!IsUntouched() || !IsHitAreaPlaced())
        CBaseButton::ProcessInput();
}

// Vertices 0, 1 and 2 are the top-left, top-right and bottom-right corners, alignment included.
// Vertices marked dirty count as a change, so a placed hit area is kept until the sprite changes.
void CSpriteButton::UpdateHitArea()
{
    if (IsHitAreaPlaced())
        return;
    if (m_vertsDirty)
        UpdateVerts();
    if (m_vertices.size() < 3)
        UpdateInverseMatrix(*this);
    else
        UpdateHitAreaFrom(*this, m_vertices[0].x, m_vertices[1].x, m_vertices[0].y, m_vertices[2].y);
    m_placedRevision = GetRevision();
}
