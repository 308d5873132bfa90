/*
 * Builds and runs the cards of the specialty decks: one card for a building and one for a single
 * tier of a building, both on a shared base that makes buttons, price labels and sparkle bursts.
 * The cards only read the player profile. Their Refresh methods turn the specialty level and the
 * ownership of the land into what is shown, dimmed and disabled, while taps go to the delegate
 * passed in. A bought tier is shown in stages: Refresh queues the new pip at almost no width, the
 * end of the show transition starts its growth, and Process widens it and fires the sparkles.
 * Refresh therefore has to run after a profile change and before that transition ends.
 */
#include "Game/Screens/Generic/Menu/SpecialtyBuildingItem.h"

#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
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
constexpr const char* SpecialtyCardLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* SpecialtyCardNewShared = "newshared";
constexpr const char* SpecialtyCardWideButton = "newshared_button_wide";
constexpr const char* SpecialtyCardMoneyIcon = "zedezo_money_icon_shared";
constexpr float SpecialtyCardMoneyIconScale = 0.8f;
constexpr float SpecialtyCardCornerScale = 0.7f;
constexpr float SpecialtyCardHalfAlpha = 0.5f;
constexpr CRGBA SpecialtyCardBlue = GameColours::SkyBlue;
constexpr CRGBA SpecialtyCardGreen = GameColours::Green;
constexpr CRGBA SpecialtyCardGrey = GameColours::Palette[6];
constexpr CRGBA SpecialtyCardGold = GameColours::BrightGold;
constexpr CRGBA SpecialtyCardBlack = GameColours::Palette[15];

float SpecialtyCardRadians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

const CPlayerProfileV1* SpecialtyCardProfile(const CGameSystemPointers* systems)
{
    return systems ? systems->m_pPlayerProfile : nullptr;
}

// Without a profile the level is 0, so a card then looks like one that has not been bought.
int32_t SpecialtyCardLevel(const CGameSystemPointers* systems, const std::string& name)
{
    const CPlayerProfileV1* profile = SpecialtyCardProfile(systems);
    return profile ? profile->GetSpecialtyLevel(name) : 0;
}

// The land gates the other buildings: until it is owned, their buy buttons are greyed and kept
// disabled, whatever their own level is.
bool SpecialtyCardLandBought(const CGameSystemPointers* systems)
{
    const CPlayerProfileV1* profile = SpecialtyCardProfile(systems);
    return profile && profile->HasSpecialty(CSpecialtyBuildingItem::LandName);
}

// A price of the list; a tier past it is logged and costs nothing shown.
uint32_t SpecialtyCardPrice(const CSpecialtyInfo* info, size_t tier)
{
    // Tiers count from 0 here but from 1 in the log. With four prices, tier 3 is the last valid
    // one, and tier 4 is logged as 5 and returns 0.
    if (info && tier < info->Prices.size())
        return info->Prices[tier];
    SKY_LOG("The specialty building %s has no price for tier %zu", info ? info->FileName : std::string("?"), tier + 1);
    return 0;
}

void SpecialtyCardShow(CBasePositionableObject* object, bool shown)
{
    if (object)
        object->SetVisible(shown);
}
} // namespace

CSpecialtyCardBase::CSpecialtyCardBase(CBasePositionableObject* cardBody, CGameSystemPointers* systems)
    : CCard(cardBody, systems)
{
}

// Particles still alive are killed here, while the emitter and its fade modifier both still exist.
CSpecialtyCardBase::~CSpecialtyCardBase()
{
    if (m_pEmitter)
        m_pEmitter->KillAllParticles();
}

// Returns an empty string when there are no systems or no localisation, so callers that need some
// text must bring their own fallback, as PriceLabel does for the separator.
std::string CSpecialtyCardBase::Text(uint32_t number) const
{
    return m_pSystemPointers && m_pSystemPointers->m_pLoc ? m_pSystemPointers->m_pLoc->GetText(number)
                                                          : std::string();
}

