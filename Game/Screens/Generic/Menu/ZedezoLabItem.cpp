/*
 * Builds one upgrade card on top of CCardUpgrades and keeps its bar, toggle, plank and effects in
 * step with the level it is given. The constructor hangs the emitter, the flare and a hidden
 * mastery plank on parts the base has already made. From then on the owner drives the card:
 * SetLevel fills the bar and brings in the toggle at the cap, SetPriceText writes the price, and
 * PlayUpgradeEffect starts the effects. Process and Draw carry those effects on from frame to
 * frame, and PreDestroyChildren ends them before the child objects go.
 */
#include "Game/Screens/Generic/Menu/ZedezoLabItem.h"

#include "Game/Factories/LabFactory.h"
#include "Game/Managers/MasteryManager.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <numbers>

namespace
{
constexpr const char* LabCardLayoutFolder = "Assets/JSON/UILayout/";
constexpr float LabCardIconOffsetY = -50.0f;
// The bar's fill leaves this much of its frame's width free.
constexpr float LabCardBarMargin = 10.0f;
constexpr float LabCardPlankTextX = -40.0f;
constexpr float LabCardPlankTextScale = 0.7f;
constexpr float LabCardPlankWrapExtra = 5.0f;
constexpr float LabCardBadgeX = -60.0f;
constexpr float LabCardBadgeScale = 0.5f;
// At mastery 4 the plank names level 5 and a cap of 4 + 9 = 13, which equals HighestLevel, so a
// higher mastery needs no plank.
constexpr int32_t LabCardLastPlankMastery = 4;
constexpr CRGBA LabCardSparkleTint{255, 200, 25, 255};
constexpr CRGBA LabCardOrange = GameColours::Gold;

float LabCardRadians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

SSpriteInfo* LabCardFrame(const CGameSystemPointers* systems, const char* sheet, const char* sprite)
{
    return systems && systems->m_pTextureManager ? systems->m_pTextureManager->GetSpriteInfoPtr(sheet, sprite)
                                                 : nullptr;
}

// Runs while the base class is still being given its arguments, hence a free function that takes
// the system pointers. Without localisation the raw name is shown; without a record the title is
// empty.
std::string LabCardTitle(const CGameSystemPointers* systems, const SLabInfo* info)
{
    if (!info)
        return std::string();
    return systems && systems->m_pLoc ? systems->m_pLoc->GetText(info->Name) : info->Name;
}
} // namespace

// The record is kept as a pointer and not copied, so it has to outlive the card.
CZedezoLabItem::CZedezoLabItem(CSprite* icon, const std::string& name, const SLabInfo* info,
                               const std::shared_ptr<CFont>& font, CBasePositionableObject* cardBody,
                               CGameSystemPointers* systems, IButtonDelegate* delegate, int32_t index,
                               const std::shared_ptr<CFont>& secondFont)
    : CCardUpgrades(icon, font, cardBody, systems, delegate, LabCardTitle(systems, info), "",
                    LabCardFrame(systems, BarSheet, BarSprite), secondFont, 0.0f, LabCardIconOffsetY),
      m_Name(name), m_pInfo(info), m_Index(index)
{
    BuildEmitter();
    m_pFlare = new CCompoundSprite(
        CVec2(0.0f, 0.0f),
        systems && systems->m_pTextureManager
            ? systems->m_pTextureManager->LoadCompound(LabCardLayoutFolder, FlareFile, false)
            : nullptr,
        nullptr);
    m_pFlare->SetParent(GetFrontInnerLayer());
    m_pFlare->SetVisible(false);
    BuildMasteryPlank(font);
}

CZedezoLabItem::~CZedezoLabItem()
{
    if (m_pEmitter)
        m_pEmitter->KillAllParticles();
}

// No profile counts as mastery 0. That agrees with SetLevel, which then assumes a cap of 8: the
// plank offers level 1 with a cap of 0 + 9 = 9, one higher.
int32_t CZedezoLabItem::MasteryLevel() const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    return profile ? profile->Mastery.UnlockedLevel : 0;
}

std::string CZedezoLabItem::Text(uint32_t number) const
{
    return m_pSystemPointers && m_pSystemPointers->m_pLoc ? m_pSystemPointers->m_pLoc->GetText(number)
                                                          : std::string();
}

