/*
 * Routes touches on the game HUD and keeps its buttons in step with the panels and the round.
 * ProcessInput offers a touch to the buttons, then collectables, the firm press, tower selection
 * and finally the objects on the map; a button callback or an input reset ends that chain.
 * ButtonPressed sends taps by button name to the Press methods, which open and close child screens
 * and swap which buttons are visible. The event handlers at the end set the start button's picture
 * and its waiting state in co-op games.
 */
#include "Game/Screens/Hud/GameHudScreen.h"

#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/BouncyArrow.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/BossAbilitiesContainer.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Generic/Game/CoopAllyInfoSlider.h"
#include "Game/Screens/Hud/AbilityPressGesture.h"
#include "Game/Screens/Hud/CollectablePickUp.h"
#include "Game/Screens/Hud/PuffetSpawningData.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/Hud/TowerUpgradeData.h"
#include "Game/Screens/Popups/ShopPopUpData.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/SpriteButton.h"

#include <algorithm>

void CGameHudScreen_Phone::ProcessInput(const GameTime& time)
{
    // ButtonPressed sets this flag from inside the ProcessInput calls below, so it must be cleared
    // before the first of them.
    m_bButtonHandled = false;
    if (!m_pGameScreen)
        return;
    // The partner's panel stands over the map: its buttons take their touches first.
    ProcessButtonsInput(m_pAllySlider.get(), time);
    if (m_pBuyCashLives)
    {
        m_pBuyCashLives->ProcessInput();
        // The groups under the hit area shrink with it while it is held.
        for (CBasePositionableObject* group : {m_pCashGroup.get(), m_pLivesGroup.get()})
            if (group)
            {
                group->SetScale(m_pBuyCashLives->GetScale());
                group->SetMatrixDirty();
            }
    }
    if (!m_bButtonsHidden && !m_bReadoutsRight)
        ProcessButtons();
    // This runs even when a button has taken the touch, and its result is not needed: on a pick-up
    // it resets the input, which leaves the later steps without a touch.
    ProcessCollectables();
    if (m_bButtonHandled)
        return;
    ProcessAbilityPressGesture(m_pSystemPointers);
    if (SelectTowerUnderTouch())
        return;
    // Towers and aircraft follow a finger that is down, while selection above waits for the lift,
    // so the two do not compete for the same pass.
    if (m_pInput->TouchHasFlags(0, TOUCH_DOWN))
    {
        if (m_pSystemPointers->m_pTowerManager)
            m_pSystemPointers->m_pTowerManager->ProcessInput(*m_pSystemPointers);
        if (m_pSystemPointers->m_pAircraftManager)
            m_pSystemPointers->m_pAircraftManager->ProcessInput(*m_pSystemPointers);
    }
    if (m_pBossAbilities)
        m_pBossAbilities->ProcessInput();
}

// Serves the buy button alone and reports whether it called back during this pass. It clears the
// same flag as ProcessInput, so an earlier result is lost.
bool CGameHudScreen_Phone::ProcessBuyButtonInput()
{
    m_bButtonHandled = false;
    if (m_pBuyCashLives)
        m_pBuyCashLives->ProcessInput();
    return m_bButtonHandled;
}

// Hidden panel buttons take no touches; a button's callback may open or close panels.
void CGameHudScreen_Phone::ProcessButtons()
{
    for (CSpriteButton* button :
         {m_pTowersButton.get(), m_pAbilitiesButton.get(), m_pPuffetsButton.get(), m_pPauseButton.get(),
          m_pRecordButton.get()})
        if (IsButtonShown(button))
            button->ProcessInput();
    if (m_pStartButton)
        m_pStartButton->ProcessInput();
}