// Text 2 is used as the thousands separator, with a comma when it is empty. Text PriceText is the
// format that receives the currency sign first and the grouped number second, so a translation has
// to keep both places.
std::string CSpecialtyCardBase::PriceLabel(uint32_t price) const
{
    const std::string separator = Text(2).empty() ? std::string(",") : Text(2);
    return StringHelper::Format(Text(PriceText), "$", StringHelper::FormatNumberWithSeparator(price, separator));
}

// Gives null when there is no texture manager. The result is handed straight to the sprite and
// button constructors.
SSpriteInfo* CSpecialtyCardBase::Frame(const char* sheet, const std::string& sprite) const
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    return textures ? textures->GetSpriteInfoPtr(sheet, sprite) : nullptr;
}

// Half of the scaled content width. Children are placed relative to the card's centre, so this is
// the x of the right edge, and 0 when the card has no content.
float CSpecialtyCardBase::HalfWidth() const
{
    return m_pContent ? m_pContent->GetScaledW() / 2.0f : 0.0f;
}

float CSpecialtyCardBase::HalfHeight() const
{
    return m_pContent ? m_pContent->GetScaledH() / 2.0f : 0.0f;
}

// The button reports to two listeners: the tap goes to the delegate, if there is one, and the
// press itself goes to this card, whose ButtonPressed stops the deck from being dragged.
CSpriteButton* CSpecialtyCardBase::MakeButton(const std::string& name, IButtonDelegate* delegate, float y)
{
    CInput* input = m_pSystemPointers ? m_pSystemPointers->m_pInput : nullptr;
    auto* button = new CSpriteButton(input, name, Frame(SpecialtyCardNewShared, SpecialtyCardWideButton), true, 0.0f, y);
    if (delegate)
        button->AddDelegate({0xF, BUTTON_EVENT_TAPPED, delegate});
    button->AddDelegate({0xF, BUTTON_EVENT_DOWN_INSIDE, this});
    button->SetParent(this);
    return button;
}

CSprite* CSpecialtyCardBase::AddMoneyIcon(CSpriteButton* button)
{
    auto* icon = new CSprite(Frame(SparkleSheet, SpecialtyCardMoneyIcon), false, 0.0f, 0.0f);
    // The scale has to be set before the x is worked out, since that uses the scaled width. With a
    // button half width of 100 and an icon 50 wide, the icon becomes 40 wide and its x is 60.
    icon->SetUniformScale(SpecialtyCardMoneyIconScale, false);
    icon->SetX(button->GetHalfW() - icon->GetScaledW());
    icon->SetParent(button);
    return icon;
}

void CSpecialtyCardBase::BuildInfoButton(const char* sprite)
{
    CInput* input = m_pSystemPointers ? m_pSystemPointers->m_pInput : nullptr;
    m_pInfoButton = new CSpriteButton(input, InfoName, Frame(SpecialtyCardNewShared, sprite), true, 0.0f, 0.0f);
    // Places the button in the corner at the right edge and the negative y edge. For a card with
    // half sizes 150 and 200 and a button with half sizes 30, that is (120, -170). The half sizes
    // are read before the button is scaled down, so changing the order could move it.
    m_pInfoButton->SetXY(HalfWidth() - m_pInfoButton->GetHalfW(), m_pInfoButton->GetHalfH() - HalfHeight());
    m_pInfoButton->SetUniformScale(SpecialtyCardCornerScale, false);
    m_pInfoButton->AddDelegate({0xF, BUTTON_EVENT_DOWN_INSIDE, this});
    m_pInfoButton->SetParent(this);
}

