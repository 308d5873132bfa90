/*
 * Shows either a tag with the pops still missing or a parcel that opens and presents the tower.
 * Init compares the profile's count with the tower's requirement and builds only one of the two.
 * The opening is a chain of phases driven by Process: the parcel's animation, the flash, the three
 * items, the title and last the description. Each transition waits paused, and being unpaused is
 * what marks its phase as running, so pausing one and resuming the next hands control on. m_bBusy
 * spans the chain and blocks input and the back button until the description has settled.
 */
#include "Game/Screens/Unlocks/PresentPopUp.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr const char* PresentLayouts = "Assets/JSON/UILayout/";
constexpr const char* PresentSheet = "upgrades_popup";
constexpr const char* PresentTowerName = "VuduzuVod";
constexpr uint32_t PresentOnePopText = 60;
constexpr uint32_t PresentPopsText = 59;
// The items start at 0, 0.3 and 0.6 seconds. As each pop takes 0.3 seconds, the last one is
// complete at 0.9.
constexpr float PresentItemStagger = 0.3f;
constexpr float PresentPopSeconds = 0.3f;
const CRGBA PresentTagColour(83, 0, 0, 255);
const CRGBA PresentTitleColour(65, 175, 248, 255);
} // namespace

CPresentPopUp::CPresentPopUp(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

void CPresentPopUp::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const STowerInfo* info =
        m_pSystemPointers && m_pSystemPointers->m_pTowerFactory ? m_pSystemPointers->m_pTowerFactory->GetTowerInfo(Tower)
                                                                : nullptr;
    // Without a profile the count is 0, and without the tower's info the requirement is 0. An
    // unknown requirement therefore counts as met.
    const uint32_t pops = profile ? profile->GetTowerUnlockPopCount(Tower) : 0;
    const uint32_t required = info ? info->PopsToUnlock : 0;
    // Reaching the requirement exactly is enough: with 10 required, 10 pops open the parcel and 4
    // pops give a tag for 6.
    m_bCanOpen = pops >= required;
    // The tag needs none of these, so they are requested only for the parcel, and before
    // CreateOpening looks up its frames and fonts.
    if (m_bCanOpen)
    {
        StartUsingAsset(CAssetBag::Texture, PresentSheet);
        for (const char* font : {"oetztype_20", "oetztype_36"})
            StartUsingAsset(CAssetBag::Font, font);
    }
    CreateCloseButton("");
    // The unsigned subtraction can't wrap, because the tag is made only when pops is below
    // required. The tag's number is thus at least 1.
    if (m_bCanOpen)
        CreateOpening();
    else
        CreateTag(required - pops);
    ArrangeButtons();
    // Made for the tag as well, where the transitions simply stay paused until Uninit deletes
    // them.
    CreateTransitions();
}

void CPresentPopUp::CreateTag(uint32_t remaining)
{
    auto* container = new CBasePositionableObject();
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(PresentLayouts, "shared_tag.json", false) : nullptr;
    auto* tag = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, nullptr);
    container->AddChild(tag);
    // One remaining pop has a text of its own without a number. Larger counts are put into the
    // plural text with separators between the thousands.
    const std::string text =
        !m_pLoc ? std::string()
        : remaining == 1
            ? m_pLoc->GetText(PresentOnePopText)
            : StringHelper::Format(m_pLoc->GetText(PresentPopsText),
                                   StringHelper::FormatNumberWithSeparator(remaining, ThousandsSeparator()));
    m_pTagText = new CTextObject(CVec2(20.0f, 0.0f), m_pFontManager ? m_pFontManager->GetFont("oetztype_30") : nullptr,
                                 text);
    // The text keeps to 60% of the tag's width: a tag 300 wide wraps it at 180.
    m_pTagText->SetWrapWidth(false, 0.6f * tag->GetScaledW());
    m_pTagText->SetColour(PresentTagColour, 0);
    m_pTagText->SetAngle(5.0f);
    tag->AddChild(m_pTagText);
    AddObject(container, nullptr, true, 1);
}