// A lifted touch that began near any collectable is a pick-up: nothing else sees the touch.
bool CGameHudScreen_Phone::ProcessCollectables()
{
    if (!m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        return false;
    // The starting point decides, not the lifting point: a finger that came down 40 away from a
    // collectable and then slid off still picks it up, as 40 is within the radius of 50.
    const CVec2 start = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
    if (!CollectLocalCollectablesNear(*m_pSystemPointers, start, CollectablePickUpRadius))
        return false;
    m_pInput->Reset();
    return true;
}

// A tap on one of the player's towers opens its upgrade menu, unless a weapon is steering by
// touch; a tap on nothing clears the shown ranges.
bool CGameHudScreen_Phone::SelectTowerUnderTouch()
{
    CTowerManager* towers = m_pSystemPointers->m_pTowerManager;
    if (!towers || m_pSystemPointers->m_TouchFollowingTasks >= 1 || !m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        return false;
    const STouchPoint end = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED);
    CBaseTower* tower = towers->GetTowerAtPoint(true, true, end.x, end.y);
    if (!tower)
    {
        // Returning false here lets the rest of ProcessInput run, since a tap on empty ground has
        // not been used up.
        towers->HideAllRanges();
        return false;
    }
    // A hidden tower (the game's carrier of game-wide weapons) cannot be selected.
    if (!tower->IsVisible())
        return false;
    tower->m_ShowRange = true;
    // The input is reset before the menu opens, so the tap that selected the tower cannot also
    // press something in the menu.
    m_pInput->Reset();
    OpenUpgradeMenu(tower);
    return true;
}

void CGameHudScreen_Phone::OpenUpgradeMenu(CBaseTower* tower)
{
    STowerUpgradeData data;
    data.Tower = tower;
    CPuffetsBaseScreen* menu =
        MakeScreenFromTable(m_ScreenTable, UpgradeMenuFactoryName, CurrentParadigm(), m_pSystemPointers);
    if (!menu)
        return;
    // The menu is added with its tower first and asked for its side afterwards. A menu that does
    // not implement ITowerUpgradeMenu counts as not being on the right.
    AddChildScreen(menu, &data, 0, ChildPriority);
    const auto* side = dynamic_cast<const ITowerUpgradeMenu*>(menu);
    if (side && side->IsOnRightSide())
    {
        RestoreLayout();
        // ProcessInput skips the panel and start buttons while this is set, so they take no
        // touches behind the menu.
        m_bButtonsHidden = true;
    }
    else
        MoveReadoutsRight();
}

void CGameHudScreen_Phone::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // Any callback means a button has the touch: it is not also a tap on the map.
    m_bButtonHandled = true;
    // Presses other than taps have already set the flag above, so they still block the map even
    // though nothing is opened.
    if (callback.event != BUTTON_EVENT_TAPPED || !m_pGameScreen)
        return;
    const std::string& name = button->GetName();
    if (name == "Towers")
        PressTowers();
    else if (name == "Abilities")
        PressAbilities();
    else if (name == "Puffets")
        PressPuffets();
    else if (name == "StartRound")
        PressStartRound();
    else if (name == "Pause")
        m_pGameScreen->Pause(true);
    else if (name == "BuyCashLives")
        PressBuyCashLives();
    else if (name == "Record")
        PressRecord();
    else if (name == CBossAbilitiesContainer::MainButtonName && m_pBossAbilities)
        m_pBossAbilities->OpenTray(!m_pBossAbilities->IsTrayOpen());
}

