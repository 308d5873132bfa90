/*
 * Carries a popup through its life: Init builds the layers, dimming and styles, Start gives the
 * grouped objects their transitions, and Process moves the popup from state to state until it
 * kills itself and tells its parent. State changes here go through SetPopupState, which also
 * restarts the background fade. Objects and transitions are matched by position, so the groups
 * must be filled before Start and keep their order afterwards. Popups share one open count, from
 * which Start decides whether to dim. ProcessInput acts only in POPUP_STATIC, and a close runs
 * from StartHiding through Process.
 */
#include "Game/Screens/Popups/PopupScreenBase.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace
{
// Counts popups with m_bDimBackground set, from Start until they begin to hide or close. A popup
// that does not dim is never counted.
int32_t s_iOpenPopupCount = 0;

// The count is main-thread state without a lock: the thread that first touches it owns it.
int32_t& OpenPopupCount()
{
#ifndef NDEBUG
    static const std::thread::id owner = std::this_thread::get_id();
    SKY_ASSERT(std::this_thread::get_id() == owner, "The open-popup count is used off the main thread");
#endif
    // Returned by reference so that writes pass the same thread check as reads.
    return s_iOpenPopupCount;
}

constexpr const char* PopupFonts[] = {"main_menu_font", "oetztype_24", "oetztype_30",
                                      "oetztype_24_black_stroke"};
constexpr const char* PopupBodyFontName = "oetztype_24";
constexpr const char* PopupButtonFontName = "oetztype_30";
constexpr const char* PopupButtonFontFallback = "oetztype_30_black_stroke";
// The dimming reaches this far beyond every edge of the drawable area.
constexpr int32_t PopupDimMargin = 100;
// A step so short that the dimming stands at full strength at once.
constexpr float PopupInstantFadeStep = 0.01f;
} // namespace

CPopupScreenBase::CPopupScreenBase(const std::string& name, CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(name, pointers)
{
}

// Repeats the cleanup of Uninit for a popup destroyed without it. Running both is harmless, as the
// first run leaves null layers and no transition ids.
CPopupScreenBase::~CPopupScreenBase()
{
    DestroyLayers();
    DeleteTransitions();
}

// A popup still shrinking no longer counts, because StartHiding lowers the count at the start of
// the animation.
bool CPopupScreenBase::IsAnyPopupOpen()
{
    return OpenPopupCount() > 0;
}

int32_t CPopupScreenBase::GetOpenPopupCount()
{
    return OpenPopupCount();
}

// A popup still open at the reset may close later; the clamp in StartHiding then keeps the count
// at zero instead of -1.
void CPopupScreenBase::ResetOpenPopupCount()
{
    OpenPopupCount() = 0;
}

void CPopupScreenBase::LoadAssets()
{
    StartUsingAsset(CAssetBag::Texture, "shared_sheet");
    StartUsingAsset(CAssetBag::Texture, "newshared");
}

void CPopupScreenBase::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    for (const char* font : PopupFonts)
        StartUsingAsset(CAssetBag::Font, font);
    if (m_pFontManager)
    {
        m_pTitleFont = m_pFontManager->GetFont(MainFontName);
        m_pBodyFont = m_pFontManager->GetFont(PopupBodyFontName);
        m_pButtonFont = m_pFontManager->GetFont(PopupButtonFontName);
        if (!m_pButtonFont)
            m_pButtonFont = m_pFontManager->GetFont(PopupButtonFontFallback);
    }
    // Must follow the font lookup, since the button style copies m_pButtonFont.
    SetDefaultStyle();

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const CVec2 centre(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f);
    // The layers sit at the screen centre, so their children are placed relative to it: a child at
    // (0, -50) appears 50 above the middle.
    for (auto* layer : {&m_pMainLayer, &m_pBackgroundLayer, &m_pForegroundLayer})
    {
        *layer = std::make_unique<CBasePositionableObject>();
        (*layer)->SetXY(centre);
    }
    // Held by a plain pointer because the main layer owns it as a child; DestroyLayers destroys it
    // with that layer's children.
    m_pButtonLayer = new CBasePositionableObject();
    m_pMainLayer->AddChild(m_pButtonLayer);

    if (m_pTransitions)
        m_BackgroundTransition = m_pTransitions->CreateTransition(0, true);

    for (auto& quad : m_pDimQuads)
    {
        quad = std::make_unique<CColouredQuad>(0.0f, 0.0f, 0.0f, 0.0f);
        quad->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
        quad->SetColour(CRGBA(0, 0, 0, 0), CColouredQuad::AllCorners);
    }
    PlaceDimQuads();
    // With no fade remembered, the first ApplyFade colours the quads whatever the value is.
    m_AppliedFade.reset();
    m_AnimationGroups.push_back({false, false, -1.0f, {}});
}

