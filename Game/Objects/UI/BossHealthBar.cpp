/*
 * Shows a boss's health by narrowing a clip box over a fixed bar and by setting the layout's
 * animation to a matching pose. SetHealthFraction does both and also refreshes the armour gauge; a
 * popped boss goes through it too, with 0. The constructor builds the parts and starts at the
 * hidden position, and Process then advances the layout and the slide.
 */
#include "Game/Objects/UI/BossHealthBar.h"

#include "Events/EventManager.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Objects/Puffets/Abilities/ShieldAbility.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float BarQuadWidth = 140.0f;
constexpr float BarQuadHeight = 20.0f;
constexpr float BarHighlightScaleX = 150.0f;
constexpr float BarNameMaxWidth = 60.0f;
const CRGBA BarRed(255, 0, 0, 255);
const CRGBA BarYellow(248, 252, 0, 255);
const CRGBA BarGreen(92, 212, 3, 255);

// Corners 0 and 3 one colour, 1 and 2 the other: a gradient from left to right.
CColouredQuad* MakeBarQuad(float x, float y, const CRGBA& left, const CRGBA& right)
{
    auto* quad = new CColouredQuad(x, y, BarQuadWidth, BarQuadHeight);
    quad->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    for (int32_t corner : {0, 3})
        quad->SetColour(left, corner);
    for (int32_t corner : {1, 2})
        quad->SetColour(right, corner);
    return quad;
}
} // namespace

CBossHealthBar::CBossHealthBar(CGameSystemPointers* pointers, const std::string& name, uint32_t bossType,
                               CVec2 shown, CVec2 hidden)
    : m_pPointers(pointers), m_Slide(pointers ? pointers->m_pTransitions : nullptr, shown, hidden)
{
    Subscribe(pointers ? pointers->m_pEventManager : nullptr);
    SetXY(hidden.x, hidden.y);
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    CEventManager* events = pointers ? pointers->m_pEventManager : nullptr;
    SCompoundSprite* layout = textures ? textures->LoadCompound(LayoutFolder, LayoutFile, false) : nullptr;
    m_pLayout = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, events);
    AddChild(m_pLayout);
    if (CAnimationSystem* animation = m_pLayout->GetAnimation())
        animation->PlayLoopingChildren(true);
    // Without a name for the type, the icon keeps the frame that the layout gave it.
    const char* boss = NameOfBit(PuffetType::Names, bossType);
    if (CSprite* icon = m_pLayout->GetActorByUID(IconActor); icon && textures && boss)
        icon->SetSpriteInfo(textures->GetSpriteInfoPtr("boss_defeat", StringHelper::ToLower(boss) + "_icon"), true);
    CSprite* barParent = m_pLayout->GetActorByUID(BarParentActor);
    // A layout without the parent actor gets the bar at its root, so the clip box that
    // SetHealthFraction uses unchecked still exists.
    BuildBar(barParent ? static_cast<CBasePositionableObject&>(*barParent) : *m_pLayout);

    SCompoundSprite* armour = textures ? textures->LoadCompound(LayoutFolder, ArmourFile, false) : nullptr;
    m_pArmourGauge = new CCompoundSprite(CVec2(-40.0f, 0.0f), armour, events);
    m_pArmourGauge->SetVisible(false);
    m_pLayout->AddChild(m_pArmourGauge);

    CFontManager* fonts = pointers ? pointers->m_pFontManager : nullptr;
    m_pName = new CTextObject(CVec2(-146.0f, -5.0f), fonts ? fonts->GetFont(NameFont) : nullptr, name);
    const float width = m_pName->GetW() * m_pName->GetScale().x;
    // Both axes shrink by the same factor, so the name keeps its proportions: a width of 120 is
    // scaled by 60 / 120 = 0.5.
    if (width > BarNameMaxWidth)
        m_pName->SetScale(BarNameMaxWidth / width, BarNameMaxWidth / width);
    m_pLayout->AddChild(m_pName);
}

