/*
 * Drives the game screen once per frame: it turns frame time into fixed game steps, watches the
 * co-op link and moves the awarded agent's icon. Popup buttons are told apart by name and lead to
 * quitting, playing on alone or leaving the hunt. When a co-op partner is lost, ReportDisconnect
 * sends the event and ends the match, and ContinueAloneAfterDisconnect turns the running game into
 * a solo one by giving towers, cash and skins to the survivor. Clearing m_Packet.isCoop there also
 * lets pauses stop the fixed steps again.
 */
#include "Game/Screens/GameScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/GameTime.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/CoopLatencyWindow.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Objects/BaseButton.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"

#include <algorithm>

namespace
{
// A remainder this small is dropped rather than carried to the next frame.
constexpr float AccumulatorFloor = 0.001f;
// Added on top of the latency share in GetCoopActionTime and not scaled by the game speed.
constexpr double CoopActionMargin = 0.2;

constexpr uint32_t PartnerLeftText = 260;

// ButtonPressed compares these with the pressed button's name, so they must match the names given
// to the popup buttons.
constexpr const char* GiveUpButton = "GenericConfirmNo";
constexpr const char* PlayAloneButton = "GenericConfirmYes";
constexpr const char* HuntQuitButton = "PuffetHuntPoppedQuit";
constexpr const char* HuntContinueButton = "PuffetHuntPoppedContinue";

// The cubic Bezier point at t, by repeated linear interpolation.
CVec2 BezierPoint(const std::array<CVec2, 4>& p, float t)
{
    // Gives p[0] at t = 0 and p[3] at t = 1. At t = 0.5 the four points weigh 1/8, 3/8, 3/8 and
    // 1/8.
    const CVec2 a = CVec2::Lerp(p[0], p[1], t);
    const CVec2 b = CVec2::Lerp(p[1], p[2], t);
    const CVec2 c = CVec2::Lerp(p[2], p[3], t);
    return CVec2::Lerp(CVec2::Lerp(a, b, t), CVec2::Lerp(b, c, t), t);
}
} // namespace

void CGameScreen::Process(const GameTime& time)
{
    if (m_pPlayerProfile)
        m_pPlayerProfile->ProcessPendingSave(m_pSystemPointers->m_pFileIO);
    RunFixedSteps(time.deltaSeconds);
    WatchCoopConnection();
    // Comes after the steps, so only the leftover of this frame is rounded away.
    if (m_fTickAccumulator < AccumulatorFloor)
        m_fTickAccumulator = 0.0f;
    ProcessAgentIcon();
    ProcessPopUps();
}

void CGameScreen::RunFixedSteps(float frameStep)
{
    // The cap drops time beyond MaxStepsPerFrame ticks, so one long frame cannot set off an ever
    // growing run of steps.
    m_fTickAccumulator = std::min(m_fTickAccumulator + frameStep * m_fGameSpeed,
                                  static_cast<float>(MaxStepsPerFrame) * m_fTickLength);
    while (m_fTickAccumulator >= m_fTickLength)
    {
        // Tested before each step, so a halt raised inside ProcessGame stops the remaining steps
        // of the same frame. A co-op game keeps stepping regardless.
        if (!m_Packet.isCoop && (m_bHalted || m_bOverlayPause))
            break;
        ProcessGame(m_fTickLength);
        m_fTickAccumulator -= m_fTickLength;
    }
}

void CGameScreen::WatchCoopConnection()
{
    if (m_bCoopGame && !m_Packet.coopWithoutLink && m_pLegacyNetworkQueue && !m_pLegacyNetworkQueue->IsConnected())
        ReportDisconnect();
}

// Without a localisation object the event carries an empty text, but the match is still ended.
void CGameScreen::ReportDisconnect()
{
    SendGameEvent(new CDisconnectGameEvent(m_pLoc ? m_pLoc->GetText(PartnerLeftText) : std::string()));
    EndCoopMatch();
}

// A key of 0 means there is no private game to end. The lookup uses find so that an unknown key
// adds no entry to the map.
void CGameScreen::EndCoopMatch()
{
    CApp* app = m_pSystemPointers->m_pApp;
    if (!app || m_CoopGameKey == 0)
        return;
    const auto service = app->m_PrivateGameInterfaces.find(m_CoopGameKey);
    if (service != app->m_PrivateGameInterfaces.end() && service->second)
        service->second->Disconnect();
}

// Closes the network queue only; the private game service is disconnected separately in
// EndCoopMatch.
void CGameScreen::CloseCoopConnection()
{
    if (m_pLegacyNetworkQueue && m_pLegacyNetworkQueue->IsConnected())
        m_pLegacyNetworkQueue->Disconnect(false);
}

// The move transition's value is the position along the Bezier path, and a second transition gives
// the scale.
void CGameScreen::ProcessAgentIcon()
{
    CTransitions* transitions = m_pSystemPointers->m_pTransitions;
    if (!transitions || !transitions->IsValid(m_iAgentMoveTransition) ||
        transitions->IsPaused(m_iAgentMoveTransition))
        return;
    // Handled before the icon check, so the agent is awarded even if there is no icon to move.
    if (transitions->HasJustEnded(m_iAgentMoveTransition))
    {
        SendGameEvent(new CTowerPurchaseAgentEvent(nullptr, m_AwardedAgent, true));
        m_pAgentIcon.reset();
        return;
    }
    if (!m_pAgentIcon)
        return;
    m_pAgentIcon->SetXY(BezierPoint(m_AgentPath, transitions->GetValue(m_iAgentMoveTransition)));
    const float scale = transitions->GetValue(m_iAgentScaleTransition);
    m_pAgentIcon->SetScale(scale, scale);
}