void CPopupScreenBase::SetDefaultStyle()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float width = static_cast<float>(screen.width);
    const float height = static_cast<float>(screen.height);
    m_TitleColour = CRGBA(65, 175, 248, 255);
    m_fBodyTextWidth = width * 0.7f;
    m_BodyTextPosition = CVec2(0.0f, -50.0f);
    m_iBodyTextAlignX = SPRITE_ALIGN_CENTRE;
    m_iBodyTextAlignY = SPRITE_ALIGN_TOP;
    // Seen from a layer at the screen centre, minus half the width and height is the top left
    // corner of the screen.
    m_ButtonRowLayout = SButtonRowLayout{CVec2(-width * 0.5f, -height * 0.5f), CVec2(135.0f, 70.0f), 3};
    m_ButtonStyle = SButtonStyle();
    m_ButtonStyle.font = m_pButtonFont;
    m_ButtonStyle.colour = CRGBA(72, 185, 255, 255);
    m_ButtonStyle.buttonSheet = "shared_sheet";
    m_ButtonStyle.iconSheet = "shared_sheet";
}

// Lays the four quads in a two by two block that meets at the screen centre: even indices go left,
// the first two go on top. With a width of 800, a full width of 1000 and the margin of 100, each
// quad is (1000 + 200) / 2 = 600 wide, so the left ones start at 400 - 600 = -200 and the right
// ones end at 1000. That is 100 beyond the full area, which spans -100 to 900.
void CPopupScreenBase::PlaceDimQuads()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float halfWidth = static_cast<float>((screen.fullWidth + 2 * PopupDimMargin) / 2);
    const float halfHeight = static_cast<float>((screen.fullHeight + 2 * PopupDimMargin) / 2);
    for (int32_t i = 0; i < 4; ++i)
    {
        CColouredQuad& quad = *m_pDimQuads[i];
        quad.SetWH(halfWidth, halfHeight);
        quad.SetXY(static_cast<float>(screen.width) * 0.5f - (i % 2 == 0 ? halfWidth : 0.0f),
                   static_cast<float>(screen.height) * 0.5f - (i < 2 ? halfHeight : 0.0f));
    }
}

// Orders by row, then by column: (300, 50) comes before (100, 80). Only exactly equal heights
// count as one row, so a button a fraction higher goes first wherever it stands across.
bool CPopupScreenBase::CompareTopLeft(const CBasePositionableObject* a, const CBasePositionableObject* b)
{
    const CVec3 first = a->GetAbsolutePosition();
    const CVec3 second = b->GetAbsolutePosition();
    if (first.y != second.y)
        return first.y < second.y;
    return first.x < second.x;
}

