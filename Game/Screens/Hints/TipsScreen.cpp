/*
 * Runs the popup that shows one tip: Init picks it from the packet's bits and the profile's seen
 * bits, then builds either a plain card or the wrapped present. Taps, the back button and scripted
 * touches all ask CanAcknowledge, and AcknowledgeTip records the tip and closes the popup. The
 * present takes a longer way: its first acknowledgement starts a sequence that ProcessPresent
 * moves on frame by frame, m_bBusy blocks further ones until it ends, and the next one closes the
 * popup. Transitions are created in Init, resumed by the stage that needs them and deleted in
 * Uninit.
 */
#include "Game/Screens/Hints/TipsScreen.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hints/HintsData.h"
#include "Game/Screens/Hints/PlayAreaOnScreen.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"
#include "Game/Screens/InGamePopupData.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr const char* TipFont = "oetztype_20";
constexpr const char* PresentTitleFont = "oetztype_36";
constexpr const char* CardLayout = "wooden_card_w_smallmed_parch.json";
constexpr const char* PresentOpeningLayout = "present_opening_complete.json";
constexpr const char* FlareLayout = "spinning_flare.json";
const CRGBA White(255, 255, 255, 255);
// Ink on the card's parchment.
const CRGBA CardTextBrown(39, 27, 10, 255);
const CRGBA PresentTitleColour(65, 175, 248, 255);
// Tips shown whatever the player has seen of them.
constexpr int32_t RepeatedTips[] = {11, 16, 18};

constexpr float ImageScale = 0.85f;
// The tip text is scaled down to keep its lines within this height.
constexpr float TextHeightLimit = 500.0f;
// The time of one half of the bob, so out and back takes 1.5 seconds.
constexpr float ArrowBobSeconds = 0.75f;
constexpr float ArrowReach = 20.0f;
// The arrow rests this far from a button's position and, with a reach of 20, comes as near as 15.
constexpr float ArrowGap = 35.0f;
constexpr float SpotlightSize = 200.0f;
constexpr float PresentSpeed = 1.5f;
// Both the time one picture takes to pop in and the delay between one picture and the next.
constexpr float RevealSeconds = 0.3f;
constexpr float FlashSeconds = 0.3f;
// The fade's value stops here, so the flash goes from alpha 1 to 0.8 and is then hidden at once.
constexpr float FlashEnd = 0.2f;
constexpr float DescriptionSeconds = 0.2f;
constexpr float AvatarScale = 1.5f;
constexpr float PictureOffset = 120.0f;
constexpr float PresentTitleDrop = 10.0f;

bool IsRepeatedTip(int32_t tip)
{
    return std::find(std::begin(RepeatedTips), std::end(RepeatedTips), tip) != std::end(RepeatedTips);
}

// The open screen of the name anywhere under the root.
const CBaseScreen* FindOpenScreen(const CBaseScreen* root, const std::string& name)
{
    if (!root)
        return nullptr;
    // The search goes depth first and leaves the root itself untested. A killed or stopped screen
    // is passed over, but its children are still searched, so an open screen below it can be
    // found.
    for (const CBaseScreen* child : root->GetChildren())
    {
        const bool open =
            child->GetState() != CBaseScreen::STATE_KILLED && child->GetState() != CBaseScreen::STATE_STOPPED;
        if (open && child->GetName() == name)
            return child;
        if (const CBaseScreen* found = FindOpenScreen(child, name))
            return found;
    }
    return nullptr;
}

// A missing sprite or animation counts as over, so the present moves on to its next stage instead
// of waiting for something that cannot play. A paused animation is taken as one that PlayOnce has
// run to its end.
bool IsAnimationOver(const CCompoundSprite* compound)
{
    return !compound || !compound->GetAnimation() || compound->GetAnimation()->GetState() == ANIMATION_PAUSED;
}
} // namespace

CTipsScreen::CTipsScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

// Defined here because the header only forward-declares CSprite, and the unique_ptr that holds the
// arrow needs the complete type to delete it.
CTipsScreen::~CTipsScreen() = default;

