/*
 * Builds a two-sided shop card on top of CCardUpgrades and keeps its count, experience bar and
 * effects up to date. The constructor hangs the count, a parchment and the flare on the front
 * inner layer; the back has no parchment until SetPro is first called, whichever Pro state is
 * passed. SetCount starts a transition that Process reads each frame, and at its peak Process
 * calls SwitchCount, which shows the new number, fires the effects and starts the shrink. Texture
 * and text lookups give null or empty results when the system pointers are absent.
 */
#include "Game/Objects/UI/AgentItem.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <numbers>

namespace
{
constexpr const char* AgentCardLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* AgentCardNewSharedSheet = "newshared";
constexpr const char* AgentCardSparkle = "sparkle_shared";
constexpr float AgentCardPictureOffsetY = -50.0f;
constexpr float AgentCardParchmentTop = 10.0f;
constexpr float AgentCardCountInset = 10.0f;
constexpr float AgentCardCountDrop = 3.0f;
// The bar's fill leaves this much of its frame's width free.
constexpr float AgentCardXpBarMargin = 10.0f;
const CRGBA AgentCardTextColour = GameColours::DarkBrown;
const CRGBA AgentCardLabelColour = GameColours::White;
const CRGBA AgentCardHighlightColour = GameColours::Gold;

// Two callers use the result as a format pattern: PriceText is filled with two strings, the
// currency sign and the cost, and XpText with two numbers. A translation has to keep those slots
// in that order. ProText is shown as it stands.
std::string AgentCardText(const CGameSystemPointers* systems, uint32_t number)
{
    return systems && systems->m_pLoc ? systems->m_pLoc->GetText(number) : std::string();
}

SSpriteInfo* AgentCardFrame(const CGameSystemPointers* systems, const char* sheet, const char* sprite)
{
    return systems && systems->m_pTextureManager ? systems->m_pTextureManager->GetSpriteInfoPtr(sheet, sprite)
                                                 : nullptr;
}

// For example, -90 degrees becomes about -1.571 and 360 becomes about 6.283, the pair BuildEmitter
// puts in the direction range.
float AgentCardRadians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}
} // namespace

CAgentItem::CAgentItem(CSprite* picture, uint64_t towerType, const std::string& name, uint32_t cost,
                       const std::shared_ptr<CFont>& font, CBasePositionableObject* backLayout,
                       CGameSystemPointers* systems, IButtonDelegate* delegate, int32_t index,
                       const std::string& iconName, const std::shared_ptr<CFont>& secondFont)
    : CCardUpgrades(picture, font, backLayout, systems, delegate, name, "",
                    AgentCardFrame(systems, XpBarSheet, XpBarSprite), secondFont, 0.0f, AgentCardPictureOffsetY),
      m_TowerType(towerType), m_Cost(cost), m_Name(name), m_IconName(iconName), m_Index(index),
      m_pPicture(picture)
{
    BuildCountParchment(font);
    SetTitle(name, false);
    SetCardButtonText(
        StringHelper::Format(AgentCardText(systems, PriceText), "$", StringHelper::Format("%d", cost)));
    if (CTextObject* label = GetCardButtonLabel())
        label->SetColour(AgentCardLabelColour, 0);
    m_pFrontParchment = MakeParchment(FrontParchmentFile, GetFrontInnerLayer());
    m_pFlare = new CCompoundSprite(
        CVec2(0.0f, 0.0f),
        systems && systems->m_pTextureManager
            ? systems->m_pTextureManager->LoadCompound(AgentCardLayoutFolder, FlareFile, false)
            : nullptr,
        nullptr);
    m_pFlare->SetParent(GetFrontInnerLayer());
    m_pFlare->SetVisible(false);
    BuildEmitter();
    if (m_pTransitions)
    {
        // The transition is created once and its id reused for each count change. Its first step
        // has no length and holds 1.0, and it stays paused until SetCount restarts it with the
        // real steps.
        m_CountTransition = m_pTransitions->CreateTransition(0, true);
        m_pTransitions->AddStep(m_CountTransition, TRANSITION_LINEAR, 1.0f, 1.0f, 0.0f);
        m_pTransitions->PauseTransition(m_CountTransition);
    }
    const CPlayerProfileV1* profile = systems ? systems->m_pPlayerProfile : nullptr;
    // Other tower types, or a missing profile, leave m_bNew false. The flag is worked out only
    // here, so viewing the agent later does not change it on an existing card.
    if (towerType == TowerType::Wexmoor && profile)
        m_bNew = !profile->HasViewedAgent(towerType);
}