void CBossHealthBar::BuildBar(CBasePositionableObject& parent)
{
    m_pClipBox = new ZLT5::CScissorObject();
    m_pClipBox->SetWH(ClipWidth, ClipHeight);
    m_pClipBox->SetXY(-0.5f, -7.0f);
    parent.AddChild(m_pClipBox);
    // The bar keeps its size inside the clip box, so a narrower box cuts it off instead of
    // squeezing it, and the colours stay in place.
    auto* bar = new CBasePositionableObject();
    m_pClipBox->AddChild(bar);
    m_pLowQuad = MakeBarQuad(0.0f, 2.0f, BarRed, BarYellow);
    bar->AddChild(m_pLowQuad);
    // A child of the low quad, one quad width to its right. Both are yellow where they meet, so
    // the two gradients read as one.
    m_pHighQuad = MakeBarQuad(BarQuadWidth, 0.0f, BarYellow, BarGreen);
    m_pLowQuad->AddChild(m_pHighQuad);
    CTextureManager* textures = m_pPointers ? m_pPointers->m_pTextureManager : nullptr;
    auto* highlight = new CSprite(textures ? textures->GetSpriteInfoPtr("boss_defeat", "bar_highlight") : nullptr, false,
                                  0.0f, -3.0f);
    highlight->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    highlight->SetScale(BarHighlightScaleX, 1.0f);
    m_pLowQuad->AddChild(highlight);
}

CBossHealthBar::~CBossHealthBar()
{
    // Unsubscribed before the children go, because HandleEvent reaches the clip box and the
    // layout.
    Unsubscribe(m_pPointers ? m_pPointers->m_pEventManager : nullptr);
    DestroyChildren();
}

void CBossHealthBar::SetShown(bool shown, bool force)
{
    m_Slide.SetShown(*this, shown, force);
}

void CBossHealthBar::SetHealthFraction(float fraction)
{
    // Clamping would let a NaN through, so any value that is not finite counts as empty, even
    // positive infinity.
    m_fFraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    // A fraction of 0.5 makes the box 279.5 wide and sets the pose to 2 seconds; a full bar poses
    // at 0 and an empty one at 4.
    m_pClipBox->SetWH(m_fFraction * ClipWidth, ClipHeight);
    // A pose already shown keeps the layout's matrices.
    const float pose = (1.0f - m_fFraction) * EmptyPoseTime;
    if (CAnimationSystem* animation = m_pLayout->GetAnimation(); animation && animation->GetTime() != pose)
        animation->SetTime(pose, false);
    // The gauge is refreshed only here, so a change in armour shows with the next health update,
    // not from Process.
    UpdateArmourGauge();
}

float CBossHealthBar::HealthFraction(float health, float maximum)
{
    // The negated test also catches a NaN maximum. Health 30 of 120 gives 0.25, and negative
    // health is clamped to 0.
    if (!(maximum > 0.0f) || !std::isfinite(health))
        return 0.0f;
    return std::clamp(health / maximum, 0.0f, 1.0f);
}

void CBossHealthBar::UpdateArmourGauge()
{
    CPuffetAbilityManager* abilities = m_pPointers ? m_pPointers->m_pPuffetAbilities : nullptr;
    if (!abilities)
        return;
    const std::vector<CPuffetAbility*> shields = abilities->GetAbilitiesOfType(PuffetAbility::ShieldAbility);
    const auto* shield = shields.empty() ? nullptr : dynamic_cast<const CShieldAbility*>(shields.front());
    if (!shield)
        return;
    // Only the first shield ability counts. Its share picks a point in the gauge's animation: 0.5
    // of a 2 second animation poses it at 1 second.
    const float armour = shield->GetShieldFraction();
    m_pArmourGauge->SetVisible(armour != 0.0f);
    if (armour != 0.0f)
        if (CAnimationSystem* animation = m_pArmourGauge->GetAnimation())
            animation->SetTime(armour * animation->GetLength(), false);
}

void CBossHealthBar::Process(const GameTime& time)
{
    m_pLayout->Process(time);
    m_Slide.Step(*this);
}

void CBossHealthBar::HandleEvent(CPuffetPoppedEvent* event, bool&)
{
    if (event && event->Puffet && event->Puffet->IsBoss)
        SetHealthFraction(0.0f);
}