// Leaves m_pEmitter null when the sparkle sprite cannot be found, which is why the users of the
// emitter test it first. The card then works without sparkles.
void CSpecialtyCardBase::BuildEmitter(const CRGBA& tint, uint32_t count, CBasePositionableObject* parent)
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    if (!textures || !textures->SpriteExists(SparkleSheet, SparkleSprite))
        return;
    m_pSparkleFade = std::make_unique<PARTICLES::CFadeWithGrav>(CVec2(0.0f, 100.0f));
    m_pEmitter = std::make_unique<PARTICLES::CParticleEmitter>(
        CVec2(0.0f, 0.0f), textures->GetSpriteInfoPtr(SparkleSheet, SparkleSprite), nullptr);
    m_pEmitter->SetFixedDirection(true);
    m_pEmitter->ranges.direction = {SpecialtyCardRadians(-90.0f), SpecialtyCardRadians(360.0f)};
    m_pEmitter->ranges.speed = {50.0f, 15.0f};
    m_pEmitter->ranges.lifetime = {1.0f, 0.4f};
    m_pEmitter->SetParticlesPerEmission(count);
    m_pEmitter->SetColour(tint);
    // The emitter is given a raw pointer while the card keeps the ownership, so m_pSparkleFade
    // must not be reset or replaced while the emitter can still use it.
    m_pEmitter->AddModifier(m_pSparkleFade.get());
    // The emitter stays idle until Burst switches it on for a single step.
    m_pEmitter->SetEmitting(false);
    m_pEmitter->SetParent(parent ? parent : this);
}

// Moves the one emitter to the given object, or to the card when that is null, and emits during
// one Process step of BurstSeconds. Emission is off again before returning, and the particles live
// on through the card's own Process and Draw.
void CSpecialtyCardBase::Burst(CBasePositionableObject* at)
{
    if (!m_pEmitter)
        return;
    m_pEmitter->SetParent(at ? at : this);
    m_pEmitter->SetEmitInterval(0.0f, false);
    m_pEmitter->SetEmitting(true);
    m_pEmitter->Process(BurstSeconds);
    m_pEmitter->SetEmitting(false);
}

// Holds the deck still while a button of the card is pressed, so that a finger sliding on the
// button does not scroll it. This handler does not turn dragging on again, so that has to happen
// elsewhere.
void CSpecialtyCardBase::ButtonPressed(CBaseButton* /*button*/, SButtonCB& callback)
{
    if (callback.event == BUTTON_EVENT_DOWN_INSIDE && scroller)
        scroller->SetDragEnabled(false);
}

void CSpecialtyCardBase::Draw(bool drawChildren)
{
    if (!inView || !IsVisible() || !IsScrollerVisible())
        return;
    // The body is the card's first child: it draws with the rest.
    UpdateMatrix(false);
    CBasePositionableObject::Draw(drawChildren);
    // Drawn after the children so that the sparkles lie over the card.
    if (m_pEmitter)
        m_pEmitter->Draw();
}

// The raw pointers to children are cleared before the base class goes on with the teardown, so
// that later null checks do not reach destroyed objects. Overrides clear their own pointers first
// and then call this one.
void CSpecialtyCardBase::PreDestroyChildren()
{
    if (m_pEmitter)
        m_pEmitter->KillAllParticles();
    m_pInfoButton = nullptr;
    CCard::PreDestroyChildren();
}

CSpecialtyBuildingItem::CSpecialtyBuildingItem(CBasePositionableObject* image, const std::string& name,
                                               const CSpecialtyInfo* info, const std::shared_ptr<CFont>& font,
                                               CBasePositionableObject* cardBody, CGameSystemPointers* systems,
                                               IButtonDelegate* delegate)
    : CSpecialtyCardBase(cardBody, systems), m_Name(name), m_pInfo(info), m_pImage(image)
{
    if (m_pImage)
        m_pImage->SetParent(this);
    const CLoc* loc = systems ? systems->m_pLoc : nullptr;
    // The name is looked up as localised text. Without localisation the raw name from the info is
    // shown, and without an info the profile key.
    const std::string title = info ? (loc ? loc->GetText(info->Name) : info->Name) : name;
    m_pTitle = new CTextObject(CVec2(0.0f, 20.0f), font, title);
    m_pTitle->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    m_pTitle->SetWrapWidth(false, HalfWidth() * 2.0f - 48.0f);
    m_pTitle->SetColour(SpecialtyCardBlue, 0);
    m_pTitle->SetParent(this);
    BuildTierBar();
    BuildStateButton(delegate, font);
    BuildInfoButton("newshared_info");
    BuildBuyFront(delegate, font);
    // The parts must exist by now: the emitter hangs on the tier bar, and Refresh dereferences the
    // buttons, labels, pips and lights without testing them.
    BuildEmitter(SpecialtyCardGreen, 10, m_pTierBar);
    Refresh();
    // A new card does not take presses until SetButtonsDisabled(false) is called. This comes after
    // Refresh because Refresh can enable the state button.
    SetButtonsDisabled(true);
}