// Names that match none of the four are ignored.
void CGameScreen::ButtonPressed(CBaseButton* button, SButtonCB& /*callback*/)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == GiveUpButton)
        SendGameEvent(new CLostGameEvent(m_bCoopGame ? CLostGameEvent::CoopQuit : CLostGameEvent::Quit));
    else if (name == PlayAloneButton)
        ContinueAloneAfterDisconnect();
    else if (name == HuntQuitButton)
        QuitHuntToTrackSelection();
    else if (name == HuntContinueButton)
        RestoreMusicVolume();
}

void CGameScreen::ContinueAloneAfterDisconnect()
{
    m_Packet.isCoop = false;
    m_Packet.localPlayerIndex = 0;
    // Read before the index is reset on the next line, because it records whose skin to keep. The
    // clamp limits it to 0 or 1 for the lookup in m_pSkinData: a guest at index 1 becomes player 0
    // but keeps skin 1.
    const int32_t survivor = std::clamp(m_pGameProfile->m_LocalPlayerIndex, 0, 1);
    m_pGameProfile->m_LocalPlayerIndex = 0;
    for (CTowerManager* manager : {m_pSystemPointers->m_pTowerManager,
                                   static_cast<CTowerManager*>(m_pSystemPointers->m_pAircraftManager)})
    {
        if (!manager)
            continue;
        // Towers and aircraft still waiting to join the game come in as the survivor's.
        for (CBaseTower* waiting : manager->GetPendingTowers())
            waiting->m_PlayerSlot = 0;
        for (const CTowerManager::STimedTower& timed : manager->GetTimedTowers())
            timed.Tower->m_PlayerSlot = 0;
        for (CBaseTower* tower : manager->GetLiveTowers())
        {
            tower->m_PlayerSlot = 0;
            // Old registrations are cleared on all of the tower's weapons before
            // RegisterManualWeapons runs, and by then the tower already has its new player slot.
            for (size_t i = 0; i < tower->GetWeaponSlotCount(); ++i)
                if (CWeapon* weapon = tower->GetWeaponSlot(i)->GetWeapon())
                    weapon->ClearManualWeaponRegistration();
            tower->RegisterManualWeapons();
        }
    }
    // The ally's cash is paid over before it is set to zero; the other order would lose it.
    m_pGameProfile->AddMoney(m_pGameProfile->m_AllyCash);
    m_pGameProfile->m_AllyCash = 0.0f;
    ApplySurvivorSkin(static_cast<size_t>(survivor));
    // A guest may have asked the lost host for its next round: alone, the start button starts it.
    if (auto* hud = dynamic_cast<CGameHudScreen_Base*>(GetHud()))
        hud->SetStartRoundWaiting(false);
}

// Skins are removed from all factories first, so a survivor without one ends up with none instead
// of the partner's. The index must be valid for m_pSkinData.
void CGameScreen::ApplySurvivorSkin(size_t survivor)
{
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    for (CWeaponFactory* weapons : m_pSystemPointers->m_pWeaponFactory)
        if (weapons)
            weapons->ClearProjectileSkin();
    if (towers)
        towers->RestoreTowerSkins();
    const SProjectileSkinInfo* skin = m_pSkinData[survivor].get();
    if (!skin)
        return;
    // Both players' slots get the same skin, and slots without a weapon factory still have their
    // tower skin applied.
    for (uint32_t slot = 0; slot < m_pSystemPointers->m_pWeaponFactory.size(); ++slot)
    {
        if (CWeaponFactory* weapons = m_pSystemPointers->m_pWeaponFactory[slot])
            weapons->SetProjectileSkin(*skin);
        if (towers)
            towers->ApplyTowerSkin(*skin, slot);
    }
}

// Opens the track selection through the loading screen, then deletes the save for this game type
// if file access is available.
void CGameScreen::QuitHuntToTrackSelection()
{
    // The track selection screen takes its own packet; until it exists the loading screen falls
    // back to the main menu.
    STransitionScreenData settings;
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, "TrackSelectionScreen",
                             nullptr, std::move(settings));
    CBaseFileIO* files = m_pSystemPointers->m_pFileIO;
    if (files)
        CGameProfile::DeleteSave(files, m_Packet.gameType);
}

// Schedules a co-op action slightly ahead of the current game time. Half the average latency is
// scaled by the game speed because game time runs faster by that factor: at 100 played, a latency
// of 0.1 and speed 3, the result is 100 + 0.15 + 0.2 = 100.35.
double CGameScreen::GetCoopActionTime() const
{
    return m_pGameProfile->m_TimePlayed +
           0.5 * CCoopLatencyWindow::GetInstance().GetAverageLatency() * m_fGameSpeed + CoopActionMargin;
}
