/*
 * Runs a bar that slides up from below the screen with a row of abilities and, outside sandbox
 * games, a row of agents above it. One linear transition drives the movement: SlideTo starts it,
 * ProcessSlide turns its value into the bar's position, and while it is paused the bar is at rest
 * and takes input. Init builds the parts under the bar and leaves the transition paused until
 * Start resumes it. Closing only begins the downward slide; ProcessSlide kills the screen once the
 * bar is out of sight, unless the agent shop is open, when the bar waits below to come back.
 */
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Phone.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/CollectablePickUp.h"
#include "Game/Screens/Hud/TowerSelectionButtons.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/Shops/SpecialAgentScreen.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Graphics/Render/RenderSystem.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace
{
const CRGBA BarLabelColour(255, 234, 0, 255);
} // namespace

CAbilitiesSelectionScreen_Phone::CAbilitiesSelectionScreen_Phone(CGameSystemPointers* pointers)
    : CAbilitiesSelectionScreen_Base(pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

CAbilitiesSelectionScreen_Phone::~CAbilitiesSelectionScreen_Phone()
{
    // Covers a screen destroyed without Uninit, which also unsubscribes.
    CObserver<CLostGameEvent>::Unsubscribe(m_pEventManager);
}

void CAbilitiesSelectionScreen_Phone::Init(const IScreenData* data)
{
    CAbilitiesSelectionScreen_Base::Init(data);
    // Must precede the sprites and labels below, which use the sheet and fonts it sets up.
    SetupShared(data);
    CObserver<CLostGameEvent>::Subscribe(m_pEventManager);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto W = static_cast<float>(screen.width);
    const auto H = static_cast<float>(screen.height);

    // Starts at twice the screen height, the same place ProcessSlide gives the bar for a value of
    // 0.
    m_pBackground = std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr(Sheet, BackgroundFrame), false,
                                              std::trunc(W / 2.0f), 2.0f * H);
    CSprite& bar = *m_pBackground;
    m_pCloseButton = MakeButton("Close", "close_button", &bar, 0.0f, 0.0f);
    // Offsets count from the bar's centre, which stands at mid-screen. The button's left edge
    // meets the bar's left edge, or the screen's when the bar is wider. With a 480 screen, a 600
    // bar and a half width of 20, x is 20 - 240 = -220, so the button spans 0 to 40 on screen.
    const float closeX = bar.GetScaledW() > W ? m_pCloseButton->GetHalfW() - W / 2.0f
                                              : m_pCloseButton->GetHalfW() - bar.GetHalfW();
    m_pCloseButton->SetXY(closeX, -5.0f - bar.GetHalfH());
    m_pInfoButton = MakeButton(InfoName, "info_button", m_pCloseButton.get(), 0.0f, 0.0f);
    m_pInfoButton->SetX(m_pCloseButton->GetHalfW() + m_pInfoButton->GetHalfW() + 5.0f);

    const bool sandbox = IsSandbox();
    m_pNameBox = std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr(Sheet, NameBoxFrame), false, 0.0f, 0.0f);
    // The centre lies 0.7 of the box's width in from the bar's left edge: a box 100 wide is
    // centred 70 in and begins 20 in.
    m_pNameBox->SetX(static_cast<float>(static_cast<int32_t>(m_pNameBox->GetScaledW() * 0.7f)) - bar.GetHalfW());
    m_pNameBox->SetParent(&bar);
    auto label = [this](uint32_t text, float y)
    {
        auto object = std::make_unique<CTextObject>(CVec2(0.0f, y), m_pLabelFont,
                                                    m_pLoc ? m_pLoc->GetText(text) : std::string());
        object->SetColour(BarLabelColour, 0);
        object->SetParent(m_pNameBox.get());
        return object;
    };
    if (!sandbox)
        m_pAgentsLabel = label(AgentsText, -0.5f * m_pNameBox->GetHalfH());
    m_pAbilitiesLabel = label(AbilitiesText, 0.5f * m_pNameBox->GetHalfH());

    // Without an agents row the abilities row moves up by a share of the bar's height, cut to
    // whole units; the negative sign means up.
    BuildLists(sandbox ? -static_cast<float>(static_cast<int32_t>(bar.GetScaledH() * SandboxAbilityShift)) : 0.0f);

    m_SlideTransition = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, SlideSeconds);
    m_pTransitions->PauseTransition(m_SlideTransition);
    // Brings the lists and arrows up to date before the first Draw. It needs the transition to
    // exist already, since ProcessSlide reads it.
    Process(GameTime());
}