// Tests the bits from 0 upwards, so when several tips are asked for the lowest wins and the others
// are dropped. Flags 0x6 with seen 0x2 skip tip 1 and return 2; flags 0x800 return 11 even when
// seen holds 0x800.
int32_t CTipsScreen::PickTip(uint32_t flags, uint32_t seen)
{
    for (int32_t tip = 0; tip < TipCount; ++tip)
    {
        const uint32_t bit = 1u << tip;
        if ((flags & bit) != 0 && (IsRepeatedTip(tip) || (seen & bit) == 0))
            return tip;
    }
    return -1;
}

bool CTipsScreen::ShouldShowTip(const CGameSystemPointers* pointers, uint32_t flags)
{
    const CGameProfile* record = pointers ? pointers->m_pGameProfile : nullptr;
    if (record && record->m_Mastery)
        return false;
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    // Without a profile nothing counts as seen, the same choice Init makes.
    const uint32_t seen = profile ? profile->TipsSeen : 0;
    // Twenty tips give the mask 0xFFFFF, so higher bits cannot make a tip show. Repeated tips get
    // no exception here, unlike in PickTip: flags 0x800 with 0x800 already seen give false.
    constexpr uint32_t TipBits = (1u << TipCount) - 1;
    return (flags & TipBits & ~seen) != 0;
}

// Asks for the sheet and both fonts up front; the larger title font is not used until StartFlash.
void CTipsScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, CHintsData::TipSheet);
    StartUsingAsset(CAssetBag::Font, TipFont);
    StartUsingAsset(CAssetBag::Font, PresentTitleFont);
}

void CTipsScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // A null packet or one of another type leaves this null, which gives flags of 0, tip -1 and a
    // card without text or image.
    const auto* info = dynamic_cast<const STipsInfo*>(data);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    m_iTip = PickTip(info ? info->Tip : 0, profile ? profile->TipsSeen : 0);
    if (m_iTip == PresentTip)
        CreatePresent();
    else
        CreateCard();
    // The button starts disabled and hidden, and Process keeps it so. Only the present turns it
    // on, during its flash; on other tips a tap anywhere does the closing.
    CreateCloseButton("");
    if (m_pCloseButton)
    {
        m_pCloseButton->SetDisabled(true);
        m_pCloseButton->SetVisible(false);
    }
    // Keeps -1 from turning into a huge unsigned index; for -1 the title is empty and the value
    // goes unused.
    const auto tip = static_cast<uint32_t>(std::max(m_iTip, 0));
    CreateTitle(m_iTip < 0 ? std::string() : m_pHintsData->GetTipTitle(tip));
    if (m_pTransitions)
    {
        // A loop from 0 to -1 and back. Process multiplies it by a negative reach, so the arrow
        // moves towards its target first and then returns to its base.
        m_ArrowTransition = m_pTransitions->CreateTransition(0, true);
        m_pTransitions->AddStep(m_ArrowTransition, TRANSITION_QUAD_IN_OUT, 0.0f, -1.0f, ArrowBobSeconds);
        m_pTransitions->AddStep(m_ArrowTransition, TRANSITION_QUAD_IN_OUT, -1.0f, 0.0f, ArrowBobSeconds);
        m_pTransitions->SetLooping(m_ArrowTransition, true);
    }
    if (m_iTip == TowerButtonTip)
        PlaceTowerButtonArrow();
    if (m_pInput)
        m_pInput->Reset();
}

