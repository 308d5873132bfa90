#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

// Clips everything its children draw to a rectangle in screen points. Nested scissor objects
// intersect, so a child can only narrow its ancestors' clipping.
class CScissorObject : public CBasePositionableObject
{
public:
    // The node and the rectangle both start at the position.
    CScissorObject(const CVec2& position, const CVec2& size);

    // Always draws the children.
    void Draw(bool drawChildren) override;

    CVec2 m_clipPosition;
    CVec2 m_clipSize;
    // When off, the children are drawn unclipped.
    bool m_enabled = true;
    // When on, the rectangle's position is taken from the node's world position.
    bool m_relative = false;
};
