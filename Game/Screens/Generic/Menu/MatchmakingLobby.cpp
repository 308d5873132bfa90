/*
 * Drives a co-op lobby from the matchmaking server to the running game, advanced by one
 * CheckMatchMaking call a frame. Once the client reports state 15 or 16, HandOver takes over the
 * partner link, the two sides exchange player info, and StartGame opens the game. The flags record
 * how far this has got, and ResetExchange clears them for another client. The owner's callbacks
 * supply what differs between lobbies, and they may delete the client or start the game in the
 * middle of a frame.
 */
#include "Game/Screens/Generic/Menu/MatchmakingLobby.h"

#include "BaseApplication/App.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/AppStorePage.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Generic/Menu/CoopLobby.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

namespace
{
constexpr uint32_t FailureTitleText = 469;
constexpr uint32_t FailureMessageText = 470;
constexpr uint32_t FailureYesText = 94;
constexpr uint32_t FailureNoText = 262;
const CRGBA StatusColour{72, 185, 255, 255};
} // namespace

uint32_t IMatchmakingLobbyScreen::LobbyStatusText(int32_t state) const
{
    return MatchmakingStateText(state);
}

// Does nothing by default. A lobby has to call SendPlayerInfo itself, here or later, because
// CheckMatchMaking starts the game only once the info is marked as sent.
void IMatchmakingLobbyScreen::OnLobbyLinked()
{
}

CMatchmakingLobby::CMatchmakingLobby(CPopupScreenBase& screen, IMatchmakingLobbyScreen& owner,
                                     CGameSystemPointers* pointers)
    : m_Screen(screen), m_Owner(owner), m_pPointers(pointers)
{
}

CMatchmakingLobby::~CMatchmakingLobby() = default;

void CMatchmakingLobby::CreateClient()
{
    // Destroys the old client before the new one is constructed; the assignment alone would have
    // both alive for a moment. The exchange flags are not touched here.
    m_pClient.reset();
    m_pClient = std::make_unique<CLegacyMatchmakingClient_ZLT5>(m_pPointers->m_pLegacyNetworkQueue, "");
}

void CMatchmakingLobby::DeleteClient()
{
    m_pClient.reset();
}

void CMatchmakingLobby::ResetExchange()
{
    // The stored partner info is not erased, but with its flag cleared it no longer counts as
    // received.
    m_bConnected = m_bInfoSent = m_bPartnerInfoReceived = m_bStarted = m_bIsHost = false;
    m_Link = 0;
}

void CMatchmakingLobby::CheckMatchMaking(const GameTime& time)
{
    if (!m_pClient)
        return;
    // Read once, before Process runs, so the whole frame works with the state the client had at
    // its start.
    const int32_t state = m_pClient->GetState();
    if (m_pStatusText)
    {
        const CLoc* loc = m_pPointers->m_pLoc;
        m_pStatusText->SetText(loc ? loc->GetText(m_Owner.LobbyStatusText(state)) : std::string());
        m_pStatusText->SetColour(StatusColour, 0);
    }
    if (state == 15 || state == 16)
    {
        TakeOneMessage();
        // A linked frame takes one of these steps, so the hand-over and the start never share a
        // frame. While no link is available, the hand-over is tried again each frame.
        if (!m_bConnected)
            HandOver();
        else if (m_bInfoSent && m_bPartnerInfoReceived && !m_bStarted)
            StartGame();
        else
            m_Owner.OnLobbyLinkedFrame();
    }
    else
        m_Owner.OnLobbyServerState(state, time);
    // The branch may have left the lobby or started the game.
    if (!m_pClient || m_bStarted)
        return;
    // Recorded after the branches, so OnLobbyServerState can still compare its state with the
    // previous one through GetLastState and notice a change.
    m_LastState = state;
    m_Owner.OnLobbyStateSeen(state);
    m_pClient->Process(time);
    // The first failing frame asks for the popup. In later ones a missing popup means it was
    // closed, and the lobby is left. Because ResetExchange keeps the failure flag, a failure of a
    // later client does not bring the popup up again.
    if (m_pClient->HasFailed())
    {
        m_Owner.OnLobbyFailed();
        if (!m_bFailureShown)
            ShowFailurePopup();
        else if (!m_Screen.FindChildScreen(FailurePopupName))
            m_Owner.LeaveLobby();
        return;
    }
    m_Owner.OnLobbyFrameEnd(time);
}

void CMatchmakingLobby::TakeOneMessage()
{
    CNetworkMessage message;
    // At most one message is taken per call; others wait for later frames. One that cannot be
    // translated is logged and dropped.
    if (!m_pClient->ReceiveMessage(message))
        return;
    if (!NetworkMessageTranslator(m_pPointers->m_pEventManager, message))
        SKY_LOG("%s:%d CheckMatchMaking: Matchmaking client received network message that it didn't understand",
                __FILE__, __LINE__);
}