void CAbilitiesSelectionScreen_Phone::BuildLists(float shift)
{
    CSprite& bar = *m_pBackground;
    // Made only to measure the scaled box frame; it is never drawn.
    const CSprite box(m_pBoxFrame, false, 0.0f, 0.0f);
    const float w = box.GetScaledW();
    const float h = box.GetScaledH();
    // Distance between item centres: a box 50 wide gives 65, leaving a gap of 15.
    const float S = MathHelper::Round(w * 1.3f);
    const float x = static_cast<float>(static_cast<int32_t>(w * 1.2f));
    const float quarter = static_cast<float>(static_cast<int32_t>(bar.GetScaledH() * 0.25f));
    // Rows sit a quarter of the bar's height above and below its centre, so a bar 120 high puts
    // them at -30 and 30. The shift touches the abilities row alone.
    const float y[2] = {-quarter, shift + quarter};
    for (eList list : {AgentList, AbilityList})
    {
        MakeList(list, &bar, x, y[list], S * WindowItems, h * 1.1f, CVec2(S, 0.0f), list == AgentList ? 0.0f : 0.5f);
        // Both backgrounds are made even in sandbox games, because Draw goes through the pair
        // without a null check.
        auto background = std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr(Sheet, ListBackground),
                                                    false, x, y[list]);
        background->SetParent(&bar);
        m_ListBackgrounds[list] = std::move(background);
    }
    // The callback is a plain function pointer, so this lambda cannot capture anything. Each
    // arrow's inner edge touches the end of its list.
    FillListsAndMakeArrows(
        [](CDynamicScroller& list, CSpriteButton& left, CSpriteButton& right)
        {
            left.SetX(-(list.GetHalfW() + left.GetHalfW()));
            right.SetX(list.GetHalfW() + right.GetHalfW());
        });
}

void CAbilitiesSelectionScreen_Phone::Uninit()
{
    CObserver<CLostGameEvent>::Unsubscribe(m_pEventManager);
    // Runs while the bar and close button still exist, as the base's lists and info button are
    // parented to them. Below, children likewise go before their parents.
    CAbilitiesSelectionScreen_Base::Uninit();
    m_pAgentsLabel.reset();
    m_pAbilitiesLabel.reset();
    m_pNameBox.reset();
    m_pCloseButton.reset();
    m_pBackground.reset();
    if (m_SlideTransition != InvalidTransition)
        m_pTransitions->DeleteTransition(m_SlideTransition);
    // Keeps a second Uninit from deleting the same transition again.
    m_SlideTransition = InvalidTransition;
}

void CAbilitiesSelectionScreen_Phone::Start()
{
    CAbilitiesSelectionScreen_Base::Start();
    m_pTransitions->ResumeTransition(m_SlideTransition);
}

void CAbilitiesSelectionScreen_Phone::AppEnteredBackground()
{
    CAbilitiesSelectionScreen_Base::AppEnteredBackground();
    // Goes at once, without the closing slide.
    KillScreen(this);
}

void CAbilitiesSelectionScreen_Phone::BackButtonPressed()
{
    Close();
}

void CAbilitiesSelectionScreen_Phone::HandleEvent(CLostGameEvent* /*event*/)
{
    Close();
}

bool CAbilitiesSelectionScreen_Phone::IsAtRest() const
{
    return m_pTransitions->IsPaused(m_SlideTransition);
}

