/*
 * Takes a player from choosing a private-game service to starting a co-op match that someone else
 * hosts. A code service opens the code entry child and asks the server for the typed game; another
 * available service connects first, and the lobby's callbacks then search for invitations and open
 * a list whose choice ChildScreenClosed sends to the server. Children are opened through
 * WhenButtonsHidden, and ChildScreenClosed either brings the buttons back or closes the popup. The
 * search flag, countdown and time-out live in members that the lobby's callbacks advance from
 * frame to frame.
 */
#include "Game/Screens/Generic/Menu/CoopJoinGameScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Generic/Menu/CoopAvailableGameScreen.h"
#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Font/FontManager.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Utilities/Logger.h"

namespace
{
constexpr uint32_t JoinTimeoutTitleText = 440;
constexpr uint32_t JoinTimeoutMessageText = 441;
constexpr uint32_t JoinSearchingText = 458;
// Games of this type are found by a typed code, so picking it opens the code screen without
// connecting; OnCodeEntered connects later.
constexpr int32_t JoinCodeType = 5;

uint32_t JoinLabelText(int32_t type)
{
    return type == 1 ? 445 : type == 4 ? 449 : 437;
}
} // namespace

CCoopJoinGameScreen::CCoopJoinGameScreen(CGameSystemPointers* pointers)
    : CPrivateMatchPopup(ScreenName, pointers)
{
}

void CCoopJoinGameScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    InitPopup();
    m_Views.ShowButtons(*this);
    BuildTypeButtons(LoginName, &JoinLabelText, true);
    StartLobby();
}

// ConfirmYes only raises m_bRetryConfirmed; the retry itself waits until ChildScreenClosed reports
// the notice gone. A login button for which TypeOfButton gives 0 starts nothing.
void CCoopJoinGameScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (button == GetCloseButton())
    {
        ResetMatchmaking();
        if (m_pInput)
            m_pInput->Reset();
        ClosePopup();
    }
    else if (name == LoginName && TypeOfButton(button) != 0)
        SelectPrivateGameType(TypeOfButton(button));
    else if (name == SGenericConfirmationScreenData::DefaultYesName)
        CMatchmakingLobby::OpenStorePage();
    else if (name == "ConfirmYes")
        m_bRetryConfirmed = true;
}

// An unavailable service ends in a notice, and closing that notice without a confirmed retry
// closes this popup too.
void CCoopJoinGameScreen::SelectPrivateGameType(int32_t type)
{
    m_SelectedType = type;
    CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, type);
    if (!service)
        return;
    if (type == JoinCodeType)
    {
        // The step captures this data by value because it may run after the method has returned,
        // once the buttons are hidden.
        const SCoopEnterCodeScreenData data{this};
        WhenButtonsHidden([this, data] { OpenChild(EnterCodeScreenName, &data); });
    }
    else if (service->IsAvailable())
    {
        if (m_Lobby.GetClient())
            m_Lobby.GetClient()->Connect();
        ShowStatusView();
    }
    else
        OpenNotice(PrivateMatch::TitleText, PrivateMatch::UnavailableText, SConfirmationScreenData::BUTTONS_OK);
}

void CCoopJoinGameScreen::OnCodeChanged(const std::string&)
{
}

void CCoopJoinGameScreen::OnCodeEntered(const std::string& code)
{
    CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, m_SelectedType);
    if (m_SelectedType != JoinCodeType || !service || !m_Lobby.GetClient())
        return;
    m_EnteredCode = code;
    m_Lobby.GetClient()->Connect();
    // The requested id is the service's prefix with the code appended: prefix "AB" and code "123"
    // would ask for "AB123".
    m_Lobby.GetClient()->LookForPrivateGame(service->GetLocalPlayerID(), service->GetIDPrefix() + code);
    ShowStatusView();
}