void CMatchmakingLobby::HandOver()
{
    // Zero means there is no partner connection yet. Nothing has been changed at that point, so
    // the next frame can simply try again.
    const uint64_t link = m_pClient->GetPlayerConnection();
    if (!link)
        return;
    m_Link = link;
    CLegacyNetConnectionManager* manager = CLegacyNetConnectionManager::GetInstance();
    CLegacyNetworkQueue* queue = m_pPointers->m_pLegacyNetworkQueue;
    if (manager && queue)
        manager->SetConnectionDelegate(m_Link, queue->GetLegacyConnectionDelegate());
    m_bConnected = true;
    m_bIsHost = m_pClient->IsHost();
    SKY_LOG("Co-op lobby: linked to the partner, %s", m_bIsHost ? "hosting" : "joining");
    // Called last, so the owner already sees the link, the connected flag and which side is
    // hosting.
    m_Owner.OnLobbyLinked();
}

void CMatchmakingLobby::SendPlayerInfo()
{
    SendNetworkEvent(m_Owner.MakeLobbyPlayerInfo(), m_pPointers->m_pLegacyNetworkQueue);
    m_bInfoSent = true;
}

void CMatchmakingLobby::OnPartnerInfo(const SSendingPlayerInfo& info)
{
    m_PartnerInfo = info;
    m_bPartnerInfoReceived = true;
}

void CMatchmakingLobby::CompletePacket(SGameScreenPacket& packet, int32_t privateGameType) const
{
    AddPartnerLoadout(packet, m_PartnerInfo);
    packet.privateGameType = privateGameType;
    packet.isCoop = true;
    // The two machines must use different indexes: the host is 0 and the joiner 1.
    packet.localPlayerIndex = m_bIsHost ? 0 : 1;
    packet.coopConnectionHandle = static_cast<int32_t>(m_Link);
}

void CMatchmakingLobby::StartGame()
{
    // Set before anything else, so that CheckMatchMaking neither starts a second game nor runs the
    // client again.
    m_bStarted = true;
    // The owner must return a packet, as it is used without a null check. The log line comes
    // before the packet is moved into the loading screen, after which it is empty.
    std::unique_ptr<SGameScreenPacket> packet = m_Owner.MakeLobbyGamePacket();
    SKY_LOG("Co-op lobby: starting %s at difficulty %d on side %d, private game type %d, last setup %s",
            packet->mapName, packet->difficulty, packet->localPlayerIndex, packet->privateGameType,
            packet->modeFiles.empty() ? std::string() : packet->modeFiles.back());
    STransitionScreenData settings;
    settings.targetLoads = true;
    // On the screen manager, as every game opens: the loading screen then ends the menu and the
    // lobby with it.
    OpenThroughLoadingScreen(m_pPointers->m_pScreenManager, m_pPointers, std::string(GameScreenName), std::move(packet),
                             std::move(settings));
    CPopupScreenBase::ResetOpenPopupCount();
}

void CMatchmakingLobby::OpenStorePage()
{
    CCore::OpenURL(GetAppStoreURL());
}

void CMatchmakingLobby::ShowFailurePopup()
{
    // Set before the buttons are hidden, so the next frame does not ask for a second popup.
    m_bFailureShown = true;
    // The popup is opened from the callback, which captures this object, so the lobby has to live
    // until it has run.
    m_Screen.HideAllButtons(
        [this](int32_t)
        {
            const CLoc* loc = m_pPointers->m_pLoc;
            if (!loc)
                return;
            // The title and message are looked up with the English language object, while the two
            // button texts are looked up without one.
            const SLanguage* english = loc->GetLanguage("en", true);
            SGenericConfirmationScreenData data(&m_Screen, loc->GetText(FailureTitleText, english),
                                                loc->GetText(FailureMessageText, english),
                                                loc->GetText(FailureYesText), loc->GetText(FailureNoText));
            OpenInGamePopup(&m_Screen, m_Screen.m_ScreenTable, FailurePopupName, m_pPointers, &data);
        });
}

SSendingPlayerInfo MakePrivateMatchPlayerInfo(const CGameSystemPointers& registry, const SGameScreenPacket* hostGame)
{
    SSendingPlayerInfo info = MakeOwnPlayerInfo(registry, 0);
    info.PrivateMatch = 1;
    // No host packet means this side is joining: it marks the match as private and leaves the game
    // fields as MakeOwnPlayerInfo set them.
    if (!hostGame)
        return info;
    info.MapName = hostGame->mapName;
    info.Difficulty = hostGame->difficulty;
    info.PacketFlagA = hostGame->reverseEnabled ? 1 : 0;
    info.PacketFlagB = hostGame->classicEnabled ? 1 : 0;
    // The value -1 says that the packet sets no allowed towers, which keeps that case apart from a
    // set value of 0.
    info.PacketValue = hostGame->allowedTowers ? static_cast<int64_t>(*hostGame->allowedTowers) : -1;
    return info;
}
