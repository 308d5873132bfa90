/*
 * Freezes a puffet in place for a time, makes it immune to Piercing and shows an ice sprite; the
 * effect is itself that sprite. OnApply saves the puffet's earlier immunity before changing it,
 * Process counts down to the thaw, and OnRemove uses the saved flag to undo the change.
 */
#include "Game/Objects/Puffets/StatusEffects/IceStatusEffect.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Graphics/Management/TextureManager.h"

namespace
{
constexpr float IceAlpha = 0.75f;

// Only sets the flag on the effect found; a puffet without that type is left alone.
void ExpireEffect(CPuffet* owner, uint32_t type)
{
    if (CStatusEffect* effect = owner->GetStatusEffect(type))
        effect->Expired = true;
}
} // namespace

CIceStatusEffect::CIceStatusEffect(CTextureManager* textureManager, int32_t layers, float duration)
    : CStatusEffect(layers), CSprite(nullptr, false, 0.0f, 0.0f), TextureManager(textureManager)
{
    Duration = duration;
    TimeRemaining = duration;
}

uint32_t CIceStatusEffect::GetType() const
{
    return StatusEffect::Ice;
}

CStatusEffect* CIceStatusEffect::Clone() const
{
    auto* clone = new CIceStatusEffect(TextureManager, Layers, Duration);
    CopyIceStateTo(*clone);
    return clone;
}

void CIceStatusEffect::CopyIceStateTo(CIceStatusEffect& clone) const
{
    clone.CopyStateFrom(*this);
    clone.WasPiercingImmune = WasPiercingImmune;
}

void CIceStatusEffect::ChooseSprite()
{
    if (TextureManager)
        SetSpriteInfo(
            TextureManager->GetSpriteInfoPtr("InGame", RegrowLook ? "ice_effect_regen" : "ice_effect"),
            false);
    SetAlpha(IceAlpha, AllCorners);
}

void CIceStatusEffect::OnApply()
{
    HoldsInPlace = true;
    SetParent(Owner);
    // Must be read before the bit is set below, or it would always be true and OnRemove would
    // leave the immunity behind.
    WasPiercingImmune = (Owner->DamageImmunity & DamageType::Piercing) != 0;
    Owner->DamageImmunity |= DamageType::Piercing;
    RegrowLook = (Owner->Skin & CPuffet::SKIN_REGROW) != 0;
    ChooseSprite();
    SetScale(Owner->ChildEffectScale, Owner->ChildEffectScale);
}

void CIceStatusEffect::OnRemove()
{
    SetParent(nullptr);
    SetMatrixDirty();
    // A puffet that was already immune before the ice keeps its immunity.
    if (!WasPiercingImmune)
        Owner->DamageImmunity &= ~static_cast<uint32_t>(DamageType::Piercing);
    // Viral frost ends with the ice however the ice goes, while shards are expired only when the
    // time runs out in Process.
    ExpireEffect(Owner, StatusEffect::ViralFrost);
}

void CIceStatusEffect::Process(const GameTime& time)
{
    // Ice that has already expired does no more work, so the thaw branch is not run again.
    if (Expired)
        return;
    TimeRemaining -= time.deltaSeconds;
    if (TimeRemaining <= 0.0f)
    {
        ExpireEffect(Owner, StatusEffect::IceShards);
        Expired = true;
    }
    const bool regrowLook = (Owner->Skin & CPuffet::SKIN_REGROW) != 0;
    if (regrowLook != RegrowLook)
    {
        RegrowLook = regrowLook;
        ChooseSprite();
    }
}

// A child of its puffet in the scene, the sprite is drawn with the puffet, once.
void CIceStatusEffect::Draw() {}
