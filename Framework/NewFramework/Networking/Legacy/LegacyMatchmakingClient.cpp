/*
 * Leads a client from the matchmaking server to a tested partner link. Two sources drive it:
 * Process advances the timers, and the connection manager's callbacks report connections, messages
 * and losses; both work on the one m_state. A request is kept in m_request so it can wait for the
 * server's greeting and be sent again. PAIRED opens the partner link, LINKED drops the server
 * connection, and a ping, its pong and both sides' ready messages complete the path. Connection id
 * 0 stands for no connection.
 */
#include "Networking/Legacy/LegacyMatchmakingClient.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace
{
std::string& DefaultServerOverride()
{
    // Built on first use, so it exists even if another static object's initialisation asks for it.
    static std::string server;
    return server;
}

uint16_t ProfilePort()
{
    return LegacyFeatures::MatchmakingServerProfile() == 0 ? 1337 : 2337;
}

constexpr double PartnerRetryS = 1.0;

// Clients live on the main thread only.
int g_liveClients = 0;
} // namespace

// No connection is opened here; that waits for Connect or a request.
CLegacyMatchmakingClient_ZLT5::CLegacyMatchmakingClient_ZLT5(CLegacyNetworkQueue* queue,
                                                             const std::string& serverName)
    : m_queue(queue), m_config(CNetworkConfig::GetInstance().Get()), m_ids{CCore::GetLegacyMatchGameID(),
                                                                           CCore::GetLegacyMatchSubID()}
{
    ++g_liveClients;
    std::string server = serverName;
    // An explicit name wins over the override, and the override wins over the built-in server.
    if (server.empty())
        server = DefaultServerOverride().empty() ? SKYRALLY_MATCHMAKING_SERVER : DefaultServerOverride();
    // A malformed name leaves m_host empty, which DialServer treats as a failed connection
    // attempt.
    if (std::optional<std::pair<std::string, uint16_t>> parsed = ParseServer(server))
        std::tie(m_host, m_port) = *parsed;
    else
        CLogger::GetInstance()->Log("Matchmaking server \"%s\" is not host or host:port", server);
}