// A popup in any state but POPUP_STATIC also runs the step at once. Otherwise the step runs when
// the hiding is done, so it must own whatever it needs from its caller.
void CCoopJoinGameScreen::WhenButtonsHidden(std::function<void()> step)
{
    if (AreButtonsHidden() || GetPopupState() != POPUP_STATIC)
        step();
    else
        HideAllButtons([step = std::move(step)](int32_t) { step(); });
}

// The status view replaces the type buttons; the buttons come back when the popup shows them
// again (at once, or when the child over it closes).
void CCoopJoinGameScreen::ShowStatusView()
{
    // Read before WhenButtonsHidden, which would hide the very buttons being tested.
    const bool showAfter = !AreButtonsHidden() && GetPopupState() == POPUP_STATIC;
    WhenButtonsHidden(
        [this, showAfter]
        {
            m_Views.ShowStatus(*this);
            if (showAfter)
                ShowAllButtons();
        });
}

void CCoopJoinGameScreen::OpenChild(const char* name, const IScreenData* data)
{
    OpenInGamePopup(this, m_ScreenTable, name, m_pSystemPointers, data);
}

void CCoopJoinGameScreen::OpenNotice(uint32_t title, uint32_t message, int32_t buttons)
{
    WhenButtonsHidden(
        [this, title, message, buttons]
        {
            SConfirmationScreenData data(this, Text(title), Text(message));
            data.buttonMode = buttons;
            OpenChild(PrivateMatch::NoticePopupName, &data);
        });
}

void CCoopJoinGameScreen::OpenAvailableGames()
{
    WhenButtonsHidden(
        [this]
        {
            const SCoopAvailableGameScreenData data{m_InvitedGames};
            OpenChild(AvailableGamesScreenName, &data);
        });
}

void CCoopJoinGameScreen::SearchInvitedGames()
{
    // Set before the request, so later frames in state 3 send no second search, and an answer that
    // comes at once can still clear the flag for a retry.
    m_bSearchSent = true;
    CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, m_SelectedType);
    if (service && service->IsAvailable())
        m_Lobby.GetClient()->FindInvitedGames(service->GetLocalPlayerID(), [this](const std::vector<std::string>& ids)
                                              { OnInvitedGamesFound(ids); });
    else
        OpenAvailableGames();
}

// An empty answer re-arms the search by clearing m_bSearchSent and setting the countdown that
// OnLobbyServerState runs down. After ten retries the eleventh empty answer opens the list with no
// games in it.
void CCoopJoinGameScreen::OnInvitedGamesFound(const std::vector<std::string>& matchIds)
{
    m_InvitedGames.clear();
    if (CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, m_SelectedType))
        for (const std::string& id : matchIds)
            m_InvitedGames.push_back(service->GetPlayerInfo(id));
    if (m_InvitedGames.empty() && m_SearchRetries < MaximumSearchRetries)
    {
        m_bSearchSent = false;
        m_fSearchCountdown = SearchRetrySeconds;
        ++m_SearchRetries;
        return;
    }
    OpenAvailableGames();
}

void CCoopJoinGameScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    if (hidden)
        return;
    if (name == PrivateMatch::NoticePopupName)
    {
        if (!m_bRetryConfirmed)
        {
            CloseJoin();
            return;
        }
        ShowAllButtons();
        m_Lobby.CreateClient();
        m_Lobby.GetClient()->Connect();
        m_Lobby.SetLastState(0);
        // The timer may still remember the state it ran out in. If that was 2 and the new client
        // also showed 2 first, no change would be seen and no 5 s limit set.
        m_Timeout.Restart();
        m_bRetryConfirmed = false;
    }
    else if (name == EnterCodeScreenName)
        ShowAllButtons();
    else
    {
        // The remaining child is the invited-games list, which stores its pick through
        // SetChosenGame before it closes. An empty id means nothing was picked, and the join ends.
        CPrivateGameInterface* service = PrivateMatch::FindService(m_pSystemPointers, m_ChosenGame.type);
        if (m_ChosenGame.id.empty() || !service || !m_Lobby.GetClient())
        {
            CloseJoin();
            return;
        }
        ShowAllButtons();
        m_Lobby.GetClient()->LookForPrivateGame(service->GetLocalPlayerID(), m_ChosenGame.id);
    }
}