void CPopupScreenBase::Start()
{
    CPuffetsBaseScreen::Start();
    // Read before this popup adds itself below. Only the first popup dims, so that popups opened
    // over one another do not darken the screen twice.
    const bool first = OpenPopupCount() == 0;
    m_fDimAlpha = first ? FirstPopupDimAlpha : 0.0f;
    m_fTitleDelay = first ? FirstPopupTitleDelay : 0.0f;
    for (SPopupAnimationGroup& group : m_AnimationGroups)
    {
        // Sorting has to come before the transitions are made, as the position in the list sets
        // both the delay and the pairing. The stable sort keeps objects at the same spot in the
        // order they were added.
        std::stable_sort(group.objects.begin(), group.objects.end(), &CompareTopLeft);
        const float count = static_cast<float>(group.objects.size());
        for (size_t j = 0; j < group.objects.size() && m_pTransitions; ++j)
        {
            const TRANS_ID id = m_pTransitions->CreateTransition(0, true);
            // A step from 0 to 0 serves as the delay. In a group of four the objects wait 0, 1/4,
            // 2/4 and 3/4 of Stagger, so the whole spread stays below Stagger however many there
            // are. Every group starts again from zero.
            m_pTransitions->AddStep(id, TRANSITION_LINEAR, 0.0f, 0.0f,
                                    Stagger * static_cast<float>(j) / count);
            m_pTransitions->AddStep(id, TRANSITION_BACK_OUT, 0.0f, 1.0f, GrowTime);
            // Paused so that time spent waiting to open does not use up the animation; GrowObjects
            // resumes it on the first opening frame.
            m_pTransitions->PauseTransition(id);
            m_ObjectTransitions.push_back(id);
        }
    }
    if (m_pTitle)
        m_pTitle->SetShowDelay(m_fTitleDelay);
    if (m_bDimBackground)
        ++OpenPopupCount();
    // In the waiting state Process grows nothing, and the popup stays so until OpenAfterFirstHelp
    // moves it on.
    SetPopupState(m_bStartWaiting ? POPUP_WAITING_TO_OPEN : POPUP_OPENING);
    m_iEndedCount = 0;
    m_fStateTime = 0.0f;
}

// Walks the groups in the order Start used, with one running index into the flat transition list.
// It stops when the transitions run out, so an object added after Start is not animated, and
// without a transition manager the step is never called.
template <typename Step> void CPopupScreenBase::ForEachAnimatedObject(Step step)
{
    size_t k = 0;
    for (SPopupAnimationGroup& group : m_AnimationGroups)
        for (CBasePositionableObject* object : group.objects)
        {
            if (k >= m_ObjectTransitions.size())
                return;
            step(*object, m_ObjectTransitions[k++]);
        }
}

void CPopupScreenBase::GrowObjects()
{
    ForEachAnimatedObject(
        [this](CBasePositionableObject& object, TRANS_ID id)
        {
            if (m_pTransitions->IsPaused(id))
                m_pTransitions->ResumeTransition(id);
            object.SetUniformScale(m_pTransitions->GetValue(id), true);
            object.SetVisible(true);
            // HasJustEnded marks the moment of ending, so the endings are added up over the frames
            // until they reach m_iAnimatedCount.
            if (m_pTransitions->HasJustEnded(id))
                ++m_iEndedCount;
        });
}

// Plays the same rising transitions as GrowObjects but subtracts them from full size: at a value
// of 0.5, a shrink of 1 gives scale 0.5 and a shrink of 0.4 gives 0.8. An object is made invisible
// once its transition ends, whatever scale is left.
bool CPopupScreenBase::ShrinkObjects(float shrink)
{
    ForEachAnimatedObject(
        [this, shrink](CBasePositionableObject& object, TRANS_ID id)
        {
            if (m_pTransitions->IsPaused(id))
                m_pTransitions->ResumeTransition(id);
            object.SetUniformScale(1.0f - shrink * m_pTransitions->GetValue(id), false);
            if (m_pTransitions->HasJustEnded(id))
            {
                object.SetVisible(false);
                ++m_iEndedCount;
            }
        });
    return AllObjectsEnded();
}

bool CPopupScreenBase::AllObjectsEnded() const
{
    return m_AnimationGroups.empty() || m_iEndedCount == m_iAnimatedCount;
}

