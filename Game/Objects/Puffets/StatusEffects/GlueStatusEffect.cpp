/*
 * Slows a puffet, optionally corrodes it, and shows a glue sprite as its child. OnApply attaches
 * the sprite and picks its frame; after that each Process step counts down the time, deals any
 * corrosion due and swaps the frame when the puffet's regrow look changes. OnRemove detaches the
 * sprite.
 */
#include "Game/Objects/Puffets/StatusEffects/GlueStatusEffect.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Management/TextureManager.h"

namespace
{
// Corrosion at or below this interval shows the stronger glue.
constexpr float FastCorrosion = 0.75f;
} // namespace

CGlueStatusEffect::CGlueStatusEffect(CTextureManager* textureManager, int32_t layers, float duration,
                                     float speedMultiplier, float corrodeInterval, float corrodeTimer)
    : CModifySpeedStatusEffect(StatusEffect::Glue, layers, speedMultiplier, duration),
      CorrodeInterval(corrodeInterval), CorrodeTimer(corrodeTimer), SpeedMultiplierCopy(speedMultiplier),
      TextureManager(textureManager), Sprite(nullptr, false, 0.0f, 0.0f)
{
    TimeRemaining = duration;
}

CStatusEffect* CGlueStatusEffect::Clone() const
{
    // The corrosion timer is passed as zero, so a clone waits a full interval before its first
    // tick.
    auto* clone =
        new CGlueStatusEffect(TextureManager, Layers, Duration, SpeedMultiplierCopy, CorrodeInterval, 0.0f);
    clone->CopyStateFrom(*this);
    clone->SetTower(GetTower());
    return clone;
}

const char* CGlueStatusEffect::FrameName(float corrodeInterval, bool regrowLook)
{
    // An interval of 0.75 counts as fast and 1.0 does not; a negative one never corrodes and gets
    // the plain frame.
    const bool fast = corrodeInterval >= 0.0f && corrodeInterval <= FastCorrosion;
    if (regrowLook)
        return fast ? "glue_effect_regen_02" : "glue_effect_regen_01";
    return fast ? "glue_effect_02" : "glue_effect_01";
}

void CGlueStatusEffect::ChooseSprite()
{
    if (TextureManager)
        Sprite.SetSpriteInfo(
            TextureManager->GetSpriteInfoPtr("InGame", FrameName(CorrodeInterval, RegrowLook)), false);
    Sprite.SetXY(0.0f, RegrowLook ? -4.0f : -3.0f);
    Sprite.SetScale(Owner->ChildEffectScale, Owner->ChildEffectScale);
}

void CGlueStatusEffect::OnApply()
{
    RegrowLook = (Owner->Skin & CPuffet::SKIN_REGROW) != 0;
    Sprite.SetParent(Owner);
    ChooseSprite();
}

void CGlueStatusEffect::OnRemove()
{
    Sprite.SetParent(nullptr);
    Sprite.SetMatrixDirty();
}

void CGlueStatusEffect::Process(const GameTime& time)
{
    // Counts TimeRemaining instead of the base's Elapsed, so a duration of zero ends the glue on
    // its first step.
    TimeRemaining -= time.deltaSeconds;
    if (TimeRemaining <= 0.0f)
        Expired = true;
    if (CorrodeInterval >= 0.0f)
    {
        CorrodeTimer += time.deltaSeconds;
        if (CorrodeTimer >= CorrodeInterval)
        {
            // Keeps the remainder so ticks don't drift: at interval 0.75, a timer of 0.77 restarts
            // from 0.02. One step deals at most one tick, however long the frame.
            CorrodeTimer -= CorrodeInterval;
            // A puffet another tower popped a step earlier is not this glue's pop.
            const bool wasPopped = Owner->Popped;
            Owner->ApplyDamage(0, false, 1.0f);
            if (Owner->Popped && !wasPopped && GetTower())
                GetTower()->AddPops(1, Owner);
        }
    }
    // The regrow bit can change while the glue is on, so it is compared at every step.
    const bool regrowLook = (Owner->Skin & CPuffet::SKIN_REGROW) != 0;
    if (regrowLook != RegrowLook)
    {
        RegrowLook = regrowLook;
        ChooseSprite();
    }
}

// A child of its puffet in the scene, the sprite is drawn with the puffet, once.
void CGlueStatusEffect::Draw() {}