CSpecialtyBuildingItem::~CSpecialtyBuildingItem()
{
    ForgetPendingPips();
}

void CSpecialtyBuildingItem::BuildTierBar()
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    SCompoundSprite* layout =
        textures ? textures->LoadCompound(SpecialtyCardLayoutFolder, "card_upgrade_bar.json", false) : nullptr;
    if (!layout)
        SKY_LOG("The specialty card's tier bar %scard_upgrade_bar.json is missing", SpecialtyCardLayoutFolder);
    // The bar is made even when its layout is missing, since the pips need it as their parent.
    m_pTierBar = new CCompoundSprite(CVec2(0.0f, 50.0f), layout, nullptr);
    m_pTierBar->SetParent(this);
    // Spreads four pips over the bar with five equal gaps inside a margin of 2 at each end. For a
    // bar 204 wide and pips 40 wide, the gap is (204 - 4 - 160) / 5 = 8, so the left edges lie at
    // -92, -44, 4 and 52, and the last pip ends at 92, 8 short of the margin.
    float x = -m_pTierBar->GetScaledW() / 2.0f + 2.0f;
    for (CSprite*& pip : m_Pips)
    {
        pip = new CSprite(Frame(SpecialtyCardNewShared, "newshared_xp_full"), false, 0.0f, 0.0f);
        const float gap = (m_pTierBar->GetScaledW() - 4.0f - 4.0f * pip->GetW()) / 5.0f;
        x += gap;
        pip->SetXAlignment(SPRITE_ALIGN_LEFT);
        pip->SetXY(x, 0.0f);
        pip->SetParent(m_pTierBar);
        x += pip->GetW();
    }
}

void CSpecialtyBuildingItem::BuildStateButton(IButtonDelegate* delegate, const std::shared_ptr<CFont>& font)
{
    m_pStateButton = MakeButton(StateName, delegate, HalfHeight() - ButtonInset);
    m_pStateLabel = new CTextObject(CVec2(0.0f, 0.0f), font, Text(SwitchOnText));
    m_pStateLabel->SetWrapWidth(false, HalfWidth() * 2.0f - 10.0f);
    m_pStateLabel->SetColour(SpecialtyCardGreen, 0);
    m_pStateLabel->SetParent(m_pStateButton);
    m_pLightOff = new CSprite(Frame(SpecialtyCardNewShared, "newshared_lightOFF"), false, m_pStateButton->GetHalfW(), 0.0f);
    m_pLightOff->SetParent(m_pStateButton);
    // The lit lamp is a child of the dark one and lies at the same place, so switching it only
    // means showing or hiding this sprite.
    m_pLightOn = new CSprite(Frame(SpecialtyCardNewShared, "newshared_lightON"), false, 0.0f, 0.0f);
    m_pLightOn->SetParent(m_pLightOff);
    m_pLightOn->SetVisible(false);
}

void CSpecialtyBuildingItem::BuildBuyFront(IButtonDelegate* delegate, const std::shared_ptr<CFont>& font)
{
    // Stands at the same place as the state button. Refresh shows this one at level 0 and the
    // other from level 1 on, so both are not offered together.
    m_pBuyFrontButton = MakeButton(BuyFrontName, delegate, HalfHeight() - ButtonInset);
    AddMoneyIcon(m_pBuyFrontButton);
    m_pPrice = new CTextObject(CVec2(-7.0f, 0.0f), font, PriceLabel(SpecialtyCardPrice(m_pInfo, 0)));
    m_pPrice->SetColour(SpecialtyCardGreen, 0);
    m_pPrice->SetParent(m_pBuyFrontButton);
}