// The layout is loaded first because the image and text are placed from its measured size. A card
// 400 high has a halfHeight of 200, which puts the image at y -105, in the upper half, and the
// text at y 80, in the lower.
void CTipsScreen::CreateCard()
{
    CCompoundSprite* card = LoadLayout(CardLayout);
    card->SetXY(0.0f, 0.0f);
    AddToAnimationGroup(card, 1);
    const float width = card->GetMaxX() - card->GetMinX();
    const float halfHeight = (card->GetMaxY() - card->GetMinY()) * 0.5f;
    const CHintsData& hints = *m_pHintsData;
    const auto tip = static_cast<uint32_t>(m_iTip);
    const std::string image = m_iTip < 0 ? std::string() : hints.GetTipImage(tip);
    if (!image.empty())
    {
        // A tip's image is either an animated layout, which loops while the card stands, or a
        // single frame of the tip sheet. m_pImage holds both through their common base, so code
        // that needs the layout has to cast.
        if (CHintsData::IsLayoutImage(image))
        {
            auto* compound = new CCompoundSprite(
                CVec2(), m_pTextureManager->LoadCompound(CHintsData::LayoutFolder, image, false),
                m_pEventManager);
            compound->PlayLooping(0.0f);
            m_pImage = compound;
        }
        else
            m_pImage = new CSprite(m_pTextureManager->GetSpriteInfoPtr(CHintsData::TipSheet, image), false,
                                   0.0f, 0.0f);
        m_pImage->SetXY(-5.0f, -0.5f * halfHeight - 5.0f);
        m_pImage->SetUniformScale(ImageScale, false);
        card->AddChild(m_pImage);
    }
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(TipFont) : nullptr;
    m_pText = new CTextObject(CVec2(0.0f, 0.5f * halfHeight - 20.0f), font,
                              m_iTip < 0 ? std::string() : hints.GetTipText(tip));
    m_pText->SetWrapWidth(true, 0.9f * width);
    m_pText->SetColour(CardTextBrown, 0);
    m_pText->RefreshVertices();
    // Measured only after the wrap width is set, since wrapping decides the line count. Thirty
    // lines of 20 give 600, so the text is scaled by 500 / 600, about 0.83. Without a font the
    // height is 0, which skips the scaling and its division.
    const float textHeight =
        (font ? font->GetLineHeight() : 0.0f) * static_cast<float>(m_pText->GetLineCount());
    if (textHeight > TextHeightLimit)
        m_pText->SetUniformScale(TextHeightLimit / textHeight, false);
    card->AddChild(m_pText);
}

// Creates a transition that stands still, so steps can be added now and a later stage can start it
// with ResumeTransition. m_pTransitions must not be null; CreatePresent checks it before the first
// call.
TRANS_ID CTipsScreen::MakePausedTransition()
{
    const TRANS_ID id = m_pTransitions->CreateTransition(0, true);
    m_pTransitions->PauseTransition(id);
    return id;
}

