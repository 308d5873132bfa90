#pragma once

#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/Sprite.h"

// A button whose look is one sprite frame; its hit box is the sprite's rectangle.
class CSpriteButton : public CBaseButton, public CSprite
{
public:
    CSpriteButton(CInput* input, const std::string& name, SSpriteInfo* frame, bool scale, float x, float y);

    // Nothing to do in a frame no touch or pointer reaches while the hit area is placed.
    void ProcessInput() override;
    // Nothing to do while the sprite stands and looks as when the hit area was last placed.
    void UpdateHitArea() override;
    void UpdateHoverLook() override { UpdateHoverScale(*this); }
    void ApplyPressedLook() override { ApplyPressedScale(*this); }
    void RemovePressedLook() override { RemovePressedScale(*this); }
    void SetInvisibleAndDisabled() override { ShowAndEnable(*this, false); }
    void SetVisibleAndEnabled() override { ShowAndEnable(*this, true); }

private:
    bool IsHitAreaPlaced() const { return IsPlaced() && GetRevision() == m_placedRevision && !IsMatrixDirty(); }

    uint32_t m_placedRevision = 0; // GetRevision when the hit area was last placed
};