// Brings the card in line with the profile, in three cases: the land itself, a building while the
// land is not owned, and a building that can be bought or switched. The buy button is only ever
// disabled here; enabling it is left to SetButtonsDisabled.
void CSpecialtyBuildingItem::Refresh()
{
    const int32_t level = SpecialtyCardLevel(m_pSystemPointers, m_Name);
    const CPlayerProfileV1* profile = SpecialtyCardProfile(m_pSystemPointers);
    const bool buyShown = level == 0;
    // The land has no tiers and no on or off state, so its card keeps only the buy button, and
    // that only until it is bought.
    if (IsLand())
    {
        for (CBasePositionableObject* object : {static_cast<CBasePositionableObject*>(m_pTierBar),
                                                static_cast<CBasePositionableObject*>(m_pInfoButton),
                                                static_cast<CBasePositionableObject*>(m_pStateButton)})
            SpecialtyCardShow(object, false);
        m_pStateButton->SetDisabled(true);
        m_pBuyFrontButton->SetVisible(buyShown);
        if (!buyShown)
            m_pBuyFrontButton->SetDisabled(true);
        return;
    }
    // Without the land the price stays visible but dimmed and grey, and the button is disabled.
    if (!SpecialtyCardLandBought(m_pSystemPointers))
    {
        m_pBuyFrontButton->SetDisabled(true);
        m_pBuyFrontButton->SetAlphaRecursive(SpecialtyCardHalfAlpha, AllCorners);
        m_pPrice->SetColour(SpecialtyCardGrey, 0);
        m_pStateButton->SetVisible(false);
        for (CSprite* pip : m_Pips)
            pip->SetVisible(false);
        return;
    }
    // Undoes the dimming of the branch above, which may have been applied by an earlier call,
    // before the land was bought.
    m_pBuyFrontButton->SetAlphaRecursive(1.0f, AllCorners);
    m_pPrice->SetColour(SpecialtyCardGreen, 0);
    m_pBuyFrontButton->SetVisible(buyShown);
    if (!buyShown)
        m_pBuyFrontButton->SetDisabled(true);
    m_pStateButton->SetVisible(level > 0);
    m_pStateButton->SetDisabled(level <= 0);
    for (size_t i = 0; i < PipCount; ++i)
    {
        CSprite* pip = m_Pips[i];
        // Pip i stands for tier i + 1. At level 2, pips 0 and 1 are shown and the rest are hidden.
        const bool shown = static_cast<int32_t>(i) < level;
        const bool pending = std::any_of(m_PendingPips.begin(), m_PendingPips.end(),
                                         [pip](const SPendingPip& entry) { return entry.pip == pip; });
        // Only a pip going from hidden to shown is queued for the growth effect. When the level
        // goes from 1 to 2, pip 0 is already visible and stays as it is, while pip 1 is queued.
        // The visibility must be read before the SetVisible below, or no pip would count as new.
        if (shown && !pip->IsVisible() && !pending)
        {
            // Almost no width, so the pip does not appear at full size before its animation
            // starts.
            pip->SetScale(0.001f, 1.0f);
            m_PendingPips.push_back({pip, InvalidTransition});
        }
        pip->SetVisible(shown);
    }
    // Having the building and having it active are separate: the level decides whether the state
    // button is shown, this decides the lamp and the label. The label names what a press will do,
    // so an active building reads SwitchOffText.
    const bool active = profile && profile->HasSpecialtyBuilding(m_Name);
    m_pLightOn->SetVisible(active);
    m_pStateLabel->SetText(Text(active ? SwitchOffText : SwitchOnText));
}

// A hidden button stays disabled: "State" and "BuyFront" stand in one place.
void CSpecialtyBuildingItem::SetButtonsDisabled(bool disabled)
{
    for (CSpriteButton* button : {m_pStateButton, m_pBuyFrontButton})
        if (button)
            button->SetDisabled(disabled || !button->IsVisible());
    // Needed on top of the visibility test: before the land is bought the buy button is visible,
    // only dimmed, and would otherwise be enabled here.
    if (!IsLand() && !SpecialtyCardLandBought(m_pSystemPointers) && m_pBuyFrontButton)
        m_pBuyFrontButton->SetDisabled(true);
}

void CSpecialtyBuildingItem::OnTransitionEnded(TRANS_ID transition)
{
    if (transition == m_ShowTransition)
        PlayPurchaseEffect();
}