CAgentItem::~CAgentItem()
{
    if (m_pEmitter)
        m_pEmitter->KillAllParticles();
    // The transition is known here only by its id, so the card has to delete it itself. The id is
    // still InvalidTransition if the constructor found no transitions.
    if (m_pTransitions && m_CountTransition != InvalidTransition)
        m_pTransitions->DeleteTransition(m_CountTransition);
}

// Positions are measured from the content's centre, with y growing downward. With content of 200
// by 300, a parchment 40 wide after scaling and an information button 30 high, x is 20 + 10 - 100
// = -70, which puts the left edge 10 inside the card, and y is 15 - 150 + 3 = -132, 3 below the
// centre line of a button flush with the top.
void CAgentItem::BuildCountParchment(const std::shared_ptr<CFont>& font)
{
    const CBasePositionableObject* content = GetContent();
    const float halfW = content ? content->GetScaledW() / 2.0f : 0.0f;
    const float halfH = content ? content->GetScaledH() / 2.0f : 0.0f;
    const CSpriteButton* info = GetInfoButton();
    const float infoHalfH = info ? info->GetScaledH() / 2.0f : 0.0f;
    auto* parchment =
        new CSprite(AgentCardFrame(m_pSystemPointers, AgentCardNewSharedSheet, CountParchmentSprite), false, 0.0f,
                    0.0f);
    // The scale has to be set first, because the next statement reads the scaled width.
    parchment->SetUniformScale(CountParchmentScale, false);
    parchment->SetXY(parchment->GetScaledW() / 2.0f + AgentCardCountInset - halfW,
                     infoHalfH - halfH + AgentCardCountDrop);
    parchment->SetParent(GetFrontInnerLayer());
    m_pCountText = new CTextObject(CVec2(0.0f, 0.0f), font, "");
    m_pCountText->SetColour(AgentCardTextColour, 0);
    m_pCountText->SetParent(parchment);
}

void CAgentItem::BuildEmitter()
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    // Without the sparkle frame m_pEmitter stays null and the card works without a burst, so each
    // later use tests the pointer.
    if (!textures || !textures->SpriteExists(XpBarSheet, AgentCardSparkle))
        return;
    // The emitter is handed a raw pointer to this modifier. The modifier is declared before the
    // emitter in the class, so it is destroyed after it; keep that order.
    m_pSparkleFade = std::make_unique<PARTICLES::CFadeWithGrav>(CVec2(0.0f, 100.0f));
    m_pEmitter = std::make_unique<PARTICLES::CParticleEmitter>(
        CVec2(0.0f, 0.0f), textures->GetSpriteInfoPtr(XpBarSheet, AgentCardSparkle), nullptr);
    m_pEmitter->SetFixedDirection(true);
    m_pEmitter->ranges.direction = {AgentCardRadians(-90.0f), AgentCardRadians(360.0f)};
    m_pEmitter->ranges.speed = {50.0f, 15.0f};
    m_pEmitter->ranges.lifetime = {1.0f, 0.4f};
    m_pEmitter->SetParticlesPerEmission(SparkleCount);
    m_pEmitter->AddModifier(m_pSparkleFade.get());
    m_pEmitter->SetEmitting(false);
    m_pEmitter->SetParent(this);
}

