#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

namespace ZLT5
{
// A container that clips its children to its own rectangle (the boss health bar, ability panels,
// scripted screens). The rectangle is always centred on the object's x; the vertical alignment
// says which edge its y names.
class CScissorObject : public CBasePositionableObject
{
public:
    CScissorObject() = default;

    void Draw(bool drawChildren) override;

    // The rectangle's centre for an object at y of scaled height h.
    static float CentreY(SPRITE_ALIGNMENT verticalAlignment, float y, float h);

    // Off: the children draw unclipped.
    bool m_ClipEnabled = true;
};
} // namespace ZLT5
