#include "Game/Application/CoopLink.h"

#include "BaseApplication/GameTime.h"
#include "Game/Screens/Generic/Menu/CoopLobby.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Utilities/Logger.h"

namespace
{
// The matchmaking client's states that end an attempt for good: the partner link failed or
// went, the server refused this version.
bool IsDeadEnd(const CLegacyMatchmakingClient_ZLT5& client)
{
    return client.GetState() == 12 || client.GetState() == 16 || client.HasFailed();
}
} // namespace

bool CCoopLink::IsValidName(const std::string& name)
{
    return LegacyNet::IsValidId(name);
}

CCoopLink::CCoopLink(std::string name, const SQuickPlayGame& game, CLegacyNetworkQueue* queue,
                     CEventManager* events)
    : m_name(std::move(name)), m_game(game), m_side(QuickPlayCoopSide(game).value_or(0)), m_queue(queue),
      m_deadline(std::chrono::steady_clock::now() + MaxLinkSeconds)
{
    Subscribe(events);
    SKY_LOG("Co-op link %s: side %d %s", m_name, m_side, m_side == 0 ? "creates the match" : "looks for it");
    Restart();
}

CCoopLink::~CCoopLink() = default;

void CCoopLink::Restart()
{
    m_client = std::make_unique<CLegacyMatchmakingClient_ZLT5>(m_queue, "");
    m_lastState = -1;
    m_client->Connect();
    Request();
}

void CCoopLink::Request()
{
    if (m_side == 0)
        m_client->CreatePrivateMatch(m_name);
    else
        m_client->LookForPrivateGame("side1", m_name);
}

CCoopLink::eState CCoopLink::Process(const GameTime& time)
{
    if (m_state != eState::Linking)
        return m_state;
    if (std::chrono::steady_clock::now() > m_deadline)
    {
        Fail("no partner within " + std::to_string(MaxLinkSeconds.count()) + " s");
        return m_state;
    }
    if (m_link)
        return m_state; // the partner's player info is on its way
    m_client->Process(time);
    const int32_t state = m_client->GetState();
    if (state != m_lastState)
        SKY_LOG("Co-op link %s: matchmaking state %d", m_name, state);
    m_lastState = state;
    if (state == 3)
        Request();
    else if (state == 15)
        HandOver();
    else if (IsDeadEnd(*m_client))
    {
        if (m_client->HasFailed())
            Fail("the matchmaking server refused this game's version");
        else
            Restart();
    }
    return m_state;
}

void CCoopLink::HandOver()
{
    m_link = m_client->GetPlayerConnection();
    CLegacyNetConnectionManager* manager = CLegacyNetConnectionManager::GetInstance();
    if (!m_queue || !manager)
    {
        Fail("no network queue to take the link");
        return;
    }
    manager->SetConnectionDelegate(m_link, m_queue->GetLegacyConnectionDelegate());
    SetNetworkEventsEnabled(true);
    SKY_LOG("Co-op link %s: linked, %s", m_name, m_client->IsHost() ? "hosting" : "joining");
    // The joiner speaks first; the host answers once it has heard.
    if (m_side == 1)
        SendNetworkEvent(OwnInfo(), m_queue);
}

void CCoopLink::HandleEvent(CGameNetworkEvent<eNET_SendingPlayerInfo>* event)
{
    if (m_state != eState::Linking || !m_link || m_partner)
        return;
    const SSendingPlayerInfo& partner = *event->m_pRecord;
    if (m_side == 1 && (partner.MapName != m_game.map || partner.Difficulty != m_game.difficulty))
    {
        Fail("the host plays " + partner.MapName + " at difficulty " + std::to_string(partner.Difficulty) +
             ", this game " + m_game.map + " at " + std::to_string(m_game.difficulty));
        return;
    }
    m_partner = partner;
    if (m_side == 0)
        SendNetworkEvent(OwnInfo(), m_queue);
    SKY_LOG("Co-op link %s: playing with %s", m_name, partner.PlayerName);
    m_state = eState::Ready;
}

SSendingPlayerInfo CCoopLink::OwnInfo() const
{
    SSendingPlayerInfo info;
    info.PlayerName = "side" + std::to_string(m_side);
    info.MapName = m_game.map;
    info.Difficulty = m_game.difficulty;
    info.PacketValue = -1;
    info.PrivateMatch = 1;
    return info;
}

std::unique_ptr<SGameScreenPacket> CCoopLink::MakePacket(CGameSystemPointers* pointers) const
{
    std::unique_ptr<SGameScreenPacket> packet = MakeQuickPlayPacket(m_game, pointers);
    packet->coopConnectionHandle = static_cast<int32_t>(m_link);
    if (m_partner)
        AddPartnerLoadout(*packet, *m_partner);
    return packet;
}

void CCoopLink::Fail(const std::string& why)
{
    SKY_LOG("Co-op link %s: %s", m_name, why);
    m_state = eState::Failed;
}