void CPopupScreenBase::Process(const GameTime& time)
{
    m_fStateTime += time.deltaSeconds;
    if (m_pTransitions)
        switch (m_iState)
        {
        case POPUP_OPENING:
            GrowObjects();
            if (AllObjectsEnded() && (!m_pTitle || m_pTitle->IsFullyShown()))
            {
                SetPopupState(POPUP_STATIC);
                // Growing and shrinking share this counter, so it must be back at zero before the
                // next animation or that one would never match the total.
                m_iEndedCount = 0;
            }
            break;
        case POPUP_HIDING:
        case POPUP_CLOSING:
            // Both the objects and the fade must finish. The ended count keeps its total while the
            // slower fade runs on.
            if (ShrinkObjects(m_fCloseShrink) && !m_pTransitions->IsRunning(m_BackgroundTransition))
            {
                // Taken before SetPopupState overwrites the state, since the parent is told
                // whether the popup was hidden or closed.
                const bool hidden = m_iState == POPUP_HIDING;
                SetPopupState(POPUP_CLOSED);
                // Tells Uninit to leave later touches alone.
                m_bClosedItself = true;
                m_iEndedCount = 0;
                KillScreen(this);
                if (m_bNotifyParent)
                    TellParent(hidden);
            }
            break;
        case POPUP_HIDING_BUTTONS:
            if (ShrinkObjects(m_fHideButtonsShrink) &&
                (!m_pTitle || m_pTitle->GetLetters().empty() || !m_pTitle->IsFullyShown()))
            {
                // The state and the counter are settled before the callback, so that it can call
                // ClosePopup or HidePopup, which are refused outside POPUP_STATIC.
                SetPopupState(POPUP_STATIC);
                m_iEndedCount = 0;
                if (m_HideButtonsCallback)
                    m_HideButtonsCallback(1);
            }
            break;
        default:
            break;
        }
    ApplyFade();
    if (m_bProcessLayers)
    {
        m_pMainLayer->ProcessRecursive(time);
        m_pForegroundLayer->ProcessRecursive(time);
        return;
    }
    // Without layer processing, the close button and title are still kept running on their own.
    if (m_pCloseButton)
        m_pCloseButton->ProcessRecursive(time);
    if (m_pTitle)
        m_pTitle->ProcessRecursive(time);
}

void CPopupScreenBase::ApplyFade()
{
    if (!m_pTransitions)
        return;
    const float fade = m_pTransitions->GetValue(m_BackgroundTransition);
    if (m_pTransitions->IsRunning(m_BackgroundTransition))
        m_fFade = fade;
    // A popup standing still shows the same fade frame after frame: colour only on a change.
    const SAppliedFade applied{fade, m_fDimAlpha};
    if (m_AppliedFade == applied)
        return;
    m_AppliedFade = applied;
    ColourFade(fade);
}

// A fade of 0 shows the popup's backdrop in full and 1 removes it. With a dim alpha of 200 and a
// fade of 0.25 the quads get 200 * 0.75 = 150, while the corner sprites, which ignore the dim
// strength, get 0.75.
void CPopupScreenBase::ColourFade(float fade)
{
    const auto alpha = static_cast<uint8_t>(static_cast<int32_t>(m_fDimAlpha * (1.0f - fade)));
    const CRGBA dim(0, 0, 0, alpha);
    for (auto& quad : m_pDimQuads)
        quad->SetColour(dim, CColouredQuad::AllCorners);
    if (m_pSpotlight)
        m_pSpotlight->SetColour(dim, CColouredQuad::AllCorners);
    for (auto* corners : {&m_pBackgroundCorners, &m_pForegroundCorners})
        for (CSprite* sprite : *corners)
            if (sprite)
                sprite->SetAlpha(1.0f - fade, CColouredQuad::AllCorners);
}

CPopupScreenBase* CPopupScreenBase::FindChildPopup(const std::string& name) const
{
    // Killed children are skipped because one may still be in the tree beside a new popup of the
    // same name. The first live match decides: if it is not a popup of this class, the result is
    // null.
    for (CBaseScreen* child : GetChildren())
        if (child->GetName() == name && child->GetState() != STATE_KILLED)
            return dynamic_cast<CPopupScreenBase*>(child);
    return nullptr;
}