CLegacyMatchmakingClient_ZLT5::~CLegacyMatchmakingClient_ZLT5()
{
    --g_liveClients;
    CloseServer();
    // After a hand-over the link serves its new delegate, so closing it here would cut a running
    // game.
    if (m_link && !m_handedOver && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Close(m_link, false);
}

bool CLegacyMatchmakingClient_ZLT5::AnyAlive()
{
    return g_liveClients > 0;
}

void CLegacyMatchmakingClient_ZLT5::SetDefaultServerOverride(const std::string& server)
{
    DefaultServerOverride() = server;
}

std::optional<std::pair<std::string, uint16_t>>
CLegacyMatchmakingClient_ZLT5::ParseServer(const std::string& server)
{
    // The last colon splits host from port, so "::1" becomes host ":" and port 1, and the host
    // check below refuses it.
    const size_t colon = server.rfind(':');
    std::string host = colon == std::string::npos ? server : server.substr(0, colon);
    uint16_t port = ProfilePort();
    if (colon != std::string::npos)
    {
        const char* first = server.data() + colon + 1;
        const char* last = server.data() + server.size();
        const auto [end, error] = std::from_chars(first, last, port);
        // "host:" has no digits, "host:70000" exceeds 16 bits and "host:80x" leaves a character
        // unread; each is refused, as is port 0.
        if (error != std::errc() || end != last || port == 0)
            return std::nullopt;
    }
    if (host.empty() || host.size() > LegacyNet::MaxLinkHostBytes ||
        host.find_first_of(" :/") != std::string::npos)
        return std::nullopt;
    return std::make_pair(std::move(host), port);
}

void CLegacyMatchmakingClient_ZLT5::Connect()
{
    // An existing connection, even one still waiting for its greeting, is kept and its attempt
    // count left alone.
    if (m_server)
        return;
    m_connectAttempts = 0;
    OpenServer();
}

void CLegacyMatchmakingClient_ZLT5::LookForQuickMatch(uint32_t choiceMask, float rank)
{
    Request(LegacyNet::WriteLookingForGame(m_ids, choiceMask, rank));
}

void CLegacyMatchmakingClient_ZLT5::CreatePrivateMatch(const std::string& matchId)
{
    Request(LegacyNet::WriteCreatePrivateMatch(m_ids, matchId));
}

void CLegacyMatchmakingClient_ZLT5::InvitePlayersToMatch(const std::string& matchId,
                                                         const std::vector<std::string>& playerIds)
{
    // Unlike the requests for a match, an invitation isn't held for the greeting: without a
    // greeted server it is dropped.
    if (m_server && m_greeted && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Send(m_server,
                                                         LegacyNet::WriteInvite(matchId, playerIds));
}

void CLegacyMatchmakingClient_ZLT5::FindInvitedGames(
    const std::string& playerId, std::function<void(const std::vector<std::string>&)> callback)
{
    m_invitesCallback = std::move(callback);
    m_invitesWait = 0.0;
    if (m_server && m_greeted && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Send(m_server,
                                                         LegacyNet::WriteFindInvitedGames(playerId));
    else
        m_invitesWait = m_config.receiveTimeoutS; // answered empty at the next Process
}

void CLegacyMatchmakingClient_ZLT5::LookForPrivateGame(const std::string& ownId, const std::string& matchId)
{
    Request(LegacyNet::WriteLookForPrivateGame(m_ids, ownId, matchId));
}

bool CLegacyMatchmakingClient_ZLT5::ReceiveMessage(CNetworkMessage& out)
{
    if (m_inbox.empty())
        return false;
    out.MoveFrom(m_inbox.front());
    m_inbox.pop_front();
    return true;
}

// Restarting the clock here makes each timed wait in Process count from the moment its state was
// entered.
void CLegacyMatchmakingClient_ZLT5::EnterState(int32_t state)
{
    m_state = state;
    m_stateTime = 0.0;
}

void CLegacyMatchmakingClient_ZLT5::OpenServer()
{
    EnterState(0);
    DialServer();
}

// Leaving the state alone lets Request dial while in state 7, so the waiting request isn't
// forgotten. The greeting flag is cleared because a new connection must be greeted again before
// anything but the hello is sent.
void CLegacyMatchmakingClient_ZLT5::DialServer()
{
    ++m_connectAttempts;
    m_greeted = false;
    m_server = CLegacyNetConnectionManager::GetInstance() && !m_host.empty()
                   ? CLegacyNetConnectionManager::GetInstance()->Connect(m_host, m_port, this)
                   : 0;
    // A dial that fails at once takes the same path as a lost connection: state 0 goes to 1, state
    // 7 to 9.
    if (!m_server)
        ServerLost();
}

void CLegacyMatchmakingClient_ZLT5::CloseServer()
{
    if (m_server && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Close(m_server, false);
    // With the id cleared, a later callback for the old connection no longer matches and is
    // ignored.
    m_server = 0;
    m_greeted = false;
}

void CLegacyMatchmakingClient_ZLT5::Request(CNetworkMessage request)
{
    // One request runs at a time. From state 7 on, a new one would overwrite the request being
    // resent or disturb a partner link.
    if (m_state >= 7)
    {
        CLogger::GetInstance()->Log("Matchmaking request refused in state %d", m_state);
        return;
    }
    // Kept after sending, since RETRY makes Process send the same message again.
    m_request = std::move(request);
    m_requestAttempts = 1;
    m_requestHeld = !(m_server && m_greeted);
    // State 7 must be set before dialling: if the dial fails, ServerLost then sees a pending
    // request and moves to 9. Process has no timer for state 7; the server's answer or the loss of
    // its connection ends it.
    EnterState(7);
    if (!m_requestHeld && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Send(m_server, *m_request);
    else if (!m_server)
    {
        m_connectAttempts = 0;
        DialServer();
    }
}

void CLegacyMatchmakingClient_ZLT5::Process(const GameTime& time)
{
    m_stateTime += time.deltaSeconds;
    // The wait grows only while a callback is pending. FindInvitedGames presets it to the full
    // timeout when it can't ask, so this test succeeds on the next frame.
    if (m_invitesCallback && (m_invitesWait += time.deltaSeconds) >= m_config.receiveTimeoutS)
        AnswerInvites({});
    switch (m_state)
    {
    case 1:
        if (m_stateTime >= m_config.matchmakingRetryIntervalS)
        {
            // DialServer counts each try. With a limit of 3, dials 1, 2 and 3 are made, and after
            // the third fails 3 < 3 is false and state 2 follows.
            if (m_connectAttempts < m_config.matchmakingConnectAttempts)
                OpenServer();
            else
                EnterState(2);
        }
        break;
    case 2:
        // A refused version stops the automatic redial, since the same client would be refused
        // again. Otherwise the hold time passes and a new round of attempts begins.
        if (!m_versionRefused && m_stateTime >= m_config.failureHoldS)
        {
            m_connectAttempts = 0;
            OpenServer();
        }
        break;
    case 8:
        if (m_stateTime >= m_config.matchmakingRetryIntervalS)
        {
            // Request already counted the first send, so a limit of 3 allows two resends. State 8
            // is reached only from 7, which Request enters after filling m_request, so the
            // dereference below has a value.
            if (m_requestAttempts < m_config.matchmakingRequestAttempts && m_server &&
                CLegacyNetConnectionManager::GetInstance())
            {
                ++m_requestAttempts;
                CLegacyNetConnectionManager::GetInstance()->Send(m_server, *m_request);
                m_state = 7;
                m_stateTime = 0.0;
            }
            else
                EnterState(9);
        }
        break;
    case 9:
        if (m_stateTime >= m_config.failureHoldS)
        {
            // The failed request is given up either way; a server that is still greeted can take
            // the next one without reconnecting.
            if (m_server && m_greeted)
                EnterState(3);
            else
            {
                m_connectAttempts = 0;
                OpenServer();
            }
        }
        break;
    case 11:
        if (m_stateTime >= PartnerRetryS)
        {
            // PAIRED resets this count, so each pairing gets its own set of link attempts.
            if (m_linkAttempts < m_config.partnerConnectAttempts)
                OpenLink();
            else
                EnterState(12);
        }
        break;
    case 13:
        // The ping carries the local steady clock, which the partner echoes in its pong, so the
        // two machines' clocks needn't agree.
        if (CLegacyNetConnectionManager::GetInstance())
            CLegacyNetConnectionManager::GetInstance()->Send(
                m_link, LegacyNet::WritePing(LegacyNet::PingTag,
                                             {++m_pingSequence, LegacyNet::SteadyMicroseconds()}));
        EnterState(14);
        break;
    default:
        break;
    }
}

// Each connection opens with its own first message: the hello for the server, the join with the
// pairing's token for the relay. Neither counts as accepted until HI or LINKED comes back.
void CLegacyMatchmakingClient_ZLT5::OnLegacyConnected(uint64_t connection)
{
    if (connection == m_server && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Send(m_server, LegacyNet::WriteHello(m_ids));
    else if (connection == m_link && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Send(m_link, LegacyNet::WriteJoin(m_ids, m_paired.Token));
}

void CLegacyMatchmakingClient_ZLT5::OnLegacyMessage(uint64_t connection, CNetworkMessage& message)
{
    const std::optional<std::string> tag = LegacyNet::PeekTag(message);
    if (!tag)
    {
        ProtocolError(connection, "a message without a tag");
        return;
    }
    // Messages from a connection that is neither current id are dropped, as are link messages
    // after the hand-over.
    if (connection == m_server)
        OnServerMessage(*tag, message);
    else if (connection == m_link && !m_handedOver)
        OnLinkMessage(*tag, message);
}

void CLegacyMatchmakingClient_ZLT5::OnServerMessage(const std::string& tag, CNetworkMessage& message)
{
    if (tag == "HI")
    {
        if (LegacyNet::ReadHi(message) != LegacyNet::ProtocolVersion)
        {
            ProtocolError(m_server, "a greeting of another protocol version");
            return;
        }
        m_greeted = true;
        // The held request goes out as soon as the greeting arrives. The state stays 7, now
        // waiting for the answer; state 0 without a request becomes 3.
        if (m_requestHeld && m_request && CLegacyNetConnectionManager::GetInstance())
        {
            m_requestHeld = false;
            CLegacyNetConnectionManager::GetInstance()->Send(m_server, *m_request);
        }
        else if (m_state == 0)
            EnterState(3);
    }
    else if (tag == "BADVER" && LegacyNet::IsTagOnly(message))
    {
        CLegacyNetConnectionManager::LogConnection(m_server, "the server refused this game's version");
        // Nothing clears this flag, so HasFailed stays true for the rest of the client's life.
        m_versionRefused = true;
        CloseServer();
        EnterState(2);
    }
    else if (tag == "RETRY" && LegacyNet::IsTagOnly(message))
    {
        // Process does the resending after the retry interval. Outside state 7 no answer is
        // awaited, so RETRY changes nothing.
        if (m_state == 7)
            EnterState(8);
    }
    else if (tag == "ERR")
    {
        const std::optional<LegacyNet::SError> error = LegacyNet::ReadError(message);
        if (!error)
        {
            ProtocolError(m_server, "a malformed ERR");
            return;
        }
        CLegacyNetConnectionManager::LogConnection(m_server, "server error " + std::to_string(error->Code) +
                                                                 ": " + error->Text);
        // In other states there is no request to fail, and the error is just logged.
        if (m_state == 7 || m_state == 8)
            EnterState(9);
    }
    else if (tag == "PAIRED")
    {
        const std::optional<LegacyNet::SPaired> paired = LegacyNet::ReadPaired(message);
        if (!paired)
        {
            ProtocolError(m_server, "a malformed PAIRED");
            return;
        }
        // A pairing is accepted only while a request awaits its answer; during a resend wait or an
        // existing link attempt it is ignored.
        if (m_state != 7)
            return;
        // Stored because every link attempt, retries included, takes its address and token from
        // here.
        m_paired = *paired;
        m_isHost = paired->IsHost;
        m_linkAttempts = 0;
        OpenLink();
    }
    else if (tag == "INVITED")
    {
        const std::optional<std::vector<std::string>> matches = LegacyNet::ReadInvited(message);
        if (!matches)
        {
            ProtocolError(m_server, "a malformed INVITED");
            return;
        }
        AnswerInvites(*matches);
    }
    else
        ProtocolError(m_server, "an unknown or malformed " + tag);
}

void CLegacyMatchmakingClient_ZLT5::OnLinkMessage(const std::string& tag, CNetworkMessage& message)
{
    // These tags are consumed by the client; other tags count as game traffic and are queued for
    // the partner link's future reader.
    const bool control = tag == "LINKED" || tag == LegacyNet::PingTag || tag == LegacyNet::PongTag ||
                         tag == LegacyNet::ReadyTag || tag == LegacyNet::ByeTag ||
                         tag == LegacyNet::LatencyTag;
    // ERR means a refusal by the relay only before the link is made; later it is queued like other
    // game messages.
    if (tag == "ERR" && m_state == 10)
    {
        CLegacyNetConnectionManager::LogConnection(m_link, "the relay refused the partner link");
        LinkFailed();
        return;
    }
    // Checked before any tag is handled, because the code below dereferences ReadPing results
    // without testing them.
    if (control &&
        !(tag == "LINKED" ? LegacyNet::IsTagOnly(message) : LegacyNet::IsWellFormedControl(tag, message)))
    {
        ProtocolError(m_link, "a malformed " + tag);
        return;
    }
    if (tag == "LINKED")
    {
        if (m_state == 10)
        {
            // The relay now carries the traffic, so the matchmaking server is no longer needed.
            CloseServer();
            EnterState(13);
        }
    }
    else if (m_state < 13)
        ProtocolError(m_link, tag + " before the link was made");
    else if (tag == LegacyNet::PingTag && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Send(
            m_link, LegacyNet::WritePing(LegacyNet::PongTag, *LegacyNet::ReadPing(message)));
    else if (tag == LegacyNet::PongTag)
    {
        // Only the first pong of the test counts, so the ready message isn't sent twice.
        if (m_state != 14 || m_pongSeen)
            return;
        // Subtracting as doubles lets the result go negative, and the clamp below then logs 0
        // rather than converting a negative number to unsigned. 1500 microseconds round to "Ping:
        // 2".
        const double elapsedUs = static_cast<double>(LegacyNet::SteadyMicroseconds()) -
                                 static_cast<double>(LegacyNet::ReadPing(message)->EchoMicroseconds);
        CLogger::GetInstance()->Log("Ping: %u",
                                    static_cast<unsigned>(std::max(0.0, std::round(elapsedUs / 1000.0))));
        m_pongSeen = true;
        if (CLegacyNetConnectionManager::GetInstance())
            CLegacyNetConnectionManager::GetInstance()->Send(m_link, LegacyNet::WriteReady());
    }
    else if (tag == LegacyNet::ReadyTag)
        m_partnerReady = true;
    else if (tag == LegacyNet::ByeTag && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->End(m_link, ConnectionEnd_ReadError);
    else if (!control)
    {
        // Nothing limits how much a partner sends before the hand-over, so the inbox is capped and
        // the link ended when it is full.
        if (m_inbox.size() >= m_config.maxIncomingMessages)
        {
            CLegacyNetConnectionManager::LogConnection(m_link,
                                                       "more partner messages waiting than allowed; closing");
            if (CLegacyNetConnectionManager::GetInstance())
                CLegacyNetConnectionManager::GetInstance()->End(m_link, ConnectionEnd_Saturated);
            return;
        }
        m_inbox.emplace_back();
        m_inbox.back().MoveFrom(message);
    }
    // Pong and ready can arrive in either order; whichever comes second completes the test.
    if (m_state == 14 && m_pongSeen && m_partnerReady)
        EnterState(15);
}

void CLegacyMatchmakingClient_ZLT5::OnLegacyDisconnected(uint64_t connection, eConnectionEndReason reason)
{
    if (connection == m_server)
    {
        // The id is cleared first, so that ServerLost and whatever its invite callback calls find
        // no server connection.
        m_server = 0;
        m_greeted = false;
        ServerLost();
    }
    else if (connection == m_link)
    {
        // Only a link that was never made is retried. Once linked, a loss is final: state 12
        // during the latency test, 16 after both sides were ready.
        if (m_state == 10)
            LinkFailed();
        else if (m_state == 13 || m_state == 14)
            EnterState(12);
        else if (m_state == 15)
            EnterState(16);
    }
}

// Called when the link gets another delegate. If that is the queue's, the inbox goes in front of
// what the queue has received, keeping the partner's order; for any other delegate the waiting
// messages are discarded.
void CLegacyMatchmakingClient_ZLT5::OnLegacyDelegateDetached(uint64_t connection,
                                                             ILegacyConnectionDelegate* newDelegate)
{
    if (connection != m_link)
        return;
    // What the partner sent before the hand-over reaches the game through the queue.
    if (m_queue && newDelegate == m_queue->GetLegacyConnectionDelegate())
        m_queue->PrependReceived(std::move(m_inbox));
    m_inbox.clear();
    // From here on the client ignores link messages, and its destructor leaves the link open.
    m_handedOver = true;
}

void CLegacyMatchmakingClient_ZLT5::OpenLink()
{
    ++m_linkAttempts;
    // Both flags belong to one link; leftovers from an earlier attempt could complete the next
    // latency test too soon.
    m_pongSeen = false;
    m_partnerReady = false;
    EnterState(10);
    // An empty host or a zero port in the pairing falls back to the matchmaking server's, each
    // independently: host "" with port 5000 gives the server's host on port 5000.
    const std::string host = m_paired.LinkHost.empty() ? m_host : m_paired.LinkHost;
    const uint16_t port = m_paired.LinkPort == 0 ? m_port : m_paired.LinkPort;
    m_link = CLegacyNetConnectionManager::GetInstance()
                 ? CLegacyNetConnectionManager::GetInstance()->Connect(host, port, this)
                 : 0;
    if (!m_link)
        LinkFailed();
}

// Counts no attempt and decides no retry: state 11 waits, then Process compares m_linkAttempts
// with the limit.
void CLegacyMatchmakingClient_ZLT5::LinkFailed()
{
    if (m_link && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->Close(m_link, false);
    m_link = 0;
    EnterState(11);
}

void CLegacyMatchmakingClient_ZLT5::ServerLost()
{
    // No answer can come over a lost connection, so a pending invite query gets its empty list now
    // instead of at the timeout.
    if (m_invitesCallback)
        AnswerInvites({});
    // Idle states go to the retry wait, while a pending request fails. States from 10 on are
    // untouched, because the partner link doesn't depend on the server.
    if (m_state == 0 || m_state == 3)
        EnterState(1);
    else if (m_state == 7 || m_state == 8)
    {
        // Without this, the greeting of a later connection would send a request already reported
        // as failed.
        m_requestHeld = false;
        EnterState(9);
    }
}

// Changes no state itself; that is left to OnLegacyDisconnected.
void CLegacyMatchmakingClient_ZLT5::ProtocolError(uint64_t connection, const std::string& what)
{
    CLegacyNetConnectionManager::LogConnection(connection, "matchmaking: " + what + "; closing");
    if (CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->End(connection, ConnectionEnd_ReadError);
}

void CLegacyMatchmakingClient_ZLT5::AnswerInvites(const std::vector<std::string>& matchIds)
{
    // The member is emptied before the call, so the callback may start a new FindInvitedGames
    // without its new callback being erased. A moved-from std::function has no guaranteed content,
    // hence the explicit null.
    std::function<void(const std::vector<std::string>&)> callback = std::move(m_invitesCallback);
    m_invitesCallback = nullptr;
    if (callback)
        callback(matchIds);
}