void CZedezoLabItem::BuildEmitter()
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    // Without the sparkle sprite the card simply has no emitter, which is why the later uses test
    // it for null.
    if (!textures || !textures->SpriteExists(BarSheet, SparkleSprite))
        return;
    m_pSparkleFade = std::make_unique<PARTICLES::CFadeWithGrav>(CVec2(0.0f, 100.0f));
    m_pEmitter = std::make_unique<PARTICLES::CParticleEmitter>(
        CVec2(0.0f, 0.0f), textures->GetSpriteInfoPtr(BarSheet, SparkleSprite), nullptr);
    m_pEmitter->SetFixedDirection(true);
    m_pEmitter->ranges.direction = {LabCardRadians(-90.0f), LabCardRadians(360.0f)};
    m_pEmitter->ranges.speed = {50.0f, 15.0f};
    m_pEmitter->ranges.lifetime = {1.0f, 0.4f};
    m_pEmitter->SetParticlesPerEmission(SparkleCount);
    m_pEmitter->SetColour(LabCardSparkleTint);
    // The emitter gets a bare pointer while the card keeps ownership. The fade is declared before
    // the emitter in the class, so the emitter is destroyed first and does not outlive its
    // modifier.
    m_pEmitter->AddModifier(m_pSparkleFade.get());
    m_pEmitter->SetEmitting(false);
    // With the bar as parent, the position set in PlayUpgradeEffect is relative to the bar and
    // moves along with the card.
    m_pEmitter->SetParent(GetXpBar() ? static_cast<CBasePositionableObject*>(GetXpBar()) : this);
}

// The plank names the next mastery level and the cap it gives; there is none past the last.
void CZedezoLabItem::BuildMasteryPlank(const std::shared_ptr<CFont>& font)
{
    CCompoundSprite* bar = GetXpBar();
    m_pMasteryPlank = new CBasePositionableObject();
    m_pMasteryPlank->SetParent(bar ? static_cast<CBasePositionableObject*>(bar) : GetFrontInnerLayer());
    m_pMasteryPlank->SetVisible(false);
    const int32_t mastery = MasteryLevel();
    // At the top mastery the holder object exists but stays empty, and m_pPlankText and
    // m_pMasteryBadge remain null.
    if (mastery >= CMasteryManager::MaxLevel)
        return;
    const CLoc* loc = m_pSystemPointers ? m_pSystemPointers->m_pLoc : nullptr;
    const std::string levelName =
        loc ? loc->GetText(StringHelper::Format("LOC_MASTERY_LEVEL_%d", mastery + 1)) : std::string();
    auto* plank = new CSprite(LabCardFrame(m_pSystemPointers, BarSheet, PlankSprite), false, 0.0f, 0.0f);
    plank->SetParent(m_pMasteryPlank);
    // The cap of the next mastery level is the current level plus 9: at mastery 2 the plank names
    // level 3 and a cap of 11.
    m_pPlankText = new CTextObject(CVec2(LabCardPlankTextX, 0.0f), font,
                                   StringHelper::Format(Text(PlankText), levelName, mastery + 9));
    m_pPlankText->SetUniformScale(LabCardPlankTextScale, false);
    m_pPlankText->SetWrapWidth(false, plank->GetScaledW() + LabCardPlankWrapExtra);
    m_pPlankText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pPlankText->SetColour(LabCardOrange, 0);
    m_pPlankText->SetParent(m_pMasteryPlank);
    const CMasteryManager* manager = m_pSystemPointers ? m_pSystemPointers->m_pMasteryManager : nullptr;
    m_pMasteryBadge = new CSprite(manager ? manager->GetMasteryBadgeSprite(static_cast<uint32_t>(mastery) + 1, false)
                                          : nullptr,
                                  false, LabCardBadgeX, 0.0f);
    m_pMasteryBadge->SetUniformScale(LabCardBadgeScale, false);
    m_pMasteryBadge->SetParent(m_pMasteryPlank);
}

float CZedezoLabItem::BarSpan() const
{
    const CCompoundSprite* bar = GetXpBar();
    return bar ? bar->GetScaledW() - LabCardBarMargin : 0.0f;
}