void CAbilitiesSelectionScreen_Phone::SlideTo(float from, float to)
{
    // Restarting alone is not enough: at rest the transition is paused, so it must also be
    // resumed.
    m_pTransitions->RestartTransition(m_SlideTransition, TRANSITION_LINEAR, 0, true, from, to, SlideSeconds);
    m_pTransitions->ResumeTransition(m_SlideTransition);
}

void CAbilitiesSelectionScreen_Phone::Close()
{
    SlideTo(1.0f, 0.0f);
}

bool CAbilitiesSelectionScreen_Phone::IsArrowAtEnd(bool next, int32_t centred, int32_t count) const
{
    // With 10 items the next arrow dims from index 6 and the previous one up to index 3. With four
    // items or fewer both are dimmed at every valid index.
    return next ? centred >= count - 4 : centred < 4;
}

std::vector<SPlacementZone> CAbilitiesSelectionScreen_Phone::NoDropZones() const
{
    const auto W = static_cast<float>(CScreenInfo::GetInstance()->width);
    const auto H = static_cast<float>(CScreenInfo::GetInstance()->height);
    const CMap* map = m_pGameScreen ? m_pGameScreen->GetMap() : nullptr;
    const float L = map ? map->GetPlayArea().MinX : 0.0f;
    const float R = map ? map->GetPlayArea().MaxX : W;
    // One rectangle in each corner, given as left, right, top, bottom. The sides follow the map's
    // play area, or the screen's width when there is no map; heights always come from the screen.
    return {{L, L + 60.0f, H - 50.0f, H}, {R - 60.0f, R, H - 50.0f, H}, {R - 55.0f, R, 0.0f, 80.0f},
            {L, L + 50.0f, 0.0f, 60.0f}};
}

void CAbilitiesSelectionScreen_Phone::ProcessSlide()
{
    const auto H = static_cast<float>(CScreenInfo::GetInstance()->height);
    const float value = m_pTransitions->GetValue(m_SlideTransition);
    const CPopupScreenBase* shop =
        m_pScreenManager
            ? dynamic_cast<const CPopupScreenBase*>(m_pScreenManager->FindChildScreen(CSpecialAgentScreen::ScreenName))
            : nullptr;
    if (IsAtRest())
    {
        // At rest the value is at one end of its range, so comparing with 0.5 tells whether the
        // bar is up or down. This stops a slide from being started again while the shop stays in
        // the same popup state.
        if (shop && shop->GetPopupState() == CPopupScreenBase::POPUP_OPENING && value > 0.5f)
            SlideTo(1.0f, 0.0f);
        else if (shop && shop->GetPopupState() == CPopupScreenBase::POPUP_CLOSING && value < 0.5f)
            SlideTo(0.0f, 1.0f);
        return;
    }
    CSprite& bar = *m_pBackground;
    // Outside sandbox games the bar's bottom edge rests on the screen's bottom edge.
    const float rest = IsSandbox() ? H - SandboxRestShare * bar.GetScaledH() : H - bar.GetHalfH();
    // Goes from 2H at value 0 to the rest position at 1. With H = 320 and a bar 120 high, rest is
    // 260 and a value of 0.5 gives 640 - 190 = 450.
    bar.SetY(2.0f * H + (rest - 2.0f * H) * value);
    if (!m_pTransitions->IsEnded(m_SlideTransition))
        return;
    // Pausing is what makes IsAtRest true and lets input in again. It comes after the move, so the
    // bar has its final position and the test below reads it.
    m_pTransitions->PauseTransition(m_SlideTransition);
    if (!shop && bar.GetY() > H)
        KillScreen(this);
}

void CAbilitiesSelectionScreen_Phone::Process(const GameTime& time)
{
    m_pCloseButton->Process(time);
    ProcessLists(time);
    ProcessSlide();
}