void CPresentPopUp::CreateOpening()
{
    auto layout = [this](const char* file)
    { return m_pTextureManager ? m_pTextureManager->LoadCompound(PresentLayouts, file, false) : nullptr; };
    auto sprite = [this](const std::string& name)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(PresentSheet, name) : nullptr; };
    // Everything for the later phases is built here at once and hidden, so that the phases only
    // have to show and scale it.
    auto* container = new CBasePositionableObject();
    container->SetXY(0.0f, 82.0f);
    m_pOpening = new CCompoundSprite(CVec2(0.0f, 0.0f), layout("present_opening_complete.json"), nullptr);
    container->AddChild(m_pOpening);
    AddObject(container, nullptr, true, 1);

    auto* items = new CBasePositionableObject();
    m_Items[0] = new CSprite(sprite("upgrades_ice_flow_thumb"), false, -120.0f, 10.0f);
    m_Items[1] = new CSprite(sprite("upgrades_challenger_deep_thumb"), false, 120.0f, 10.0f);
    m_pAvatarGroup = new CBasePositionableObject();
    auto* flare = new CCompoundSprite(CVec2(0.0f, 0.0f), layout("spinning_flare.json"), nullptr);
    flare->PlayLooping(0.0f);
    m_pAvatarGroup->AddChild(flare);
    auto* avatar = new CSprite(sprite(std::string(PresentTowerName) + "_avatar"), false, 0.0f, 0.0f);
    avatar->SetScale(1.5f, 1.5f);
    m_pAvatarGroup->AddChild(avatar);
    // The avatar group is itself the third item, so the flare, the avatar and the description
    // inside it scale together as one.
    m_Items[2] = m_pAvatarGroup;
    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    m_pDescription = new CTextObject(CVec2(0.0f, 80.0f), m_pFontManager ? m_pFontManager->GetFont("oetztype_20") : nullptr,
                                     towers ? towers->GetTowerDescription(Tower) : "");
    // Two thirds of the screen's width: 320 on a screen 480 wide.
    m_pDescription->SetWrapWidth(false, static_cast<float>(CScreenInfo::GetInstance()->width) / 1.5f);
    // Hidden on its own besides the group, as it appears in a later phase than the avatar.
    m_pDescription->SetVisible(false);
    m_pAvatarGroup->AddChild(m_pDescription);
    for (CBasePositionableObject* item : m_Items)
    {
        item->SetVisible(false);
        items->AddChild(item);
    }
    m_pOpening->AddChild(items);
    if (m_pFontManager)
        m_pTitleFont = m_pFontManager->GetFont("oetztype_36");
    // Left empty on purpose: the tower's name is not given away before Reveal sets it.
    CreateTitle("");
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_pFlash = new CColouredQuad(0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height));
    m_pFlash->SetVisible(false);
    GetMainLayer()->AddChild(m_pFlash);
}

void CPresentPopUp::CreateTransitions()
{
    if (!m_pTransitions)
        return;
    CTransitions& t = *m_pTransitions;
    m_FlashTransition = t.AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 0.2f, PresentPopSeconds);
    for (size_t i = 0; i < m_ItemTransitions.size(); ++i)
    {
        // The first part runs from 0 to 0 and serves purely as a delay, 0 seconds for the first
        // item and 0.6 for the third. The step added after it does the pop, overshooting full size
        // slightly before it settles at 1.
        m_ItemTransitions[i] =
            t.AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 0.0f, PresentItemStagger * static_cast<float>(i));
        t.AddStep(m_ItemTransitions[i], TRANSITION_BACK_OUT, 0.0f, 1.0f, PresentPopSeconds);
    }
    m_DescriptionTransition = t.AddTransition(TRANSITION_BACK_OUT, 0, true, 0.0f, 1.0f, 0.2f);
    // All must start out paused. ProcessStatic takes an unpaused flash or third item as a phase in
    // progress, so one left running would skip the parcel's animation.
    for (TRANS_ID id : {m_FlashTransition, m_ItemTransitions[0], m_ItemTransitions[1], m_ItemTransitions[2],
                        m_DescriptionTransition})
    {
        t.ResetTransition(id);
        t.PauseTransition(id);
    }
}

void CPresentPopUp::SetPopupState(int32_t state)
{
    // Compared before the base call updates m_iState, so the animation starts only on the step
    // into static and isn't rewound if static is set again.
    if (state == POPUP_STATIC && m_iState != POPUP_STATIC && m_pOpening)
        if (CAnimationSystem* opening = m_pOpening->GetAnimation())
        {
            // Set only when there is an animation to play. Without one Reveal would never be
            // reached, and nothing would clear the flag.
            m_bBusy = true;
            opening->SetTime(0.0f, true);
            opening->PlayOnce(true);
        }
    CPopupScreenBase::SetPopupState(state);
}

void CPresentPopUp::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    // The tag has no opening, so the rest concerns the parcel alone.
    if (!m_pOpening || !m_pTransitions)
        return;
    // Repeated each frame, which keeps the button away while the popup moves and while the parcel
    // is still there. ProcessStatic gives it back when the flash hides the parcel, and it goes
    // again once the popup starts to close.
    if (m_pCloseButton && (m_iState != POPUP_STATIC || m_pOpening->IsVisible()))
    {
        m_pCloseButton->SetDisabled(true);
        m_pCloseButton->SetVisible(false);
    }
    if (m_iState == POPUP_STATIC)
        ProcessStatic();
    CTransitions& t = *m_pTransitions;
    // Stands outside ProcessStatic, so the description goes on growing even if the popup leaves
    // the static state.
    if (!t.IsPaused(m_DescriptionTransition))
    {
        const float scale = t.GetValue(m_DescriptionTransition);
        m_pDescription->SetVisible(true);
        m_pDescription->SetScale(scale, scale);
        if (t.IsEnded(m_DescriptionTransition))
        {
            // The final scale has been applied above, so pausing leaves the description at full
            // size. Clearing the flag here ends the stretch without input.
            t.PauseTransition(m_DescriptionTransition);
            m_bBusy = false;
        }
    }
}