void CCoopJoinGameScreen::CloseJoin()
{
    ResetMatchmaking();
    ClosePopup();
}

void CCoopJoinGameScreen::ResetMatchmaking()
{
    LeaveMatchmaking();
    m_bSearchSent = false;
    m_Lobby.ResetExchange();
    // A leftover id would make ChildScreenClosed request the old match when the list closes
    // without a new choice.
    m_ChosenGame.id.clear();
}

void CCoopJoinGameScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // While a child is open or the popup is not static, matchmaking is left running. LeaveLobby
    // comes through here too and is bound by the same condition.
    if (GetPopupState() != POPUP_STATIC || !GetChildren().empty())
        return;
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
    ResetMatchmaking();
}

void CCoopJoinGameScreen::LeaveLobby()
{
    BackButtonPressed();
}

uint32_t CCoopJoinGameScreen::LobbyStatusText(int32_t state) const
{
    // State 3 reads text 454 until a search is out, then 458 until an empty answer clears the
    // flag.
    return state == 3 && m_bSearchSent ? JoinSearchingText : MatchmakingStateText(state);
}

void CCoopJoinGameScreen::OnLobbyServerState(int32_t state, const GameTime& time)
{
    if (state != 3 || m_bSearchSent)
        return;
    // The countdown starts at -1, so the first search goes out in the first frame of state 3;
    // after an empty answer sets it to 2, frames of 0.5 s need four passes.
    m_fSearchCountdown -= time.deltaSeconds;
    if (m_fSearchCountdown <= 0.0f)
        SearchInvitedGames();
}

void CCoopJoinGameScreen::OnLobbyStateSeen(int32_t state)
{
    m_Timeout.OnState(state);
}

void CCoopJoinGameScreen::OnLobbyFailed()
{
    // Keeps the time-out notice from opening on top of a failure already reported.
    m_Timeout.Stop();
}

void CCoopJoinGameScreen::OnLobbyFrameEnd(const GameTime& time)
{
    if (!m_Timeout.Tick(time.deltaSeconds))
        return;
    // The client's state is read before ResetMatchmaking leaves the match; a confirmed retry then
    // creates a new client.
    SKY_LOG("Private match: timed out in state %d", m_Lobby.GetClient()->GetState());
    ResetMatchmaking();
    OpenNotice(JoinTimeoutTitleText, JoinTimeoutMessageText, SConfirmationScreenData::BUTTONS_NO_YES);
}

SSendingPlayerInfo CCoopJoinGameScreen::MakeLobbyPlayerInfo()
{
    return MakePrivateMatchPlayerInfo(*m_pSystemPointers, nullptr);
}

std::unique_ptr<SGameScreenPacket> CCoopJoinGameScreen::MakeLobbyGamePacket()
{
    return BuildGamePacket();
}

std::unique_ptr<SGameScreenPacket> CCoopJoinGameScreen::BuildGamePacket() const
{
    // The partner here is the host, so the map, difficulty, flags and allowed towers come from its
    // info and not from the joiner's own settings.
    const SSendingPlayerInfo& host = m_Lobby.GetPartnerInfo();
    std::string map = host.MapName;
    // The host's map names a file of the game's setups.
    if (!CBaseFileIO::IsPlainName(map))
    {
        SKY_LOG("Private match: the host's track '%s' is not a track name; playing %s", map, FallbackCoopTrack);
        map = FallbackCoopTrack;
    }
    std::unique_ptr<SGameScreenPacket> packet =
        MakeNewGamePacket({.mapName = map, .difficulty = host.Difficulty, .coop = true});
    packet->fastTrackEnabled = false;
    packet->reverseEnabled = host.PacketFlagA != 0;
    packet->classicEnabled = host.PacketFlagB != 0;
    packet->allowedTowers = static_cast<uint64_t>(host.PacketValue);
    m_Lobby.CompletePacket(*packet, m_SelectedType);
    return packet;
}