// Each press opens its panel first: the other panels close, and the buttons change, only once it
// is there.
void CGameHudScreen_Phone::PressTowers()
{
    // A second press closes the panel and stops there, which makes this button a toggle.
    if (CloseChild(TowerSelectionScreenName))
        return;
    if (!OpenPanel(TowerSelectionScreenName))
        return;
    if (m_bWidePhone)
    {
        // The wide layout shows one of these panels at a time: the open panel's button disappears
        // and the other two come back.
        CloseChild(AbilitiesScreenName);
        CloseChild(PuffetSpawningScreenName);
        SetButtonShown(m_pTowersButton.get(), false);
        SetButtonShown(m_pAbilitiesButton.get(), true);
        SetButtonShown(m_pPuffetsButton.get(), true);
        m_pInput->Reset();
    }
    // This has to come last. CloseChild clears the same flag, so setting it before the other
    // panels close would lose it and let touches through to the map.
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

void CGameHudScreen_Phone::PressAbilities()
{
    // Unlike the towers button this is no toggle. Outside the wide layout the work ends with
    // opening the panel, and the other panels and buttons stay as they are.
    if (!OpenPanel(AbilitiesScreenName) || !m_bWidePhone)
        return;
    CloseChild(TowerSelectionScreenName);
    CloseChild(PuffetSpawningScreenName);
    SetButtonShown(m_pTowersButton.get(), true);
    SetButtonShown(m_pPuffetsButton.get(), true);
    SetButtonShown(m_pAbilitiesButton.get(), false);
    m_pInput->Reset();
}

void CGameHudScreen_Phone::PressPuffets()
{
    if (CloseChild(PuffetSpawningScreenName))
        return;
    if (!OpenPuffetSpawning() || !m_bWidePhone)
        return;
    SetButtonShown(m_pPuffetsButton.get(), false);
    // The button of the panel just replaced is left visible as the way back, and the other one is
    // hidden. Coming from abilities leaves the abilities button, coming from towers the towers
    // button; if neither panel was open, both stay as they were.
    if (CloseChild(AbilitiesScreenName))
    {
        SetButtonShown(m_pTowersButton.get(), false);
        SetButtonShown(m_pAbilitiesButton.get(), true);
    }
    else if (CloseChild(TowerSelectionScreenName))
    {
        SetButtonShown(m_pTowersButton.get(), true);
        SetButtonShown(m_pAbilitiesButton.get(), false);
    }
}

void CGameHudScreen_Phone::PressStartRound()
{
    // The same test picks the action here and guards the picture in the fast-forward handler, so
    // the button's look and its effect depend on one condition.
    if (IsRoundIdle())
        m_pGameScreen->StartNextRound(false);
    else
        m_pGameScreen->ToggleFastForward();
}

void CGameHudScreen_Phone::PressBuyCashLives()
{
    if (!m_bCanBuyCashLives)
        return;
    SShopPopUpData data;
    data.currency = SShopPopUpData::CashAndLivesShop;
    data.releaseGameOnClose = true;
    OpenInGamePopup(this, m_ScreenTable, ShopScreenName, m_pSystemPointers, &data);
    // The reset keeps the tap that opened the shop from acting on anything else in this pass.
    m_pInput->Reset();
}

bool CGameHudScreen_Phone::OpenPanel(const char* name)
{
    // The packet lives on the stack, so the pointer to it is good only until this call returns; a
    // panel must copy what it wants to keep.
    STowerSelectionData data;
    data.GameScreen = m_pGameScreen;
    return OpenInGamePopup(this, m_ScreenTable, name, m_pSystemPointers, &data);
}

bool CGameHudScreen_Phone::OpenPuffetSpawning()
{
    SPuffetSpawningData data;
    data.Button = m_pPuffetsButton.get();
    return OpenInGamePopup(this, m_ScreenTable, PuffetSpawningScreenName, m_pSystemPointers, &data);
}

bool CGameHudScreen_Phone::CanOpen(const char* name) const
{
    return HasScreenEntry(m_ScreenTable, name);
}

// Closing a panel lets the touches reach the map again; false when it was not open.
bool CGameHudScreen_Phone::CloseChild(const char* name)
{
    CBaseScreen* child = FindChildScreen(name);
    // A killed screen can still be found among the children. Treating it as closed keeps it from
    // being killed twice and lets the next press open a new panel.
    if (!child || child->GetState() == STATE_KILLED)
        return false;
    KillScreen(child);
    SetFlags(GetFlags() & ~FLAG_HOLD_INPUT);
    return true;
}

void CGameHudScreen_Phone::SetButtonShown(CSpriteButton* button, bool shown)
{
    if (!button)
        return;
    // Whatever is neither the towers nor the abilities button is taken for the puffets button, so
    // pass only these three.
    const char* panel = button == m_pTowersButton.get()      ? TowerSelectionScreenName
                        : button == m_pAbilitiesButton.get() ? AbilitiesScreenName
                                                             : PuffetSpawningScreenName;
    // Asking for a button to be shown is not enough: it stays hidden when the screen table has no
    // entry for its panel.
    button->SetVisible(shown && CanOpen(panel));
}

bool CGameHudScreen_Phone::IsButtonShown(const CSpriteButton* button) const
{
    return button && button->IsVisible();
}

// Between rounds with the track empty the start button starts the next round; otherwise, and
// always in Sandbox, it toggles fast forward.
bool CGameHudScreen_Phone::IsRoundIdle() const
{
    const CRoundManager* rounds = m_pSystemPointers->m_pRoundManager;
    const CPuffetManager* puffets = m_pSystemPointers->m_pPuffetManager;
    // A missing round manager means not idle, while a missing puffet manager counts as an empty
    // track.
    return rounds && rounds->IsRoundComplete() && (!puffets || puffets->GetObjects().empty()) && !IsSandbox();
}

// The game screen's own word, not the packet the HUD was opened with: a co-op game whose player
// plays on alone after losing the partner is a one-player game from then on.
bool CGameHudScreen_Phone::IsPlayedWithPartner() const
{
    return m_pGameScreen && m_pGameScreen->GetPacket().isCoop;
}

void CGameHudScreen_Phone::SetStartFrame(SSpriteInfo* frame)
{
    // A null frame leaves the current picture in place.
    if (m_pStartButton && frame)
        m_pStartButton->SetSpriteInfo(frame, false);
}

void CGameHudScreen_Phone::HandleEvent(CRoundEndedEvent* event)
{
    const CGameRules* rules = m_pGameScreen ? m_pGameScreen->GetGameRules() : nullptr;
    // Without a pause between rounds the button keeps its fast-forward picture.
    if (rules && rules->PauseBetweenRounds)
        SetStartFrame(m_pPlayFrame);
    // If round 12 has just ended here and the partner is known to have reached 11, 11 < 12 and the
    // button waits. IsPlayedWithPartner comes first because it also rules out a null game screen.
    const bool waiting = IsPlayedWithPartner() && m_pGameScreen->m_iOpponentRound < event->Round;
    SetStartRoundWaiting(waiting);
}

void CGameHudScreen_Phone::HandleEvent(CRoundStartedEvent*)
{
    m_EntryArrows.clear();
    // The speed can be changed between rounds without changing the picture, so it is read again
    // here.
    const bool fast = m_pGameScreen && m_pGameScreen->m_fGameSpeed > 1.0f;
    SetStartFrame(fast ? m_pFastRedFrame : m_pFastFrame);
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    if (profile && profile->AutoRoundOn && m_pEventManager)
        m_pEventManager->SendEvent(new CTipPopupEvent(AutoRoundTip));
}

void CGameHudScreen_Phone::HandleEvent(CFastForwardUpdated* event)
{
    // Between rounds the button starts the next round, so a speed change must not replace its
    // picture then.
    if (!IsRoundIdle())
        SetStartFrame(event->On ? m_pFastRedFrame : m_pFastFrame);
}

void CGameHudScreen_Phone::HandleEvent(CDisconnectGameEvent*)
{
    // With the partner gone there is nobody left to wait for; the button would otherwise stay
    // blocked in its waiting state.
    SetStartRoundWaiting(false);
}

void CGameHudScreen_Phone::HandleEvent(CGameNetworkEvent<eNET_HostStartingARound>*)
{
    SetStartRoundWaiting(false);
}

void CGameHudScreen_Phone::HandleEvent(CGameNetworkEvent<eNET_OpponentRoundComplete>* event)
{
    if (!IsPlayedWithPartner() || !m_pGameScreen->GetGameProfile() || !IsRoundIdle())
        return;
    // Taking the larger value makes the result independent of whether the game screen has already
    // stored this message. With 8 stored, 9 reported and the player's own round at 10, the wait
    // goes on; a report of 10 ends it.
    const int32_t partnerRound = std::max(m_pGameScreen->m_iOpponentRound, event->m_pRecord->Round);
    SetStartRoundWaiting(partnerRound < m_pGameScreen->GetGameProfile()->m_CurrentRound);
}