// Prepares one growth from 0 to 1 for each queued pip, each starting PipDelaySeconds after the one
// before: the first at 0, the third at twice that delay. The transitions are left paused, and
// Process resumes them. If the scroller is not visible, m_bAnimating is not set here, and the pips
// stay queued and narrow.
void CSpecialtyBuildingItem::PlayPurchaseEffect()
{
    if (!m_pTransitions)
        return;
    float delay = 0.0f;
    for (SPendingPip& entry : m_PendingPips)
    {
        // A transition made by an earlier call is restarted instead of creating a second one,
        // which would leave the first without an owner.
        if (entry.transition == InvalidTransition)
            entry.transition = m_pTransitions->CreateTransition(0, true);
        m_pTransitions->RestartTransition(entry.transition, TRANSITION_LINEAR, 0, true, 0.0f, 0.0f, delay);
        m_pTransitions->AddStep(entry.transition, TRANSITION_LINEAR, 0.0f, 1.0f, PipGrowSeconds);
        m_pTransitions->ResetTransition(entry.transition);
        m_pTransitions->PauseTransition(entry.transition);
        delay += PipDelaySeconds;
    }
    if (!m_PendingPips.empty() && IsScrollerVisible())
        m_bAnimating = true;
}

void CSpecialtyBuildingItem::Process(const GameTime& time)
{
    CCard::Process(time);
    if (m_pEmitter)
        m_pEmitter->Process(time.deltaSeconds);
    if (!m_bAnimating || !m_pTransitions)
        return;
    bool running = false;
    for (SPendingPip& entry : m_PendingPips)
    {
        // Marks a pip that has already finished while others are still growing.
        if (entry.transition == InvalidTransition)
            continue;
        if (m_pTransitions->IsPaused(entry.transition) && !m_pTransitions->IsEnded(entry.transition))
            m_pTransitions->ResumeTransition(entry.transition);
        // Keeps the width above zero while the transition is at, or waiting at, its start value of
        // 0.
        entry.pip->SetScale(std::max(0.001f, m_pTransitions->GetValue(entry.transition)), 1.0f);
        if (m_pTransitions->IsEnded(entry.transition))
        {
            Burst(entry.pip);
            // The id is given up right after the deletion, so neither the next frame nor
            // ForgetPendingPips uses a deleted transition. The scale is then set to exactly 1,
            // whatever the last value was.
            m_pTransitions->DeleteTransition(entry.transition);
            entry.transition = InvalidTransition;
            entry.pip->SetScale(1.0f, 1.0f);
        }
        else
            running = true;
    }
    if (running)
        return;
    m_bAnimating = false;
    ForgetPendingPips();
}

// Can be called repeatedly: it deletes the transitions that still exist and empties the list, so
// the teardown and the destructor may both call it.
void CSpecialtyBuildingItem::ForgetPendingPips()
{
    for (SPendingPip& entry : m_PendingPips)
        if (m_pTransitions && entry.transition != InvalidTransition)
            m_pTransitions->DeleteTransition(entry.transition);
    m_PendingPips.clear();
}

void CSpecialtyBuildingItem::PreDestroyChildren()
{
    // Must come before the pips go away, because the queued entries point to them.
    ForgetPendingPips();
    m_pImage = nullptr;
    m_pTitle = nullptr;
    m_pTierBar = nullptr;
    m_Pips = {};
    m_pStateButton = m_pBuyFrontButton = nullptr;
    m_pStateLabel = m_pPrice = nullptr;
    m_pLightOff = m_pLightOn = nullptr;
    CSpecialtyCardBase::PreDestroyChildren();
}