bool CAbilitiesSelectionScreen_Phone::IsOnBar(const CVec2& point) const
{
    // The info button is tested apart because it hangs from the close button, above the bar's top
    // edge. Points exactly on an edge count as inside.
    for (const CBasePositionableObject* part :
         {static_cast<const CBasePositionableObject*>(m_pBackground.get()),
          static_cast<const CBasePositionableObject*>(m_pInfoButton.get())})
    {
        const CVec3 at = part->GetAbsolutePosition();
        if (std::abs(point.x - at.x) <= part->GetScaledW() / 2.0f && std::abs(point.y - at.y) <= part->GetScaledH() / 2.0f)
            return true;
    }
    return false;
}

void CAbilitiesSelectionScreen_Phone::PassTapToTheMap()
{
    // The managers read the current touch themselves, so the input must not be reset before these
    // calls.
    if (m_pSystemPointers->m_pTowerManager)
        m_pSystemPointers->m_pTowerManager->ProcessInput(*m_pSystemPointers);
    if (m_pSystemPointers->m_pAircraftManager)
        m_pSystemPointers->m_pAircraftManager->ProcessInput(*m_pSystemPointers);
    Close();
}

void CAbilitiesSelectionScreen_Phone::ProcessInput(const GameTime& time)
{
    if (!IsAtRest())
        return;
    m_pCloseButton->ProcessInput();
    ProcessListInput();
    if (!m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        return;
    const STouchPoint end = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED);
    // Collectables come before the map: a touch that picks one up is used up here and leaves the
    // bar open.
    if (CollectLocalCollectablesNear(*m_pSystemPointers, {end.x, end.y}, CollectablePickUpRadius))
    {
        m_pInput->Reset();
        return;
    }
    // The buttons and lists handled above may have changed this screen's state, in which case the
    // touch goes no further.
    if (GetState() != STATE_RUNNING)
        return;
    const STouchPoint start = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT);
    // Both points must be off the bar, so a drag with either of them on it neither reaches the map
    // nor closes the bar.
    if (!IsOnBar({start.x, start.y}) && !IsOnBar({end.x, end.y}))
        PassTapToTheMap();
}

void CAbilitiesSelectionScreen_Phone::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    CAbilitiesSelectionScreen_Base::ButtonPressed(button, callback);
    if (callback.event != BUTTON_EVENT_TAPPED || button->GetName() != "Close")
        return;
    Close();
    // IsOnBar does not test the close button, so the touch is dropped here lest it also count as a
    // tap on the map.
    m_pInput->Reset();
}

void CAbilitiesSelectionScreen_Phone::Draw()
{
    m_pBackground->Draw(false);
    for (CSpriteButton* button : {m_pCloseButton.get(), m_pInfoButton.get()})
        button->Draw(true);
    if (IsSandbox())
        m_pNameBox->UpdateMatrix(false);
    else
        m_pNameBox->Draw(false);
    for (const auto& background : m_ListBackgrounds)
        background->Draw(true);
    for (eList list : {AgentList, AbilityList})
    {
        if (list == AgentList && !HasAgentList())
            continue;
        const CDynamicScroller& scroller = *m_Lists[list];
        const CVec3 at = const_cast<CDynamicScroller&>(scroller).GetAbsolutePosition();
        const CSprite& backing = *m_ListBackgrounds[list];
        // Cuts items off at the sides and top of the list's background, but uses the bar's height
        // so that parts reaching below the box still show.
        RenderSystem::PushScissor(at.x - backing.GetScaledW() / 2.0f, at.y - backing.GetScaledH() / 2.0f,
                                  backing.GetScaledW(), m_pBackground->GetScaledH());
        m_Lists[list]->Draw(true);
        RenderSystem::PopScissor();
    }
    // Drawn after the scissor is popped, as the arrows stand outside the lists. An arrow is null
    // where its list is not shown.
    for (const auto& arrows : m_Arrows)
        for (const auto& arrow : arrows)
            if (arrow)
                arrow->Draw(true);
    for (CTextObject* text : {m_pAgentsLabel.get(), m_pAbilitiesLabel.get()})
        if (text)
            text->Draw(true);
    DrawAgentCounts();
}