// Builds the wrapped parcel, its text and everything that comes out of it in one go, with the
// contents hidden. ProcessPresent then only shows, scales and hides what was made here, so each
// object it touches has to be created in this method.
void CTipsScreen::CreatePresent()
{
    m_uTowerType = PresentTower;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(TipFont) : nullptr;
    const CHintsData& hints = *m_pHintsData;

    auto* parcelHolder = new CBasePositionableObject();
    auto* parcel = new CCompoundSprite(
        CVec2(),
        m_pTextureManager->LoadCompound(CHintsData::LayoutFolder, hints.GetTipImage(PresentTip), false),
        m_pEventManager);
    parcel->PlayLooping(0.0f);
    if (parcel->GetAnimation())
        parcel->GetAnimation()->SetSpeed(PresentSpeed, true);
    parcelHolder->AddChild(parcel);
    AddObject(parcelHolder, nullptr, true, 1);
    m_pImage = parcel;

    auto* textHolder = new CBasePositionableObject();
    m_pText = new CTextObject(CVec2(0.0f, 60.0f), font, hints.GetTipText(PresentTip));
    m_pText->SetWrapWidth(true, 0.5f * width);
    textHolder->AddChild(m_pText);
    AddObject(textHolder, nullptr, true, 1);

    m_pOpenedLayer = new CBasePositionableObject();
    m_pOpening = new CCompoundSprite(
        CVec2(), m_pTextureManager->LoadCompound(CHintsData::LayoutFolder, PresentOpeningLayout, false),
        m_pEventManager);
    m_pOpenedLayer->AddChild(m_pOpening);
    auto* revealed = new CBasePositionableObject();
    m_pOpenedLayer->AddChild(revealed);
    m_Reveals[0] =
        new CSprite(m_pTextureManager->GetSpriteInfoPtr(CHintsData::TipSheet, "upgrades_ice_flow_thumb"),
                    false, -PictureOffset, 10.0f);
    m_Reveals[1] = new CSprite(
        m_pTextureManager->GetSpriteInfoPtr(CHintsData::TipSheet, "upgrades_challenger_deep_thumb"), false,
        PictureOffset, 10.0f);
    // The flare, the avatar and the description share this group, so they appear and scale
    // together as the third reveal. The description also has its own visibility and scale, which
    // lets it stay hidden until the group has finished growing.
    auto* avatarGroup = new CBasePositionableObject();
    auto* flare = new CCompoundSprite(
        CVec2(), m_pTextureManager->LoadCompound(CHintsData::LayoutFolder, FlareLayout, false),
        m_pEventManager);
    flare->PlayLooping(0.0f);
    avatarGroup->AddChild(flare);
    // NameOfBit can give null for a type it does not know, and a std::string must not be built
    // from null.
    const char* towerName = NameOfBit(TowerType::Names, m_uTowerType);
    auto* avatar = new CSprite(m_pTextureManager->GetSpriteInfoPtr(
                                   CHintsData::TipSheet, std::string(towerName ? towerName : "") + "_avatar"),
                               false, 0.0f, 0.0f);
    avatar->SetUniformScale(AvatarScale, false);
    avatarGroup->AddChild(avatar);
    m_Reveals[2] = avatarGroup;
    for (CBasePositionableObject* reveal : m_Reveals)
    {
        reveal->SetVisible(false);
        revealed->AddChild(reveal);
    }
    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    m_pDescription = new CTextObject(CVec2(0.0f, 80.0f), font,
                                     towers ? towers->GetTowerDescription(m_uTowerType) : std::string());
    m_pDescription->SetColour(White, 0);
    m_pDescription->SetWrapWidth(true, width / 1.5f);
    m_pDescription->SetVisible(false);
    avatarGroup->AddChild(m_pDescription);
    // Covers the whole screen around a central origin: on a screen of 800 by 600 it starts at
    // -400, -300 and spans 800 by 600.
    m_pFlash = new CColouredQuad(-width * 0.5f, -height * 0.5f, width, height);
    m_pFlash->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    m_pFlash->SetVisible(false);
    m_pOpenedLayer->AddChild(m_pFlash);
    AddObject(m_pOpenedLayer, nullptr, true, 1);

    // Process does not call ProcessPresent without transitions, so the ids can stay invalid.
    if (!m_pTransitions)
        return;
    m_FlashTransition = MakePausedTransition();
    m_pTransitions->AddStep(m_FlashTransition, TRANSITION_LINEAR, 0.0f, FlashEnd, FlashSeconds);
    // Each picture holds at scale 0 for its turn and then grows to 1. The three start at 0, 0.3
    // and 0.6 seconds and end at 0.3, 0.6 and 0.9, so the last one's end means that all have
    // finished.
    for (size_t i = 0; i < m_RevealTransitions.size(); ++i)
    {
        m_RevealTransitions[i] = MakePausedTransition();
        m_pTransitions->AddStep(m_RevealTransitions[i], TRANSITION_LINEAR, 0.0f, 0.0f,
                                static_cast<float>(i) * RevealSeconds);
        m_pTransitions->AddStep(m_RevealTransitions[i], TRANSITION_BACK_OUT, 0.0f, 1.0f, RevealSeconds);
    }
    m_DescriptionTransition = MakePausedTransition();
    m_pTransitions->AddStep(m_DescriptionTransition, TRANSITION_BACK_OUT, 0.0f, 1.0f, DescriptionSeconds);
    for (TRANS_ID id : {m_FlashTransition, m_RevealTransitions[0], m_RevealTransitions[1],
                        m_RevealTransitions[2], m_DescriptionTransition})
        m_pTransitions->ResetTransition(id);
}

