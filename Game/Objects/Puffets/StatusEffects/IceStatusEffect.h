#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Graphics/Objects/Sprite.h"

class CTextureManager;

// Ice: holds the puffet in place and makes it immune to Piercing until it thaws.
class CIceStatusEffect : public CStatusEffect, public CSprite
{
public:
    // Both bases come from the block pool; the effect's operators are the ones that apply.
    using CStatusEffect::operator new;
    using CStatusEffect::operator delete;

    CIceStatusEffect(CTextureManager* textureManager, int32_t layers, float duration);

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;
    void Draw() override;
    using CSprite::Draw;

    bool WasImmuneToPiercing() const { return WasPiercingImmune; }

protected:
    // What a clone of any ice carries over.
    void CopyIceStateTo(CIceStatusEffect& clone) const;

    CTextureManager* GetTextureManager() const { return TextureManager; }

private:
    void ChooseSprite();

    CTextureManager* TextureManager;
    bool RegrowLook = false;
    bool WasPiercingImmune = false;
};
