#pragma once

#include "Game/Objects/Puffets/StatusEffects/ModifySpeedStatusEffect.h"
#include "Graphics/Objects/Sprite.h"

class CTextureManager;

// Glue: slows the puffet and, with a corrosion interval of 0 or more, hurts it by 1 at every
// interval. Its sprite sits on the puffet as the puffet's last child.
class CGlueStatusEffect : public CModifySpeedStatusEffect
{
public:
    CGlueStatusEffect(CTextureManager* textureManager, int32_t layers, float duration, float speedMultiplier,
                      float corrodeInterval, float corrodeTimer);

    CStatusEffect* Clone() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    float GetCorrodeInterval() const { return CorrodeInterval; }
    float GetCorrodeTimer() const { return CorrodeTimer; }
    bool HasRegrowLook() const { return RegrowLook; }
    // The frame chosen for the interval and look.
    static const char* FrameName(float corrodeInterval, bool regrowLook);

private:
    void ChooseSprite();

    // What every step reads sits next to the base's timers; the sprite, read only when the look
    // changes or the glue is drawn, comes last.
    bool RegrowLook = false;
    float CorrodeInterval;
    float CorrodeTimer;
    float SpeedMultiplierCopy;
    CTextureManager* TextureManager;
    CSprite Sprite;
};
