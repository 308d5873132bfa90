/*
 * Process carries one lookup forward a step per call. It creates and connects a client, asks once
 * the client's state reads 3, and drops the client after an answer or a failing state. The answer
 * reaches OnAnswer, which sets m_bAnswered for Process to act on and passes on the ids not yet in
 * m_Told.
 */
#include "Platform/GameCenter/RelayInviteLookup.h"

#include "BaseApplication/GameTime.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Utilities/Logger.h"

namespace
{
// The client's states that end a lookup without an answer: the server cannot be reached.
bool LookupCannotBeServed(int32_t state)
{
    return state == 1 || state == 2 || state == 9;
}
} // namespace

CRelayInviteLookup::CRelayInviteLookup(CLegacyNetworkQueue* queue, std::string playerId, tInvitation onInvitation)
    : m_pQueue(queue), m_PlayerId(std::move(playerId)), m_OnInvitation(std::move(onInvitation))
{
}

CRelayInviteLookup::~CRelayInviteLookup() = default;

void CRelayInviteLookup::Process(const GameTime& time)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_pClient)
    {
        if (now < m_NextLookup)
            return;
        m_pClient = std::make_unique<CLegacyMatchmakingClient_ZLT5>(m_pQueue, "");
        m_pClient->Connect();
        m_bAsked = false;
        m_bAnswered = false;
    }
    m_pClient->Process(time);
    if (!m_bAsked && m_pClient->GetState() == 3)
    {
        m_bAsked = true;
        m_pClient->FindInvitedGames(m_PlayerId, [this](const std::vector<std::string>& ids) { OnAnswer(ids); });
    }
    // The client goes once its Process has returned: the answer is called from inside it.
    if (m_bAnswered || LookupCannotBeServed(m_pClient->GetState()))
    {
        m_pClient.reset();
        // Counted from the end of a lookup, so a slow one delays the next and two never overlap.
        m_NextLookup = now + Interval;
    }
}

void CRelayInviteLookup::OnAnswer(const std::vector<std::string>& matchIds)
{
    m_bAnswered = true;
    // Answers of A, then A and B, call m_OnInvitation once for A and once for B.
    for (const std::string& id : matchIds)
        if (m_Told.insert(id).second)
        {
            SKY_LOG("The game service found an invitation to the match %s", id);
            m_OnInvitation(id);
        }
}