// Looks for the most exact target first: the first tower button if the tower panel is open, else
// the HUD's button that opens it, else fixed points for the screen's layout. The arrow comes from
// the left and points right at a panel button, and comes from above and points down at the HUD's.
void CTipsScreen::PlaceTowerButtonArrow()
{
    const CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    const auto* panel = dynamic_cast<const CTowerSelectionScreen_Base*>(
        FindOpenScreen(root, CGameHudScreen_Phone::TowerSelectionScreenName));
    if (panel)
    {
        const CVec2 button = panel->GetFirstTowerButtonPosition();
        PlaceArrow(CVec2(button.x - ArrowGap, button.y), CVec2(1.0f, 0.0f), button);
        return;
    }
    const auto* hud =
        dynamic_cast<const CGameHudScreen_Base*>(FindOpenScreen(root, CGameHudScreen_Base::ScreenName));
    if (hud)
    {
        const CVec2 button = hud->GetTowerButtonPosition();
        PlaceArrow(CVec2(button.x, button.y - ArrowGap), CVec2(0.0f, 1.0f), button);
        return;
    }
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    // With neither screen open there is no button to ask, so the positions are measured from the
    // screen's edges instead.
    if (screen.tablet != 0)
        PlaceArrow(CVec2(width - 100.0f, 100.0f), CVec2(1.0f, 0.0f), CVec2(width - 75.0f, 55.0f));
    else if (IsWidePhoneLayout(screen))
        PlaceArrow(CVec2(width - 100.0f, 100.0f), CVec2(1.0f, 0.0f), CVec2(width - 90.0f, 80.0f));
    else
    {
        // A play area that begins left of the screen would take the arrow out of sight, so its
        // edge counts as 0 at the least.
        const float left = std::max(GetPlayAreaOnScreen(m_pSystemPointers).Left, 0.0f);
        PlaceArrow(CVec2(left + 30.0f, height - 70.0f), CVec2(0.0f, 1.0f),
                   CVec2(left - 3.0f, height - 49.0f));
    }
}

void CTipsScreen::PlaceArrow(CVec2 base, CVec2 direction, CVec2 spotlight)
{
    m_ArrowBase = base;
    m_ArrowDirection = direction;
    // The arrow belongs to this screen alone and is not added to the popup's objects. That is why
    // Process moves it, Draw draws it after the base class has drawn, and Uninit frees it.
    m_pArrow = std::make_unique<CSprite>(
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "tip_arrow") : nullptr, false,
        base.x, base.y);
    // The drawing points down.
    const float degrees = std::atan2(direction.y, direction.x) * 180.0f / std::numbers::pi_v<float> - 90.0f;
    // Right (1, 0) gives 0 - 90 = -90 degrees, and down (0, 1) gives 90 - 90 = 0, the drawing as
    // it is.
    m_pArrow->SetAngle(degrees);
    SetSpotlight(spotlight.x, spotlight.y, SpotlightSize);
}

// False while the popup is opening or closing and while the present unwraps, so one tip cannot be
// acknowledged twice.
bool CTipsScreen::CanAcknowledge() const
{
    return GetPopupState() == POPUP_STATIC && !m_bBusy;
}

void CTipsScreen::AcknowledgeTip()
{
    // On a wrapped present the first acknowledgement only starts the parcel's animation. Busy
    // stays set until the Opened stage; by then the stage is no longer Wrapped, so the next
    // acknowledgement falls through to the recording and closing below.
    if (m_iTip == PresentTip && m_PresentStage == ePresentStage::Wrapped)
    {
        m_bBusy = true;
        m_PresentStage = ePresentStage::ParcelOpening;
        if (auto* parcel = dynamic_cast<CCompoundSprite*>(m_pImage); parcel && parcel->GetAnimation())
            parcel->GetAnimation()->PlayOnce(true);
        return;
    }
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Tip 12 sets bit 0x1000. The test for -1 also guards the shift, which is undefined for a
    // negative count.
    if (profile && m_iTip >= 0 && m_iTip != UnrecordedTip)
        profile->TipsSeen |= 1u << m_iTip;
    ClosePopup();
}

void CTipsScreen::BackButtonPressed()
{
    // Also while the present opens: it reveals itself at its own pace.
    if (CanAcknowledge())
        AcknowledgeTip();
}

void CTipsScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    // Asked after the base class has handled the input, so a popup that left POPUP_STATIC there
    // ignores the tap.
    if (CanAcknowledge() && m_pInput && m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        AcknowledgeTip();
}

bool CTipsScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    if (name != TouchTargetName || !CanAcknowledge())
        return false;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // ProcessInput does not look at where a tap lands, so the centre of the screen serves as well
    // as any other point.
    point = CVec2(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f);
    return true;
}

void CTipsScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (m_pImage)
        m_pImage->ProcessRecursive(time);
    if (m_pOpenedLayer)
        m_pOpenedLayer->ProcessRecursive(time);
    if (m_pArrow && m_pTransitions)
    {
        // The value runs from 0 to -1, so reach runs from 0 to 20 along the direction. An arrow
        // based at x 65 and pointing right moves between 65 and 85.
        const float reach = -ArrowReach * m_pTransitions->GetValue(m_ArrowTransition);
        m_pArrow->SetXY(m_ArrowBase.x + m_ArrowDirection.x * reach,
                        m_ArrowBase.y + m_ArrowDirection.y * reach);
    }
    // The comparison relies on the order of ePresentStage: Flash and the stages declared after it
    // count as flashed. Before that, or while the popup is not static, the button is switched off
    // again each frame, after the base class has run.
    const bool flashed = m_iTip == PresentTip && m_PresentStage >= ePresentStage::Flash;
    if (m_pCloseButton && (!flashed || GetPopupState() != POPUP_STATIC))
    {
        m_pCloseButton->SetDisabled(true);
        m_pCloseButton->SetVisible(false);
    }
    if (m_iTip != PresentTip)
        return;
    // The popup's opening grows every animated object into view; the present shows its inside
    // only once unwrapped.
    if (m_PresentStage < ePresentStage::Unwrapping)
        m_pOpenedLayer->SetVisible(false);
    // The sequence waits for the popup to stand still, and ProcessPresent uses m_pTransitions
    // without a check of its own.
    if (GetPopupState() == POPUP_STATIC && m_pTransitions)
        ProcessPresent();
}

// A state machine called once per frame. Each stage polls the animation or transition it waits
// for, prepares the next one and moves m_PresentStage on, so at most one stage is passed per call.
// Wrapped is left only through AcknowledgeTip, and Opened is the end.
void CTipsScreen::ProcessPresent()
{
    switch (m_PresentStage)
    {
    case ePresentStage::Wrapped:
    case ePresentStage::Opened:
        break;
    case ePresentStage::ParcelOpening:
        if (IsAnimationOver(dynamic_cast<CCompoundSprite*>(m_pImage)))
        {
            m_pImage->SetVisible(false);
            m_pOpenedLayer->SetVisible(true);
            m_pOpening->SetVisible(true);
            if (m_pOpening->GetAnimation())
                m_pOpening->GetAnimation()->PlayOnce(true);
            m_PresentStage = ePresentStage::Unwrapping;
        }
        break;
    case ePresentStage::Unwrapping:
        // The flash normally cuts in before the opening animation has finished. The other two
        // tests cover an animation that is missing or ends before that time, either of which would
        // otherwise hold the sequence here.
        if (!m_pOpening->GetAnimation() || m_pOpening->GetAnimation()->GetTime() >= PresentFlashTime ||
            IsAnimationOver(m_pOpening))
            StartFlash();
        break;
    case ePresentStage::Flash:
        if (!m_pTransitions->IsEnded(m_FlashTransition))
        {
            m_pFlash->SetVisible(true);
            // Halfway through, the value is 0.1 and the alpha 0.9.
            m_pFlash->SetAlpha(CColouredQuad::AllCorners,
                               1.0f - std::clamp(m_pTransitions->GetValue(m_FlashTransition), 0.0f, 1.0f));
            m_pOpening->SetVisible(false);
            m_pCloseButton->SetDisabled(false);
            m_pCloseButton->SetVisible(true);
            break;
        }
        m_pFlash->SetVisible(false);
        m_pOpening->SetVisible(false);
        m_pTransitions->PauseTransition(m_FlashTransition);
        for (TRANS_ID reveal : m_RevealTransitions)
            m_pTransitions->ResumeTransition(reveal);
        m_PresentStage = ePresentStage::Reveal;
        break;
    case ePresentStage::Reveal:
        for (size_t i = 0; i < m_Reveals.size(); ++i)
        {
            m_Reveals[i]->SetVisible(true);
            m_Reveals[i]->SetUniformScale(m_pTransitions->GetValue(m_RevealTransitions[i]), false);
        }
        // Only the last transition is tested, since its longer delay makes it end after the other
        // two.
        if (m_pTransitions->IsEnded(m_RevealTransitions.back()))
        {
            for (TRANS_ID reveal : m_RevealTransitions)
                m_pTransitions->PauseTransition(reveal);
            if (m_pTitle)
                m_pTitle->Show();
            m_PresentStage = ePresentStage::Title;
        }
        break;
    case ePresentStage::Title:
        // Waits for the title to finish appearing before it waves and the description starts.
        // Without a title the stage passes at once.
        if (!m_pTitle || (m_pTitle->IsFullyShown() && !m_pTitle->IsWaving()))
        {
            if (m_pTitle)
                m_pTitle->PlayWave();
            m_pTransitions->ResumeTransition(m_DescriptionTransition);
            m_PresentStage = ePresentStage::Description;
        }
        break;
    case ePresentStage::Description:
        m_pDescription->SetVisible(true);
        m_pDescription->SetUniformScale(m_pTransitions->GetValue(m_DescriptionTransition), false);
        if (m_pTransitions->IsEnded(m_DescriptionTransition))
        {
            m_pTransitions->PauseTransition(m_DescriptionTransition);
            // From here CanAcknowledge can be true again, so the next tap records the tip and
            // closes the popup.
            m_bBusy = false;
            m_PresentStage = ePresentStage::Opened;
        }
        break;
    }
}

