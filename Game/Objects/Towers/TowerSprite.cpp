// The tower's picture: its sprite, the fire animation that weapons start and stop, and drawing.
#include "Game/Objects/Towers/BaseTower.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"

namespace
{
// Restarting sets every animation to time 0 first; each plays looping (nested ones too).
void LoopTowerSpriteAnimations(CCompoundSprite* sprite, bool restart)
{
    // A compound without an animation of its own is passed over, but the walk still goes on into
    // its nested compounds.
    if (CAnimationSystem* animation = sprite->GetAnimation())
    {
        // Draw calls this every frame without a restart; rewinding there would hold the loops at
        // time 0.
        if (restart)
            animation->SetTime(0.0f, false);
        animation->PlayLooping(false);
    }
    for (CCompoundSprite* nested : sprite->GetNestedCompounds())
        LoopTowerSpriteAnimations(nested, restart);
}

// Reaches only the direct children, one level down, while LoopTowerSpriteAnimations recurses
// through the whole tree. The callback is a plain function pointer, so a lambda passed here cannot
// capture.
void ForEachNestedAnimation(CCompoundSprite* sprite, void (*call)(CAnimationSystem&))
{
    for (CCompoundSprite* nested : sprite->GetNestedCompounds())
        if (CAnimationSystem* animation = nested->GetAnimation())
            call(*animation);
}
} // namespace

// Takes ownership and destroys the previous sprite, so pointers from GetSprite go stale.
// m_Properties has to be filled in first, because PlayAllAnimationsOnFire decides here whether the
// nested compounds start looping.
void CBaseTower::SetSprite(std::unique_ptr<CCompoundSprite> sprite)
{
    m_Sprite = std::move(sprite);
    // The running flag and fire offset are cleared before the null check, so a tower left without
    // a sprite keeps nothing of the old one.
    m_FireAnimationRunning = false;
    SetFirePosition(CVec2());
    if (!m_Sprite)
        return;
    if (CAnimationSystem* animation = m_Sprite->GetAnimation())
    {
        animation->SetTime(0.0f, false);
        if (const SStageOption* option = animation->FindOption("FirePosition"))
            SetFirePosition(option->floatPair);
    }
    if (!m_Properties.PlayAllAnimationsOnFire)
        for (CCompoundSprite* nested : m_Sprite->GetNestedCompounds())
            LoopTowerSpriteAnimations(nested, true);
    // SetHighlighted returns early when the flag is unchanged, so a sprite swapped in during a
    // highlight has to be scaled here.
    if (m_Highlighted)
        m_Sprite->SetScale(GetScale() * m_HighlightScale);
}

CCompoundSprite* CBaseTower::GetShownSprite() const
{
    return m_ModifierStack.GetDisplay(m_Sprite.get());
}

void CBaseTower::AddDecoration(std::unique_ptr<CCompoundSprite> decoration)
{
    if (!decoration)
        return;
    // The scene gets the raw pointer while m_Decorations owns the object. This must come before
    // the move, which leaves the local pointer null.
    AddChild(decoration.get());
    m_Decorations.push_back(std::move(decoration));
}

void CBaseTower::ProcessSprite(const GameTime& time)
{
    for (const std::unique_ptr<CCompoundSprite>& decoration : m_Decorations)
        decoration->Process(time);
    CCompoundSprite* shown = GetShownSprite();
    if (!shown)
        return;
    // Advancing first lets the check below notice in the same frame that a play-once run has ended
    // in the paused state.
    shown->Process(time);
    CAnimationSystem* animation = shown->GetAnimation();
    if (!animation || !m_FireAnimationRunning || animation->GetState() != ANIMATION_PAUSED)
        return;
    // A four-path-A gatling spins down from wherever it stopped.
    const bool alwaysRewinds = m_TowerType == TowerType::DartlingGun && GetUpgradeLevel(0) == 4;
    if (!m_Properties.DontResetAnimation || alwaysRewinds)
        ResetFireAnimation();
    // Cleared even when the rewind was skipped: the animation then rests where it stopped, and
    // StartFireAnimation rewinds it on the next shot because it is paused.
    m_FireAnimationRunning = false;
}

void CBaseTower::Draw(bool /*drawChildren*/)
{
    if (!m_Active)
        return;
    UpdateMatrix(false);
    auto drawWeapons = [this]
    {
        for (const std::unique_ptr<CWeaponSlot>& slot : m_WeaponSlots)
            if (CWeapon* weapon = slot->GetWeapon())
                weapon->Draw();
    };
    if (!m_Properties.DrawWeaponsOnTop)
        drawWeapons();
    if (CCompoundSprite* base = m_ModifierStack.GetBaseDisplay(nullptr))
    {
        // The base follows the tower's position but stays at angle 0, so it does not turn when the
        // tower aims.
        base->SetXY(GetXY());
        base->SetAngle(0.0f);
        base->Draw(true);
    }
    if (CCompoundSprite* shown = GetShownSprite())
    {
        // The shown sprite may be a modifier's display, which never went through SetSprite, so its
        // nested loops are kept going from here.
        if (!m_Properties.PlayAllAnimationsOnFire)
            for (CCompoundSprite* nested : shown->GetNestedCompounds())
                LoopTowerSpriteAnimations(nested, false);
        shown->SetXY(GetXY());
        shown->SetAngle(GetAngle());
        // Only red, green and blue are passed on; the alpha of m_Colour has no effect here.
        shown->SetColourRGB(m_Colour.r, m_Colour.g, m_Colour.b, AllCorners);
        shown->Draw(true);
    }
    if (m_Properties.DrawWeaponsOnTop)
        drawWeapons();
    // Effects that sit on the tower hang below it in the scene and turn with it.
    DrawChildren();
    if (m_BuildingAnimation)
    {
        m_BuildingAnimation->SetXY(GetXY());
        m_BuildingAnimation->Draw(true);
    }
}

