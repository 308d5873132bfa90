#pragma once

#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/CompoundSprite.h"

// A button whose look is a compound sprite; its hit box is the compound's bounds.
class CCompoundSpriteButton : public CBaseButton, public CCompoundSprite
{
public:
    CCompoundSpriteButton(CInput* input, const std::string& name, SCompoundSprite* definition, bool scale,
                          float x, float y);

    void UpdateHitArea() override;
    void UpdateHoverLook() override { UpdateHoverScale(*this); }
    void ApplyPressedLook() override { ApplyPressedScale(*this); }
    void RemovePressedLook() override { RemovePressedScale(*this); }
    void SetInvisibleAndDisabled() override { ShowAndEnable(*this, false); }
    void SetVisibleAndEnabled() override { ShowAndEnable(*this, true); }
};