// Has to be called before Start, which reads m_bStartWaiting to choose the first state. With no
// profile, or with the help already seen, the popup opens at once.
void CPopupScreenBase::WaitForFirstHelp()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile || profile->HasViewedScreenHelp(GetName()))
        return;
    m_bStartWaiting = true;
    m_bFirstHelpPending = true;
}

// Gives true once at most for each pending help: it clears the flag, then records the help as
// viewed and saves the profile. Before the popup is waiting it gives false and keeps the flag, so
// it can be asked again every frame.
bool CPopupScreenBase::TakeFirstHelp()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!m_bFirstHelpPending || m_iState != POPUP_WAITING_TO_OPEN || !profile)
        return false;
    m_bFirstHelpPending = false;
    profile->SetViewedScreenHelp(GetName());
    SavePlayerProfileOf(m_pSystemPointers);
    return true;
}

// Calls outside the waiting state change nothing, so a second call cannot restart the opening.
bool CPopupScreenBase::OpenAfterFirstHelp()
{
    if (m_iState != POPUP_WAITING_TO_OPEN)
        return false;
    SetPopupState(POPUP_OPENING);
    return true;
}

void CPopupScreenBase::OpenHelpBox(SInfoBoxPopUpData& help)
{
    // When the box does not open, the icon is still ours to free, along with its children, and the
    // pointer is nulled so that the caller's data does not dangle. The popup then opens straight
    // away, as no box will close to set it going.
    if (!OpenInGamePopup(this, m_ScreenTable, CInfoBoxPopUp::ScreenName, m_pSystemPointers, &help))
    {
        if (help.ExtraIcon)
            help.ExtraIcon->DestroyChildren();
        delete std::exchange(help.ExtraIcon, nullptr);
        OpenAfterFirstHelp();
    }
    if (m_pInput)
        m_pInput->Reset();
}

// Leaves the point untouched when it returns false, so the caller must check the result first.
bool CPopupScreenBase::FindButtonPoint(CBasePositionableObject* button, CVec2& point)
{
    if (!button || !button->IsVisible())
        return false;
    const CVec3 world = button->GetWorldPosition();
    point = CVec2(world.x, world.y);
    return true;
}

// Counts children that are new or loading as well as running ones, so a screen just requested
// already counts as open.
bool CPopupScreenBase::HasOpenChildScreen() const
{
    for (const CBaseScreen* child : GetChildren())
        if (child->GetState() == STATE_NEW || child->GetState() == STATE_LOADING ||
            child->GetState() == STATE_RUNNING)
            return true;
    return false;
}

// Process calls this after KillScreen, which works because the popup stays in the tree until the
// next frame and still has its parent.
void CPopupScreenBase::TellParent(bool hidden)
{
    if (CBaseScreen* parent = GetParent())
        parent->ChildScreenClosed(GetName(), hidden);
}

void CPopupScreenBase::ProcessInput(const GameTime& time)
{
    if (m_iState != POPUP_STATIC)
        return;
    if (m_bInputToLayers)
    {
        ProcessButtonsInput(m_pMainLayer.get(), time);
        ProcessButtonsInput(m_pForegroundLayer.get(), time);
    }
    else if (m_pCloseButton)
        m_pCloseButton->ProcessInput();
    if (!m_bCloseOnTouch || !m_pInput)
        return;
    // The state is checked again because a button handled above may already have started to close
    // the popup.
    if (m_pInput->TouchHasFlags(0, TOUCH_ENDED) && m_iState == POPUP_STATIC)
        ClosePopup();
    // A close asked for after the popup has left POPUP_STATIC is refused by StartHiding with a log
    // line.
    for (int32_t code : ControllerCloseButtons)
        if (m_pInput->ControllerButtonHasFlags(code, KEY_PRESSED))
            ClosePopup();
}

// Draws from back to front, so the dimming covers the screens beneath but not the popup's own
// layers. Needs the layers made by Init, which DestroyLayers takes away.
void CPopupScreenBase::Draw()
{
    if (m_bDimBackground)
    {
        for (auto& quad : m_pDimQuads)
            quad->Draw(true);
        if (m_pSpotlight)
            m_pSpotlight->Draw(true);
    }
    m_pBackgroundLayer->Draw(true);
    m_pMainLayer->Draw(true);
    if (m_bHasForeground)
        DrawForeground();
}