void CBaseTower::SetBuildingAnimation(std::unique_ptr<CSprite> animation)
{
    m_BuildingAnimation = std::move(animation);
}

void CBaseTower::ProcessBuildingAnimation(const GameTime& time)
{
    if (m_BuildingAnimation)
        m_BuildingAnimation->Process(time);
}

void CBaseTower::SetHighlighted(bool highlighted)
{
    // Without a sprite the flag keeps its value, so m_Highlighted changes only together with a
    // scale change.
    if (highlighted == m_Highlighted || !m_Sprite)
        return;
    m_Highlighted = highlighted;
    // Works from the tower's scale, not the sprite's current one, so repeated toggling cannot
    // accumulate: at scale 1 and factor 1.05 it goes 1.05, 1, 1.05. Only the tower's own sprite is
    // scaled, not a modifier's display.
    m_Sprite->SetScale(highlighted ? GetScale() * m_HighlightScale : GetScale());
}

// -1 is any slot of the tower's; an index inside the slot list is that slot only.
bool CBaseTower::IsAnimationSlot(const CWeaponSlot* slot) const
{
    if (!slot)
        return false;
    const int32_t index = m_Properties.AnimationWeaponSlotIndex;
    // An index past the end counts as any slot too: with two slots, index 5 acts like -1.
    if (index >= 0 && static_cast<size_t>(index) < m_WeaponSlots.size())
        return m_WeaponSlots[static_cast<size_t>(index)].get() == slot;
    return slot->GetWeapon() && slot->GetWeapon()->GetTower() == this;
}

void CBaseTower::OnWeaponFiring(CWeaponSlot* slot)
{
    // The weapon is checked again because a match by index does not prove that the slot holds one.
    if (IsAnimationSlot(slot) && slot->GetWeapon() && !slot->GetWeapon()->Settings.ManuallyFired)
        StartFireAnimation();
}

void CBaseTower::OnWeaponReady(CWeaponSlot* slot)
{
    // Readiness cuts the fire animation short, even if it has not played out.
    if (IsAnimationSlot(slot) && slot->GetWeapon() && !slot->GetWeapon()->Settings.ManuallyFired)
        StopFireAnimation();
}

void CBaseTower::StartFireAnimation()
{
    CCompoundSprite* shown = GetShownSprite();
    CAnimationSystem* animation = shown ? shown->GetAnimation() : nullptr;
    if (animation)
    {
        if (!m_Properties.DontResetAnimation)
            ResetFireAnimation();
        // Matters with DontResetAnimation: a run still in progress carries on from its current
        // time, while one that has ended starts over.
        if (animation->GetState() == ANIMATION_PAUSED)
            animation->SetTime(0.0f, false);
        animation->PlayOnce(false);
        if (m_Properties.PlayAllAnimationsOnFire)
            ForEachNestedAnimation(shown, [](CAnimationSystem& nested) { nested.PlayOnce(false); });
    }
    m_FireAnimationRunning = true;
}

void CBaseTower::StopFireAnimation()
{
    CCompoundSprite* shown = GetShownSprite();
    if (CAnimationSystem* animation = shown ? shown->GetAnimation() : nullptr)
    {
        // Goes to time 0 directly instead of through ResetFireAnimation, so neither
        // DontResetAnimation nor a first-keyframe start affects the resting pose.
        animation->SetTime(0.0f, false);
        animation->Pause();
        if (m_Properties.PlayAllAnimationsOnFire)
            ForEachNestedAnimation(shown,
                                   [](CAnimationSystem& nested)
                                   {
                                       nested.SetTime(0.0f, false);
                                       nested.Pause();
                                   });
    }
    m_FireAnimationRunning = false;
}

// Towers whose first frame is the resting pose skip it when a modifier's display asks.
void CBaseTower::ResetFireAnimation()
{
    CCompoundSprite* shown = GetShownSprite();
    CAnimationSystem* animation = shown ? shown->GetAnimation() : nullptr;
    if (!animation)
        return;
    if (m_ModifierStack.HasDisplay(m_Properties.SkipFirstFrameWhenFiring))
    {
        const SKeyframe* first = animation->FindFirstKeyframe();
        // With a first keyframe at 0.05 the animation is set to 0.05; without keyframes it falls
        // back to 0. The return leaves nested animations at their current time.
        animation->SetTime(first ? first->time : 0.0f, false);
        return;
    }
    animation->SetTime(0.0f, false);
    // Nested animations are rewound only when they play with the shot; otherwise they loop
    // independently and a rewind would make them jump.
    if (m_Properties.PlayAllAnimationsOnFire)
        ForEachNestedAnimation(shown, [](CAnimationSystem& nested) { nested.SetTime(0.0f, false); });
}
