/*
 * Turns the object's position, scaled size and vertical alignment into a screen rectangle, and
 * draws the children between a scissor push and its matching pop.
 */
#include "Game/Objects/UI/ScissorObject.h"

#include "Graphics/Render/RenderSystem.h"

#include <cmath>

namespace ZLT5
{
// With y 100 and h 40, top alignment gives 120, bottom 80 and any other 100.
float CScissorObject::CentreY(SPRITE_ALIGNMENT verticalAlignment, float y, float h)
{
    switch (verticalAlignment)
    {
    case SPRITE_ALIGN_TOP:
        return y + h / 2.0f;
    case SPRITE_ALIGN_BOTTOM:
        return y - h / 2.0f;
    default:
        return y;
    }
}

void CScissorObject::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    if (!m_ClipEnabled)
    {
        CBasePositionableObject::Draw(drawChildren);
        return;
    }
    const CVec3 position = GetAbsolutePosition();
    const float w = GetScaledW();
    const float h = GetScaledH();
    const float centreY = CentreY(GetYAlignment(), position.y, h);
    RenderSystem::PushScissor(std::trunc(position.x - w / 2.0f), std::trunc(centreY - h / 2.0f),
                              std::trunc(w), std::trunc(h));
    CBasePositionableObject::Draw(drawChildren);
    // Each push needs this pop, or later drawing stays clipped.
    RenderSystem::PopScissor();
}
} // namespace ZLT5