// Swaps the contents while the flash covers the screen: the tip's text goes, and the title takes
// the tower's name in a new font and colour, hidden until the reveals are done. The tower is
// handed over here too, not when the popup closes. Changing the stage makes sure this runs once
// per present.
void CTipsScreen::StartFlash()
{
    m_pTransitions->ResumeTransition(m_FlashTransition);
    m_PresentStage = ePresentStage::Flash;
    if (m_pTitle)
    {
        if (m_pFontManager)
            m_pTitle->SetFont(m_pFontManager->GetFont(PresentTitleFont));
        m_pTitle->SetY(m_pTitle->GetY() + PresentTitleDrop);
        CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
        m_pTitle->SetText(towers ? towers->GetTowerName(m_uTowerType) : std::string());
        m_pTitle->SetColour(PresentTitleColour, 0);
        m_pTitle->HideImmediately();
    }
    m_pText->SetVisible(false);
    // The unlock must come before SavePlayerProfileOf below, or the saved profile would lack the
    // new tower.
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
        profile->UnlockTower(m_uTowerType);
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CTowerUnlockedEvent(m_uTowerType, 0, 0));
    SavePlayerProfileOf(m_pSystemPointers);
    const char* towerName = NameOfBit(TowerType::Names, m_uTowerType);
    SAnalyticsEvent opened("OpenParcel");
    opened.AddParameter("Tower", towerName ? towerName : "");
    JZAnalytics::GetInstance()->SendEvent(opened, true, eAnalyticsChannel::Global, 2);
}

void CTipsScreen::SetPopupState(int32_t state)
{
    const int32_t previous = GetPopupState();
    CPopupScreenBase::SetPopupState(state);
    // Compares with the previous state so that the game is resumed once, on the change to closed,
    // and not again if closed is set twice.
    if (state == POPUP_CLOSED && previous != POPUP_CLOSED)
        ResumeGameAfterPopup(m_pSystemPointers);
}

void CTipsScreen::Draw()
{
    CPopupScreenBase::Draw();
    if (m_pArrow)
        m_pArrow->Draw(true);
}

void CTipsScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    m_pArrow.reset();
    // Deletes a transition and marks its id invalid, so ids that were never created are skipped
    // and a second Uninit does nothing. For a plain card only the arrow's id is set.
    const auto drop = [this](TRANS_ID& id)
    {
        if (m_pTransitions && id != InvalidTransition)
            m_pTransitions->DeleteTransition(id);
        id = InvalidTransition;
    };
    drop(m_ArrowTransition);
    drop(m_FlashTransition);
    drop(m_DescriptionTransition);
    for (TRANS_ID& reveal : m_RevealTransitions)
        drop(reveal);
    // These point into the object tree built in Init, so they are cleared here and not deleted.
    // Process tests the image and the opened layer for null before using them.
    m_pImage = nullptr;
    m_pText = nullptr;
    m_pOpenedLayer = nullptr;
    m_pOpening = nullptr;
    m_Reveals = {};
    m_pFlash = nullptr;
    m_pDescription = nullptr;
}