// Never returns null: a missing definition is logged and the sprite is still created, with a null
// definition. The y position is that of the top edge because of the top alignment, so content 300
// high gives 10 - 150 = -140.
CCompoundSprite* CAgentItem::MakeParchment(const char* file, CBasePositionableObject* layer) const
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    SCompoundSprite* definition = textures ? textures->LoadCompound(AgentCardLayoutFolder, file, false) : nullptr;
    if (!definition)
        SKY_LOG("The agent card's parchment %s%s is missing", AgentCardLayoutFolder, file);
    const CBasePositionableObject* content = GetContent();
    const float halfH = content ? content->GetScaledH() / 2.0f : 0.0f;
    auto* parchment = new CCompoundSprite(CVec2(0.0f, AgentCardParchmentTop - halfH), definition, nullptr);
    parchment->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    parchment->SetParent(layer);
    return parchment;
}

void CAgentItem::PreDestroyChildren()
{
    // The emitter owns its particles, which hang below the card.
    if (m_pEmitter)
        m_pEmitter->KillAllParticles();
    // The glow is the shop's: it leaves with the card's layers untouched.
    if (m_pGlow)
        m_pGlow->SetParent(nullptr);
    // These pointers refer to objects that go away with the card's layers. Cleared before the base
    // call, they make Process, SetCount and SetGlow take their null branches afterwards.
    m_pGlow = nullptr;
    m_pPicture = nullptr;
    m_pCountText = nullptr;
    m_pFrontParchment = m_pBackParchment = m_pFlare = nullptr;
    CCardUpgrades::PreDestroyChildren();
}

// An immediate call changes the number at once and starts no animation. Otherwise the number is
// only stored in m_PendingCount, and GetShownCount keeps returning the old one until SwitchCount
// runs. Without transitions every call is treated as immediate.
void CAgentItem::SetCount(int32_t count, bool immediate)
{
    if (immediate || !m_pTransitions)
    {
        m_ShownCount = count;
        if (m_pCountText)
            m_pCountText->SetText(StringHelper::Format("x%d", count));
        return;
    }
    m_PendingCount = count;
    CTransitions& t = *m_pTransitions;
    t.RestartTransition(m_CountTransition, TRANSITION_QUAD_OUT, 0, true, 1.0f, DipScale, StepSeconds);
    t.AddStep(m_CountTransition, TRANSITION_QUAD_IN_OUT, 1.0f, GrownScale, StepSeconds);
    t.ResetTransition(m_CountTransition);
    t.ResumeTransition(m_CountTransition);
    m_bCountRunning = true;
}

void CAgentItem::Process(const GameTime& time)
{
    CCardUpgrades::Process(time);
    if (m_pEmitter)
        m_pEmitter->Process(time.deltaSeconds);
    if (m_pFlare)
    {
        const CAnimationSystem* animation = m_pFlare->GetAnimation();
        // The flare shows only while its animation is not paused, so it disappears by itself once
        // the animation pauses.
        m_pFlare->SetVisible(animation && animation->GetState() != ANIMATION_PAUSED);
        m_pFlare->Process(time);
    }
    if (!m_bCountRunning || !m_pTransitions || !m_pCountText)
        return;
    const float value = m_pTransitions->GetValue(m_CountTransition);
    m_pCountText->SetUniformScale(value, false);
    if (!m_pTransitions->IsEnded(m_CountTransition))
        return;
    m_bCountRunning = false;
    // Two animations end here, and the end value tells them apart: the grow ends at GrownScale,
    // 1.8, and the shrink at 1.0. Both sides of the exact comparison come from the same constant,
    // so a grow that ended elsewhere would never switch the number.
    if (value == GrownScale)
        SwitchCount();
}

