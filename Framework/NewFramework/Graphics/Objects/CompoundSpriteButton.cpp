#include "Graphics/Objects/CompoundSpriteButton.h"

CCompoundSpriteButton::CCompoundSpriteButton(CInput* input, const std::string& name,
                                             SCompoundSprite* definition, bool scale, float x, float y)
    : CBaseButton(input, name, scale), CCompoundSprite(CVec2(x, y), nullptr, nullptr)
{
    SetCompound(definition, true, true);
}

// The bounds are in the container's space; its layout offset is not added.
void CCompoundSpriteButton::UpdateHitArea()
{
    const float* bounds = GetBounds();
    UpdateHitAreaFrom(*this, bounds[0], bounds[2], bounds[1], bounds[3]);
}