// The level is clamped only for display; whether the cap is reached is judged on the level as
// given. The XP text and fill are optional, and a missing one is skipped.
void CZedezoLabItem::SetLevel(uint32_t level)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // A negative cap is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const auto cap = static_cast<uint32_t>(std::max(0, profile ? profile->GetMaxLabLevel() : 8));
    m_ShownLevel = std::min(level, cap);
    if (CTextObject* text = GetXpText())
    {
        text->SetText(StringHelper::Format(Text(LevelText), m_ShownLevel, HighestLevel));
        text->SetColour(LabCardOrange, 0);
    }
    // The scale stretches the fill to its share of the usable bar. With a bar 270 wide the span is
    // 260, so level 4 of 13 needs 80, and a fill sprite 40 wide gets a scale of 2. The width test
    // avoids a division by zero.
    if (CSprite* fill = GetXpFill(); fill && fill->GetW() > 0.0f)
        fill->SetScale(static_cast<float>(m_ShownLevel) / HighestLevel * BarSpan() / fill->GetW(),
                       fill->GetScale().y);
    // Below the cap toggleMode is left as it was; the lab screen's RefreshCardText is what writes
    // it both ways.
    if (level < cap)
        return;
    toggleMode = true;
    SetToggleOn(profile && profile->IsLabItemActive(m_Name));
    if (MasteryLevel() <= LabCardLastPlankMastery && m_pMasteryPlank)
        m_pMasteryPlank->SetVisible(true);
}

void CZedezoLabItem::SetPriceText(uint32_t price)
{
    SetCardButtonText(StringHelper::Format(Text(PriceText), "", StringHelper::Format("%d", price)));
    if (CTextObject* label = GetCardButtonLabel())
        label->SetColour(LabCardOrange, 0);
}

void CZedezoLabItem::PlayUpgradeEffect()
{
    if (m_pEmitter)
    {
        const CSprite* fill = GetXpFill();
        const CCompoundSprite* bar = GetXpBar();
        const float end = (fill ? fill->GetScaledW() : 0.0f) - (bar ? bar->GetW() : 0.0f);
        m_pEmitter->SetPosition(CVec2(end, 0.0f));
        m_pEmitter->SetEmitInterval(0.0f, false);
        m_pEmitter->SetEmitting(true);
        // Emission is on for this single call, which runs the emitter 0.4 seconds ahead so that
        // the burst is already spread out when first drawn. Afterwards the card's own Process only
        // ages the particles.
        m_pEmitter->Process(BurstSeconds);
        m_pEmitter->SetEmitting(false);
    }
    if (m_pFlare)
    {
        m_pFlare->SetVisible(true);
        if (CAnimationSystem* animation = m_pFlare->GetAnimation())
            animation->Play(true);
    }
}

void CZedezoLabItem::Process(const GameTime& time)
{
    CCardUpgrades::Process(time);
    if (m_pFlare)
    {
        const CAnimationSystem* animation = m_pFlare->GetAnimation();
        // The flare disappears by itself once its animation pauses. A flare without an animation
        // is hidden here too, even right after PlayUpgradeEffect showed it.
        m_pFlare->SetVisible(animation && animation->GetState() != ANIMATION_PAUSED);
        m_pFlare->Process(time);
    }
    if (m_pEmitter)
        m_pEmitter->Process(time.deltaSeconds);
}

void CZedezoLabItem::Draw(bool drawChildren)
{
    CCardUpgrades::Draw(drawChildren);
    // The emitter is a separate member that needs its own draw call. Coming after the base, the
    // sparkles lie on top of the card, and they are skipped when the card is out of view.
    if (m_pEmitter && inView && IsVisible())
        m_pEmitter->Draw();
}

void CZedezoLabItem::PreDestroyChildren()
{
    // The emitter belongs to the card and not to the child tree, so its particles are ended by
    // hand. The pointers below refer to children and are cleared before the base destroys them, so
    // that Process and SetLevel find null instead of a dead object.
    if (m_pEmitter)
        m_pEmitter->KillAllParticles();
    m_pFlare = nullptr;
    m_pMasteryPlank = nullptr;
    m_pPlankText = nullptr;
    m_pMasteryBadge = nullptr;
    CCardUpgrades::PreDestroyChildren();
}