CSpecialtyBuildingUpgradeItem::CSpecialtyBuildingUpgradeItem(CBasePositionableObject* cardBody,
                                                             CGameSystemPointers* systems,
                                                             const std::shared_ptr<CFont>& titleFont,
                                                             const std::shared_ptr<CFont>& descriptionFont,
                                                             const std::shared_ptr<CFont>& priceFont,
                                                             IButtonDelegate* delegate)
    : CSpecialtyCardBase(cardBody, systems)
{
    // The tier card is made empty and filled by Setup, so the blank texts and the price set here
    // are only placeholders.
    const float wrap = HalfWidth() * 2.0f - 53.0f;
    for (auto [text, font] : {std::pair{&m_pTitle, titleFont}, std::pair{&m_pDescription, descriptionFont}})
    {
        *text = new CTextObject(CVec2(0.0f, 0.0f), font, " ");
        (*text)->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
        (*text)->SetWrapWidth(false, wrap);
        (*text)->SetParent(this);
    }
    m_pBuyBackButton = MakeButton(BuyBackName, delegate, HalfHeight() - ButtonInset);
    AddMoneyIcon(m_pBuyBackButton);
    m_pPrice = new CTextObject(CVec2(-7.0f, 0.0f), priceFont, "$10000");
    m_pPrice->SetColour(SpecialtyCardGreen, 0);
    m_pPrice->SetParent(m_pBuyBackButton);
    m_pPadlock = new CSprite(Frame(SparkleSheet, "padlock_shared"), false, 0.0f, 20.0f);
    m_pPadlock->SetParent(this);
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    for (auto [compound, file] : {std::pair{&m_pUnlocking, "padlock_unlocking.json"},
                                  std::pair{&m_pFlare, "padlock_unlock_flare.json"}})
    {
        SCompoundSprite* layout = textures ? textures->LoadCompound(SpecialtyCardLayoutFolder, file, false) : nullptr;
        if (!layout)
            SKY_LOG("The tier card's layout %s%s is missing", SpecialtyCardLayoutFolder, file);
        *compound = new CCompoundSprite(CVec2(0.0f, 20.0f), layout, nullptr);
        (*compound)->SetVisible(false);
        (*compound)->SetParent(this);
    }
    BuildInfoButton("newshared_close");
    // Takes the place of the buy button, so it has to be made after it. Refresh shows one or the
    // other.
    m_pOwnedLabel = new CTextObject(m_pBuyBackButton->GetXY(), titleFont, Text(OwnedText));
    m_pOwnedLabel->SetColour(SpecialtyCardGreen, 0);
    m_pOwnedLabel->SetVisible(false);
    m_pOwnedLabel->SetParent(this);
    // Made after the loop above because the emitter is attached to m_pUnlocking.
    BuildEmitter(SpecialtyCardGold, 20, m_pUnlocking);
    SetButtonsDisabled(true);
}

CSpecialtyBuildingUpgradeItem::~CSpecialtyBuildingUpgradeItem() = default;

// Fills the card for one tier, counted from 0, so that the same card can be used for another
// building. The building name and the tier are stored first, since Refresh at the end reads them.
// A tier out of range gets the title "Level ?" and a blank description, and a negative one shows
// the price of tier 0.
void CSpecialtyBuildingUpgradeItem::Setup(const std::string& building, const CSpecialtyInfo* info, int32_t tier)
{
    m_BuildingName = building;
    m_pInfo = info;
    m_Tier = tier;
    const int32_t level = SpecialtyCardLevel(m_pSystemPointers, building);
    const bool known = tier >= 0 && tier < static_cast<int32_t>(TierTitles.size());
    m_pTitle->SetText(known ? Text(TierTitles[static_cast<size_t>(tier)]) : std::string("Level ?"));
    m_pTitle->SetXY(0.0f, -HalfHeight() - 18.0f);
    m_pTitle->SetColour(SpecialtyCardBlack, 0);
    const CLoc* loc = m_pSystemPointers ? m_pSystemPointers->m_pLoc : nullptr;
    std::string effect;
    if (info && tier >= 0 && static_cast<size_t>(tier) < info->Tiers.size())
        effect = loc ? loc->GetText(info->Tiers[static_cast<size_t>(tier)]->Text)
                     : info->Tiers[static_cast<size_t>(tier)]->Text;
    m_pDescription->SetText(effect.empty() ? std::string(" ") : effect);
    m_pDescription->SetXY(0.0f, -HalfHeight() + 10.0f);
    m_pDescription->SetColour(SpecialtyCardBlack, 0);
    m_pPrice->SetText(PriceLabel(SpecialtyCardPrice(info, static_cast<size_t>(std::max(0, tier)))));
    m_pPrice->SetX(-10.0f);
    m_pPrice->SetColour(level < tier ? SpecialtyCardGrey : SpecialtyCardGreen, 0);
    Refresh();
}

