/*
 * Draws its children between pushing and popping a scissor rectangle, when clipping is enabled.
 */
#include "Graphics/Objects/ScissorObject.h"

#include "Graphics/Render/RenderSystem.h"

CScissorObject::CScissorObject(const CVec2& position, const CVec2& size)
    : m_clipPosition(position), m_clipSize(size)
{
    SetXY(position);
}

void CScissorObject::Draw(bool)
{
    if (m_enabled)
    {
        CVec2 corner = m_clipPosition;
        if (m_relative)
        {
            // The world position is read before the base class draws, so the matrix must be
            // brought up to date here.
            UpdateMatrix(false);
            corner += GetMatrix().TransformPoint(CVec2());
        }
        RenderSystem::PushScissor(corner.x, corner.y, m_clipSize.x, m_clipSize.y);
    }
    CBasePositionableObject::Draw(true);
    if (m_enabled)
        RenderSystem::PopScissor();
}