void CPopupScreenBase::DrawForeground()
{
    m_pForegroundLayer->Draw(true);
}

// Needs no null check: ids are in the list only if Start created them through the manager.
void CPopupScreenBase::ResetObjectTransitions()
{
    for (TRANS_ID id : m_ObjectTransitions)
        m_pTransitions->ResetTransition(id);
}

// Shared by closing and hiding, which differ in the state they pass on. The message is a format
// string and must hold exactly one %s for the screen name.
void CPopupScreenBase::StartHiding(int32_t state, const char* misuseMessage)
{
    if (m_iState != POPUP_STATIC)
    {
        SKY_LOG(misuseMessage, GetName());
        return;
    }
    if (m_pTitle)
    {
        m_pTitle->SetShowDelay(0.0f);
        m_pTitle->Hide();
    }
    // Swaps the delays so that the last object shrinks first. In a single group of three, delays
    // of 0, 1/3 and 2/3 of Stagger become 2/3, 1/3 and 0.
    std::reverse(m_ObjectTransitions.begin(), m_ObjectTransitions.end());
    ResetObjectTransitions();
    // Lowered now and not when the animation ends, so a popup started during the fade can count as
    // the first and bring its own dimming.
    if (m_bDimBackground)
        OpenPopupCount() = std::max(OpenPopupCount() - 1, 0);
    SetPopupState(state);
}

void CPopupScreenBase::ClosePopup()
{
    StartHiding(POPUP_CLOSING,
                "CPopupScreenBase::ClosePopup() : Trying to close popup thats not static : %s!!!!");
}

void CPopupScreenBase::HidePopup()
{
    StartHiding(POPUP_HIDING,
                "CPopupScreenBase::HidePopup() : Trying to hide popup thats not static : %s!!!!");
}

// Shrinks the objects but keeps the popup open: the open count and the background fade are left as
// they are, and the transitions keep their order, so the first object also goes first. The
// callback is called with 1 once Process has brought the popup back to POPUP_STATIC.
void CPopupScreenBase::HideAllButtons(std::function<void(int32_t)> callback)
{
    if (m_iState != POPUP_STATIC)
    {
        SKY_LOG(
            "CPopupScreenBase::HideAllButtons() : Trying to hide buttons on popup thats not static : %s!!!!",
            GetName());
        return;
    }
    m_bButtonsHidden = true;
    if (m_pTitle)
    {
        m_pTitle->SetShowDelay(0.0f);
        m_pTitle->Hide();
    }
    m_HideButtonsCallback = std::move(callback);
    ResetObjectTransitions();
    SetPopupState(POPUP_HIDING_BUTTONS);
}

// Replays the opening from the start of every transition. It is refused while the popup is already
// opening, as a reset then would make the objects jump back.
void CPopupScreenBase::ShowAllButtons()
{
    m_bButtonsHidden = false;
    if (m_iState == POPUP_OPENING)
    {
        SKY_LOG("CPopupScreenBase::ShowAllButtons() : Pop up %s already trying to show!!!!", GetName());
        return;
    }
    if (m_pTitle)
        m_pTitle->Show();
    ResetObjectTransitions();
    SetPopupState(POPUP_OPENING);
}