// Compares the tier, counted from 0, with the level, which is the number of tiers bought. At level
// 2 with the land owned, tiers 0 and 1 show the owned label, tier 2 is the next to buy and is at
// full strength, and tier 3 is dimmed. Both tier 2 and tier 3 carry the padlock.
void CSpecialtyBuildingUpgradeItem::Refresh()
{
    const int32_t level = SpecialtyCardLevel(m_pSystemPointers, m_BuildingName);
    const bool land = SpecialtyCardLandBought(m_pSystemPointers);
    const bool padlock = m_Tier >= level || !land;
    m_pPadlock->SetVisible(padlock);
    m_pTitle->SetAlpha(padlock ? SpecialtyCardHalfAlpha : 1.0f);
    m_pDescription->SetAlpha(land && m_Tier < level ? 1.0f : SpecialtyCardHalfAlpha);
    const bool buyShown = m_Tier >= level;
    m_pBuyBackButton->SetVisible(buyShown);
    // The button is visible only from the current level up, so of the visible ones just the next
    // tier gets full alpha. A later tier is dimmed, but the line below still leaves it enabled.
    m_pBuyBackButton->SetAlphaRecursive(land && level >= m_Tier ? 1.0f : SpecialtyCardHalfAlpha, AllCorners);
    // This can enable the button again after SetButtonsDisabled(true), so a caller that wants it
    // blocked has to call that after Refresh or Setup.
    m_pBuyBackButton->SetDisabled(!(buyShown && land));
    m_pOwnedLabel->SetVisible(m_Tier < level);
    m_pPrice->SetColour(level >= m_Tier && land ? SpecialtyCardGreen : SpecialtyCardGrey, 0);
}

void CSpecialtyBuildingUpgradeItem::SetButtonsDisabled(bool disabled)
{
    if (m_pBuyBackButton)
        m_pBuyBackButton->SetDisabled(disabled || !m_pBuyBackButton->IsVisible() ||
                                      !SpecialtyCardLandBought(m_pSystemPointers));
}

// Starts the padlock animation and the flare together and adds a gold burst. Process hides both
// again once the animation has stopped. The two sprites are used untested, so this must not be
// called after PreDestroyChildren.
void CSpecialtyBuildingUpgradeItem::PlayUnlockEffect()
{
    for (CCompoundSprite* compound : {m_pUnlocking, m_pFlare})
    {
        compound->SetVisible(true);
        if (CAnimationSystem* animation = compound->GetAnimation())
            animation->Play(true);
    }
    if (m_pEmitter)
        m_pEmitter->SetColour(SpecialtyCardGold);
    Burst(m_pUnlocking);
}

void CSpecialtyBuildingUpgradeItem::Process(const GameTime& time)
{
    CCard::Process(time);
    const CAnimationSystem* unlocking = m_pUnlocking ? m_pUnlocking->GetAnimation() : nullptr;
    // The state of the unlocking animation decides for both sprites, so the flare disappears with
    // the padlock even if its own animation is longer. Without an animation both stay hidden.
    const bool playing = unlocking && unlocking->GetState() != ANIMATION_PAUSED;
    for (CCompoundSprite* compound : {m_pUnlocking, m_pFlare})
        if (compound)
        {
            compound->SetVisible(playing);
            compound->Process(time);
        }
    if (m_pEmitter)
        m_pEmitter->Process(time.deltaSeconds);
}

void CSpecialtyBuildingUpgradeItem::PreDestroyChildren()
{
    m_pTitle = m_pDescription = m_pPrice = m_pOwnedLabel = nullptr;
    m_pBuyBackButton = nullptr;
    m_pPadlock = nullptr;
    m_pUnlocking = m_pFlare = nullptr;
    CSpecialtyCardBase::PreDestroyChildren();
}