void CPresentPopUp::ProcessStatic()
{
    // The order of the tests below decides the phase: a running flash comes first, then the items,
    // then the wait for the parcel, and last the title's wave.
    CTransitions& t = *m_pTransitions;
    const CAnimationSystem* opening = m_pOpening->GetAnimation();
    if (!t.IsPaused(m_FlashTransition))
    {
        m_pFlash->SetVisible(true);
        m_pFlash->SetAlpha(std::clamp(t.GetValue(m_FlashTransition), 0.0f, 1.0f), CColouredQuad::AllCorners);
        // Besides hiding the parcel, this makes the test that leads to Reveal fail from now on, so
        // the tower is unlocked and reported once for each opening.
        m_pOpening->SetVisible(false);
        if (m_pCloseButton)
        {
            m_pCloseButton->SetDisabled(false);
            m_pCloseButton->SetVisible(true);
        }
        if (t.IsEnded(m_FlashTransition))
        {
            m_pFlash->SetVisible(false);
            // The handover: with the flash paused and the items resumed, the next frame takes the
            // branch for the items.
            t.PauseTransition(m_FlashTransition);
            for (TRANS_ID id : m_ItemTransitions)
                t.ResumeTransition(id);
        }
    }
    else if (!t.IsPaused(m_ItemTransitions[2]))
    {
        // An item whose delay still runs has scale 0, so showing all three at once is harmless. At
        // 0.45 seconds the first is at full size, the second is halfway through its pop and the
        // third is still at 0.
        for (size_t i = 0; i < m_Items.size(); ++i)
        {
            const float scale = t.GetValue(m_ItemTransitions[i]);
            m_Items[i]->SetVisible(true);
            m_Items[i]->SetScale(scale, scale);
        }
        // The third item has the longest delay and the same pop time, so its end means that the
        // others have ended too.
        if (t.IsEnded(m_ItemTransitions[2]))
        {
            for (TRANS_ID id : m_ItemTransitions)
                t.PauseTransition(id);
            // Ends the hiding done in Reveal. The wave and the description wait until the title is
            // fully shown.
            if (m_pTitle)
                m_pTitle->Show();
        }
    }
    else if (m_pOpening->IsVisible() && opening && opening->GetTime() > RevealAt)
        Reveal();
    else if (m_pAvatarGroup->IsVisible() && m_pTitle && m_pTitle->IsFullyShown() && !m_pTitle->IsWaving())
    {
        // The test for a running wave keeps this from restarting the wave on each frame.
        m_pTitle->PlayWave();
        t.ResumeTransition(m_DescriptionTransition);
    }
}

void CPresentPopUp::Reveal()
{
    // Resuming the flash moves ProcessStatic to its first branch on the next frame, where the
    // parcel is hidden.
    m_pTransitions->ResumeTransition(m_FlashTransition);
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    if (m_pTitle)
    {
        m_pTitle->SetXY(m_pTitle->GetX(), m_pTitle->GetY() + 10.0f);
        m_pTitle->SetText(towers ? towers->GetTowerName(Tower) : "");
        m_pTitle->SetColour(PresentTitleColour, 0);
        // The name is already set but must not be seen until the items have popped up, when
        // ProcessStatic shows the title.
        m_pTitle->HideImmediately();
    }
    // Done before the event is sent, so a listener that looks at the profile finds the tower
    // unlocked.
    if (CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile)
        profile->UnlockTower(Tower);
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CTowerUnlockedEvent(Tower, 0, 0));
    SavePlayerProfileOf(m_pSystemPointers);
    SAnalyticsEvent event("OpenParcel");
    event.AddParameter("Tower", PresentTowerName);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}

void CPresentPopUp::ProcessInput(const GameTime& time)
{
    // While busy, the base class gets no input at all, so neither a button nor a tap can cut the
    // opening short.
    if (!m_bBusy)
        CPopupScreenBase::ProcessInput(time);
}

void CPresentPopUp::BackButtonPressed()
{
    // Back tests the flag itself, because it arrives by a method of its own and not through
    // ProcessInput.
    if (!m_bBusy && m_iState == POPUP_STATIC)
        ClosePopup();
}

void CPresentPopUp::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (button != m_pCloseButton)
        return;
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}

void CPresentPopUp::Uninit()
{
    CPopupScreenBase::Uninit();
    if (m_pTransitions)
        for (TRANS_ID id : {m_FlashTransition, m_ItemTransitions[0], m_ItemTransitions[1], m_ItemTransitions[2],
                            m_DescriptionTransition})
            m_pTransitions->DeleteTransition(id);
    // The ids are reset so that none refers to a deleted transition. The null m_pOpening below
    // also makes Process return early.
    m_FlashTransition = m_DescriptionTransition = InvalidTransition;
    m_ItemTransitions.fill(InvalidTransition);
    m_pOpening = nullptr;
    m_pAvatarGroup = nullptr;
    m_pDescription = nullptr;
}