void CPopupScreenBase::SetPopupState(int32_t state)
{
    const int32_t previous = m_iState;
    m_iState = state;
    m_fStateTime = 0.0f;
    // Drops input left from the previous state, so a touch that caused the change is not taken
    // again in the new one.
    if (state != previous && !m_bKeepInput && m_pInput)
        m_pInput->Reset();
    switch (state)
    {
    case POPUP_CLOSED:
        m_fFade = 1.0f;
        break;
    case POPUP_OPENING:
        if (m_pTitle)
            m_pTitle->Show();
        if (!m_pTransitions)
            break;
        // From these states the dimming should simply be there, so the fade is held at 0 instead
        // of running from clear to dark. A fresh opening takes the other branch, from 1 down to 0.
        if (previous == POPUP_WAITING_TO_OPEN || previous == POPUP_STATIC)
            m_pTransitions->RestartTransition(m_BackgroundTransition, TRANSITION_LINEAR, 0, true, 0.0f, 0.0f,
                                              PopupInstantFadeStep);
        else
            m_pTransitions->RestartTransition(m_BackgroundTransition, TRANSITION_QUAD_IN, 0, true, 1.0f, 0.0f,
                                              FadeTime);
        m_pTransitions->ResetTransition(m_BackgroundTransition);
        m_pTransitions->ResumeTransition(m_BackgroundTransition);
        break;
    case POPUP_STATIC:
        if (m_pInput && !m_bKeepInput)
            m_pInput->Reset();
        m_fFade = 0.0f;
        break;
    case POPUP_HIDING:
    case POPUP_CLOSING:
        if (!m_pTransitions)
            break;
        m_pTransitions->RestartTransition(m_BackgroundTransition, TRANSITION_QUAD_IN, 0, true, 0.0f, 1.0f,
                                          FadeTime);
        m_pTransitions->ResetTransition(m_BackgroundTransition);
        m_pTransitions->ResumeTransition(m_BackgroundTransition);
        // Holds the fade back for CloseFadeDelay, so the objects begin to shrink before the
        // dimming lifts.
        m_pTransitions->SetDelay(m_BackgroundTransition, TRANSITION_DELAY_TIMED, CloseFadeDelay);
        break;
    default:
        break;
    }
}

void CPopupScreenBase::ScreenResized()
{
    for (auto [corners, flips] : {std::pair{&m_pForegroundCorners, &m_ForegroundCornerFlips},
                                  std::pair{&m_pBackgroundCorners, &m_BackgroundCornerFlips}})
        for (int32_t corner = 0; corner < 4; ++corner)
            if (CSprite* sprite = (*corners)[corner])
                PlaceCornerSprite(sprite, corner, (*flips)[corner]);
    // Init creates the four quads together, so the first stands for all; before Init there is
    // nothing to place.
    if (m_pDimQuads[0])
        PlaceDimQuads();
    CPuffetsBaseScreen::ScreenResized();
}

void CPopupScreenBase::Uninit()
{
    CPuffetsBaseScreen::Uninit();
    DeleteTransitions();
    // A popup taken away while it stands drops the touches meant for it. One that closed itself
    // dropped them as it began to close and again as it ended: a touch since then is for the
    // screens beneath, and the tree takes the popup away only in the frame after it closed.
    if (m_pInput && !m_bKeepInput && !m_bClosedItself)
        m_pInput->Reset();
    DestroyLayers();
}

void CPopupScreenBase::DestroyLayers()
{
    // Children are destroyed explicitly before their layer is released.
    for (auto* layer : {&m_pBackgroundLayer, &m_pForegroundLayer, &m_pMainLayer})
        if (*layer)
        {
            (*layer)->DestroyChildren();
            layer->reset();
        }
    // Cleared along with the layers, so that later null checks find no title or button instead of
    // a destroyed one.
    m_pTitle = nullptr;
    m_pCloseButton = nullptr;
    m_pButtonLayer = nullptr;
    m_pBackgroundCorners = {};
    m_pForegroundCorners = {};
    m_Buttons.clear();
    // The groups themselves stay; only their lists of now destroyed objects are emptied.
    for (SPopupAnimationGroup& group : m_AnimationGroups)
        group.objects.clear();
}

void CPopupScreenBase::DeleteTransitions()
{
    if (!m_pTransitions)
        return;
    for (TRANS_ID id : m_ObjectTransitions)
        m_pTransitions->DeleteTransition(id);
    m_ObjectTransitions.clear();
    if (m_BackgroundTransition != InvalidTransition)
        m_pTransitions->DeleteTransition(m_BackgroundTransition);
    // Marks the fade as gone, so a second call from the destructor does not delete the same id
    // twice.
    m_BackgroundTransition = InvalidTransition;
}