void CAgentItem::SwitchCount()
{
    SetCount(m_PendingCount, true);
    CTransitions& t = *m_pTransitions;
    // The shrink reuses the same transition and starts at GrownScale, so the text carries on from
    // the size it has just reached.
    t.RestartTransition(m_CountTransition, TRANSITION_QUAD_IN_OUT, 0, true, GrownScale, 1.0f, ShrinkSeconds);
    t.ResetTransition(m_CountTransition);
    t.ResumeTransition(m_CountTransition);
    m_bCountRunning = true;
    if (m_pEmitter)
    {
        m_pEmitter->SetPosition(m_pCountText->GetParent() ? m_pCountText->GetParent()->GetXY() : CVec2());
        m_pEmitter->SetEmitInterval(0.0f, false);
        m_pEmitter->SetEmitting(true);
        // Emission is on only for this one call, which runs the emitter through 0.4 seconds at
        // once. Later calls from Process therefore move the existing sparkles without adding more.
        m_pEmitter->Process(BurstSeconds);
        m_pEmitter->SetEmitting(false);
        for (const std::unique_ptr<PARTICLES::CParticle>& particle : m_pEmitter->GetParticles())
            if (!particle->IsDead())
                particle->SetColour(AgentCardHighlightColour, AllCorners);
    }
    if (m_pFlare)
    {
        m_pFlare->SetVisible(true);
        if (CAnimationSystem* animation = m_pFlare->GetAnimation())
            animation->Play(true);
    }
}

float CAgentItem::XpBarSpan() const
{
    const CCompoundSprite* bar = GetXpBar();
    return bar ? bar->GetScaledW() - AgentCardXpBarMargin : 0.0f;
}

// Does not look at m_bPro, so a call after SetPro(true) replaces the Pro text and the full bar.
void CAgentItem::SetXP(uint32_t xp, uint32_t threshold)
{
    if (CTextObject* text = GetXpText())
    {
        text->SetText(StringHelper::Format(AgentCardText(m_pSystemPointers, XpText), xp, threshold));
        text->SetColour(AgentCardLabelColour, 0);
    }
    // The fraction is capped at 1, so surplus experience cannot push the fill past its frame. With
    // 150 of 200 it is 0.75; a bar 110 wide leaves a span of 100, and a fill 50 wide is then
    // scaled by 0.75 * 100 / 50 = 1.5.
    const float fraction = threshold == 0 ? 0.0f : std::min(1.0f, static_cast<float>(xp) / threshold);
    if (CSprite* fill = GetXpFill(); fill && fill->GetW() > 0.0f)
        fill->SetScale(fraction * XpBarSpan() / fill->GetW(), fill->GetScale().y);
}

// With false only the flag and the back parchment change; the bar's text, fill and parent stay as
// they are.
void CAgentItem::SetPro(bool pro)
{
    m_bPro = pro;
    if (pro)
    {
        if (CTextObject* text = GetXpText())
            text->SetText(AgentCardText(m_pSystemPointers, ProText));
        if (CSprite* fill = GetXpFill(); fill && fill->GetW() > 0.0f)
            fill->SetScale(XpBarSpan() / fill->GetW(), fill->GetScale().y);
        if (CCompoundSprite* bar = GetXpBar())
            bar->SetParent(GetFrontLayer());
    }
    // The back parchment depends on the Pro state, so it is rebuilt on each call and the previous
    // one has to be freed first.
    if (m_pBackParchment)
    {
        m_pBackParchment->DestroyChildren();
        delete m_pBackParchment;
    }
    m_pBackParchment = MakeParchment(pro ? ProParchmentFile : FrontParchmentFile, GetBackInnerLayer());
}

void CAgentItem::SetGlow(CCompoundSprite* glow)
{
    m_pGlow = glow;
    if (!glow)
        return;
    glow->SetXY(m_pPicture ? m_pPicture->GetXY() : CVec2());
    glow->SetVisible(true);
    // The glow is shared by the shop's cards, so it is taken off whatever layer held it before it
    // joins this one.
    glow->SetParent(nullptr);
    glow->SetParent(GetFrontInnerLayer());
}

void CAgentItem::Draw(bool drawChildren)
{
    // The emitter is drawn after the card, which puts the sparkles on top of it.
    CCardUpgrades::Draw(drawChildren);
    if (m_pEmitter && inView && IsVisible())
        m_pEmitter->Draw();
}
