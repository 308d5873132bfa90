#pragma once

#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/ColouredQuad.h"

// A touch button whose look is a coloured quad: invisible touch areas, flat buttons.
class CColouredButton : public CBaseButton, public CColouredQuad
{
public:
    CColouredButton(CInput* input, const std::string& name, bool scaleOnPress, float x, float y, float w,
                    float h);

    // The hit box is the quad's rectangle in its local space.
    void UpdateHitArea() override;
    void ApplyPressedLook() override { ApplyPressedScale(*this); }
    void RemovePressedLook() override { RemovePressedScale(*this); }
};
