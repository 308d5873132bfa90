/*
 * Brings game clients together in pairs and passes their messages on over TCP. A client first says
 * HELLO on a matchmaking connection and is paired through the quick queue or a private match,
 * which gives both sides a token. It sends this token as JOIN on a new connection, and once both
 * sides have joined, what one sends goes to the other unread. The connection handlers and Tick,
 * which does the timed work, share their state under m_lock. Log lines are collected with Note
 * while the lock is held and written by FlushNotes after it is released.
 */
#include "coop_relay/CoopRelay.h"

#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <random>

namespace
{
// Connections of the core beyond the relay's own limit, so that a client over the limit can
// still be told ERR 5 before it is closed.
constexpr uint32_t RefusalHeadroom = 16;

// The numbers go to the clients in error replies, so changing one changes the protocol.
// Error_NotInvited and Error_MatchExpired leave the connection open; the others are sent through
// Refuse, which closes it.
enum eErrorCode : int32_t
{
    Error_Malformed = 1,
    Error_MatchInUse = 2,
    Error_NotInvited = 4,
    Error_ServerFull = 5,
    Error_BadToken = 6,
    Error_Pending = 7,
    Error_MatchExpired = 8,
    Error_TooManyLookups = 9,
};

// Tokens and player ids are never logged whole.
std::string Shortened(const std::string& secret)
{
    return secret.substr(0, 4) + "...";
}

// Four random words of eight hex digits make 32 characters. The zero padding keeps the length
// fixed: 0x1f becomes 0000001f.
std::string NewToken()
{
    std::random_device device;
    std::string token;
    for (int word = 0; word < 4; ++word)
        token += StringHelper::Format("%08x", static_cast<unsigned>(device()));
    return token;
}

// The whole text has to be a number, so "12x" and an empty text fail. The comparison with 0
// refuses negative values and also NaN, for which it is false.
bool ParseNumber(const std::string& text, double& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

// Fails on an empty text, on anything after the digits and on a value that does not fit T. For an
// unsigned T a minus sign fails as well.
template <typename T> bool ParseWhole(const std::string& text, T& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the last colon, since the host may contain colons itself: "::1:7000" gives the host
// "::1" and the port 7000. The host is stored before the port is checked, which does no harm
// because the caller drops the options on failure.
bool ParseListen(const std::string& text, SCoopRelayOptions& options)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    options.listenHost = text.substr(0, colon);
    return ParseWhole(text.substr(colon + 1), options.listenPort);
}

// "7:34" becomes game id 7 and sub id 34. The pair is added to the list, so the option can be
// repeated.
bool ParseVersion(const std::string& text, SCoopRelayOptions& options)
{
    const size_t colon = text.find(':');
    LegacyNet::SGameIds ids;
    if (colon == std::string::npos || !ParseWhole(text.substr(0, colon), ids.GameId) ||
        !ParseWhole(text.substr(colon + 1), ids.SubId))
        return false;
    options.acceptedVersions.push_back(ids);
    return true;
}

// Takes one fault per call; several are set by repeating the option. The returns assign and yield
// true in one expression: "delay-ms=250" stores 0.25 seconds and succeeds. An unknown name or a
// bad value gives false.
bool ParseFault(const std::string& text, SCoopRelayOptions& options)
{
    if (text == "refuse-version")
        return options.refuseVersion = true;
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string name = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    double ms = 0;
    if (name == "drop-link-after-ms" && ParseNumber(value, ms))
        return options.dropLinkAfterS = ms / 1000.0, true;
    if (name == "delay-ms" && ParseNumber(value, ms))
        return options.delayS = ms / 1000.0, true;
    if (name == "retry-lpg")
        return ParseWhole(value, options.retryLookups);
    return false;
}

// Seconds of at least one millisecond.
bool ParseSeconds(const std::string& text, double& out)
{
    return ParseNumber(text, out) && out >= 0.001;
}
} // namespace

std::string CoopRelayUsage()
{
    return "usage: coop_relay [--listen HOST:PORT] [--accept-version GAME:SUB]... [--max-connections N]\n"
           "                  [--token-ttl-s S] [--idle-timeout-s S] [--max-message-bytes N]\n"
           "                  [--max-backlog-bytes N] [--match-ttl-s S] [--exit-on-stdin-eof]\n"
           "                  [--fault drop-link-after-ms=N | delay-ms=N | retry-lpg=N | refuse-version]\n";
}

// Expects the arguments without the program name, which would be reported as an unknown option.
// Stops at the first mistake, sets error and returns nothing; on success error is left as it was.
std::optional<SCoopRelayOptions> ParseCoopRelayOptions(const std::vector<std::string>& arguments,
                                                       std::string& error)
{
    SCoopRelayOptions options;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& option = arguments[i];
        if (option == "--exit-on-stdin-eof")
        {
            options.exitOnStdinEof = true;
            continue;
        }
        // The name is looked up before the value is asked for, so an unknown option in last place
        // is called unknown and not short of a value. An option added here needs its own branch
        // below, or it ends up in ParseFault.
        static const std::vector<std::string> valued = {
            "--listen",         "--accept-version",    "--max-connections",   "--token-ttl-s",
            "--idle-timeout-s", "--max-message-bytes", "--max-backlog-bytes", "--match-ttl-s",
            "--fault"};
        if (std::find(valued.begin(), valued.end(), option) == valued.end())
        {
            error = "unknown option " + option;
            return std::nullopt;
        }
        if (i + 1 == arguments.size())
        {
            error = option + " needs a value";
            return std::nullopt;
        }
        // Moves the loop past the value, which is taken as it is even if it looks like an option.
        const std::string& value = arguments[++i];
        bool ok = false;
        if (option == "--listen")
            ok = ParseListen(value, options);
        else if (option == "--accept-version")
            ok = ParseVersion(value, options);
        else if (option == "--max-connections")
            ok = ParseWhole(value, options.maxConnections) && options.maxConnections > 0;
        else if (option == "--token-ttl-s")
            ok = ParseSeconds(value, options.tokenTtlS);
        else if (option == "--idle-timeout-s")
            ok = ParseSeconds(value, options.idleTimeoutS);
        else if (option == "--max-message-bytes")
            ok = ParseWhole(value, options.maxMessageBytes) && options.maxMessageBytes >= 16;
        else if (option == "--max-backlog-bytes")
            ok = ParseWhole(value, options.maxBacklogBytes) && options.maxBacklogBytes >= 1024;
        else if (option == "--match-ttl-s")
            ok = ParseSeconds(value, options.matchTtlS);
        else
            ok = ParseFault(value, options);
        if (!ok)
        {
            error = "bad value for " + option + ": " + value;
            return std::nullopt;
        }
    }
    // The defaults stand in for an empty list and are not added to a given one: a single
    // --accept-version 7:34 means that 3:5 is refused.
    if (options.acceptedVersions.empty())
        options.acceptedVersions = {{3, 5}, {7, 34}};
    return options;
}

CCoopRelay::CCoopRelay(SCoopRelayOptions options)
    : m_options(std::move(options)), m_delegate(std::make_shared<CForwardingConnectionDelegate>(*this))
{
    // The settings have to be in m_config before the manager is created from it.
    SNetworkConfig config;
    config.receiveTimeoutS = m_options.idleTimeoutS;
    // At most half the idle timeout, so that a quiet connection has a keepalive due before the
    // timeout runs out: a timeout of 10 s allows an interval of 5 s at most.
    config.keepaliveIntervalS = std::min(config.keepaliveIntervalS, m_options.idleTimeoutS / 2);
    config.maxMessageBytes = m_options.maxMessageBytes;
    config.maxOutgoingBacklogBytes = m_options.maxBacklogBytes;
    config.maxConnections = m_options.maxConnections + RefusalHeadroom;
    m_config.Set(config);
    m_manager = std::make_shared<CConnectionManager>(nullptr, nullptr, m_config);
}

// The manager's delegate refers back to this object, so the manager is shut down before the
// members go.
CCoopRelay::~CCoopRelay()
{
    Stop();
}

// Returns the port the manager reports for the listener, or 0 when listening failed, after logging
// it.
uint16_t CCoopRelay::Start()
{
    m_manager->StartNetworkThread();
    m_listener =
        m_manager->Listen(m_options.listenHost, m_options.listenPort, Transport::eKind::Tcp, m_delegate);
    const uint16_t port = m_listener ? m_manager->GetLocalPort(m_listener) : 0;
    if (port == 0)
        CLogger::GetInstance()->Log("coop_relay: cannot listen on %s:%u", m_options.listenHost,
                                    static_cast<unsigned>(m_options.listenPort));
    return port;
}

void CCoopRelay::Stop()
{
    m_manager->Shutdown();
}

// ---------------------------------------------------------------------------------------------
// What clients send

void CCoopRelay::OnConnectionAccepted(ConnectionHandle, ConnectionHandle connection)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Creates the entry for a client about to be refused as well. It stays until
        // OnConnectionEnded and counts towards the limit until then.
        SClient& client = m_clients[connection];
        client.openedAt = CCore::GetTime();
        client.remote = m_manager->GetRemoteAddress(connection);
        Note(StringHelper::Format("conn %llu from %s: accepted", static_cast<unsigned long long>(connection),
                                  client.remote));
        // The new client is already counted: with a limit of 2, the third makes the size 3 and is
        // refused.
        if (m_clients.size() > m_options.maxConnections)
            Refuse(connection, Error_ServerFull, "server full");
    }
    // Has to stay outside the block above, because FlushNotes takes m_lock itself and a std::mutex
    // cannot be locked twice by one thread.
    FlushNotes();
}

void CCoopRelay::OnMessageReceived(ConnectionHandle connection, CNetworkMessage& message)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A connection without an entry has its message ignored.
        const auto found = m_clients.find(connection);
        if (found != m_clients.end())
        {
            SClient& client = found->second;
            // The order of the tests matters. A linked connection comes first, as its messages
            // belong to the game and need not carry a tag. Others need a tag of at most 16
            // characters, and their role then decides. A connection that has joined but still
            // waits for its partner may not send anything: it falls through to the last branch and
            // is closed.
            if (client.role == eRole::Link && client.partner)
                Forward(connection, client, message);
            else if (const std::optional<std::string> tag = LegacyNet::PeekTag(message);
                     !tag || tag->size() > 16)
                Violation(connection, "a message without a tag");
            else if (client.role == eRole::New)
                OnFirstMessage(connection, client, *tag, message);
            else if (client.role == eRole::Matchmaking)
                OnMatchmaking(connection, client, *tag, message);
            else
                Violation(connection, *tag + " before the link was made");
        }
    }
    FlushNotes();
}

// Settles what the connection is for: JOIN makes it a link, HELLO a matchmaking connection.
// Neither role changes again, so a client needs a second connection for the link.
void CCoopRelay::OnFirstMessage(ConnectionHandle connection, SClient& client, const std::string& tag,
                                const CNetworkMessage& message)
{
    if (tag == "JOIN")
    {
        OnJoin(connection, client, message);
        return;
    }
    // Another tag and a HELLO that cannot be read both leave this empty and end in the same
    // violation.
    const std::optional<LegacyNet::SHello> hello =
        tag == "HELLO" ? LegacyNet::ReadHello(message) : std::nullopt;
    if (!hello)
    {
        Violation(connection, "the first message is not HELLO or JOIN");
        return;
    }
    // Leaving the role New also takes the connection out of the first message timeout in Tick. The
    // ids are kept because later requests have to repeat them.
    client.role = eRole::Matchmaking;
    client.ids = hello->Ids;
    // Refuses for any of three reasons: the refuse-version fault, another protocol version, or ids
    // that are not on the accepted list.
    if (m_options.refuseVersion || hello->Version != LegacyNet::ProtocolVersion ||
        !IsAcceptedVersion(hello->Ids))
    {
        Note(StringHelper::Format("conn %llu from %s: version %d:%d of protocol %u refused",
                                  static_cast<unsigned long long>(connection), client.remote,
                                  hello->Ids.GameId, hello->Ids.SubId,
                                  static_cast<unsigned>(hello->Version)));
        Send(connection, LegacyNet::WriteTagOnly("BADVER"));
        Close(connection);
        return;
    }
    Send(connection, LegacyNet::WriteHi());
}

void CCoopRelay::OnMatchmaking(ConnectionHandle connection, SClient& client, const std::string& tag,
                               const CNetworkMessage& message)
{
    if (tag == "PLZ")
        OnQuickMatch(connection, client, message);
    else if (tag == "CPM")
        OnCreateMatch(connection, client, message);
    else if (tag == "INV")
        OnInvite(connection, message);
    else if (tag == "FIG")
        OnFindInvited(connection, client, message);
    else if (tag == "LPG")
        OnLookForMatch(connection, client, message);
    else
        Violation(connection, "an unknown request " + tag);
}

// Matches by game ids alone; the choices and the rank of the request are logged but do not affect
// who is paired. A request whose ids differ from those of the HELLO counts as malformed.
void CCoopRelay::OnQuickMatch(ConnectionHandle connection, SClient& client, const CNetworkMessage& message)
{
    const std::optional<LegacyNet::SLookingForGame> request = LegacyNet::ReadLookingForGame(message);
    if (!request || !(request->Ids == client.ids))
    {
        Violation(connection, "a malformed PLZ");
        return;
    }
    // A second request while the first still waits closes the connection, so a client is in the
    // queue once at most.
    if (client.waitingQuick)
    {
        Refuse(connection, Error_Pending, "request already pending");
        return;
    }
    Note(StringHelper::Format("conn %llu from %s: looking for a game, choices 0x%08x, rank %g",
                              static_cast<unsigned long long>(connection), client.remote, request->ChoiceMask,
                              static_cast<double>(request->Rank)));
    // New clients join at the back, so the search from the front finds the one with the same ids
    // that has waited longest. That client becomes the host.
    for (auto waiting = m_quickQueue.begin(); waiting != m_quickQueue.end(); ++waiting)
    {
        // The entry exists, because OnConnectionEnded removes a client from the queue together
        // with its entry.
        SClient& other = m_clients[*waiting];
        if (other.ids == client.ids)
        {
            // Copied first, as erasing from the queue invalidates the iterator.
            const ConnectionHandle host = *waiting;
            m_quickQueue.erase(waiting);
            other.waitingQuick = false;
            Pair(host, connection, client.ids);
            return;
        }
    }
    // The flag and the place in the queue are set together here and cleared together when a
    // partner is found.
    client.waitingQuick = true;
    m_quickQueue.push_back(connection);
}

// The client picks the match id. One that is already in use gets an error and loses its
// connection; the existing match is not touched.
void CCoopRelay::OnCreateMatch(ConnectionHandle connection, SClient& client, const CNetworkMessage& message)
{
    const std::optional<LegacyNet::SCreatePrivateMatch> request = LegacyNet::ReadCreatePrivateMatch(message);
    if (!request || !(request->Ids == client.ids))
    {
        Violation(connection, "a malformed CPM");
        return;
    }
    if (m_matches.count(request->MatchId))
    {
        Refuse(connection, Error_MatchInUse, "match id in use");
        return;
    }
    // Starts with an empty invitation list, which OnLookForMatch reads as open to anyone who has
    // the id, until an INV names players.
    m_matches[request->MatchId] = {connection, client.ids, {}, CCore::GetTime() + m_options.matchTtlS};
    Note(StringHelper::Format("conn %llu from %s: private match %s created",
                              static_cast<unsigned long long>(connection), client.remote,
                              Shortened(request->MatchId)));
}

// Replaces the whole list, so a second INV has to name the earlier players again. An unknown
// match, or one that another connection created, is ignored without a reply.
void CCoopRelay::OnInvite(ConnectionHandle connection, const CNetworkMessage& message)
{
    const std::optional<LegacyNet::SInvite> invite = LegacyNet::ReadInvite(message);
    if (!invite)
    {
        Violation(connection, "a malformed INV");
        return;
    }
    const auto match = m_matches.find(invite->MatchId);
    if (match != m_matches.end() && match->second.creator == connection)
        match->second.invited = invite->PlayerIds;
}

void CCoopRelay::OnFindInvited(ConnectionHandle connection, SClient& client, const CNetworkMessage& message)
{
    const std::optional<std::string> playerId = LegacyNet::ReadFindInvitedGames(message);
    if (!playerId)
    {
        Violation(connection, "a malformed FIG");
        return;
    }
    // CountLookup has already replied and closed the connection when it returns false, so nothing
    // more may be sent here.
    if (!CountLookup(connection, client))
        return;
    // Holds at most MaxInvitedMatches ids; the rest are left out. With no invitation the empty
    // list is sent all the same.
    std::vector<std::string> invitedTo;
    for (const auto& [id, match] : m_matches)
        if (std::find(match.invited.begin(), match.invited.end(), *playerId) != match.invited.end() &&
            invitedTo.size() < LegacyNet::MaxInvitedMatches)
            invitedTo.push_back(id);
    Send(connection, LegacyNet::WriteInvited(invitedTo));
}

void CCoopRelay::OnLookForMatch(ConnectionHandle connection, SClient& client, const CNetworkMessage& message)
{
    const std::optional<LegacyNet::SLookForPrivateGame> request = LegacyNet::ReadLookForPrivateGame(message);
    if (!request || !(request->Ids == client.ids))
    {
        Violation(connection, "a malformed LPG");
        return;
    }
    if (!CountLookup(connection, client))
        return;
    const auto match = m_matches.find(request->MatchId);
    // An unknown match, the client's own match and a match of other game ids all get the same
    // RETRY, so the answer does not tell them apart. The first part serves the retry-lpg fault:
    // with 2, the first two lookups are put off whatever they ask for. The counter belongs to the
    // relay, not to a client.
    if (m_lookupRetries < m_options.retryLookups || match == m_matches.end() ||
        match->second.creator == connection || !(match->second.ids == client.ids))
    {
        ++m_lookupRetries;
        Send(connection, LegacyNet::WriteTagOnly("RETRY"));
        return;
    }
    const std::vector<std::string>& invited = match->second.invited;
    // The list is consulted when it has entries. A player who is not on it gets an error, but
    // keeps the connection, and the match stays open for others.
    if (!invited.empty() && std::find(invited.begin(), invited.end(), request->OwnId) == invited.end())
    {
        Send(connection, LegacyNet::WriteError(Error_NotInvited, "not invited"));
        return;
    }
    // Taken out before the erase, which invalidates the iterator. Removing the match first also
    // means that nobody else can find it.
    const ConnectionHandle host = match->second.creator;
    m_matches.erase(match);
    Pair(host, connection, client.ids);
}

void CCoopRelay::OnJoin(ConnectionHandle connection, SClient& client, const CNetworkMessage& message)
{
    const std::optional<LegacyNet::SJoin> join = LegacyNet::ReadJoin(message);
    if (!join)
    {
        Violation(connection, "a malformed JOIN");
        return;
    }
    // Set before the token is checked, so a JOIN that fails is no longer subject to the first
    // message timeout; it is closed by the refusal below.
    client.role = eRole::Link;
    const double now = CCore::GetTime();
    // Token 0 belongs to the host and token 1 to the joiner, so the token alone decides which side
    // this connection takes.
    for (auto& [number, pairing] : m_pairings)
        for (int side = 0; side < 2; ++side)
        {
            if (pairing.tokens[side] != join->Token)
                continue;
            // A token is good for one connection, until it expires, and with the ids of the
            // pairing. The break leaves the inner loop alone; the search goes on and ends in the
            // common refusal, whichever condition failed.
            if (pairing.links[side] || now > pairing.expiresAt || !(pairing.ids == join->Ids))
                break;
            pairing.links[side] = connection;
            client.pairing = number;
            Note(StringHelper::Format("conn %llu from %s: joined pairing %llu as the %s",
                                      static_cast<unsigned long long>(connection), client.remote,
                                      static_cast<unsigned long long>(number),
                                      side == 0 ? "host" : "joiner"));
            // True for the second side to arrive. The first gets no reply to its JOIN until then.
            if (pairing.links[1 - side])
            {
                const ConnectionHandle other = pairing.links[1 - side];
                // Both directions are set, as OnMessageReceived forwards by the sender's own
                // partner.
                client.partner = other;
                m_clients[other].partner = connection;
                // A value of 0 or more marks the pairing as linked; Tick takes a negative one as
                // still waiting.
                pairing.linkedAt = now;
                for (ConnectionHandle link : pairing.links)
                {
                    Send(link, LegacyNet::WriteTagOnly("LINKED"));
                    m_manager->SetForwardKeepalives(link, true);
                }
                Note(StringHelper::Format("pairing %llu: linked conn %llu and conn %llu",
                                          static_cast<unsigned long long>(number),
                                          static_cast<unsigned long long>(pairing.links[0]),
                                          static_cast<unsigned long long>(pairing.links[1])));
            }
            return;
        }
    Note(StringHelper::Format("conn %llu from %s: token %s unknown, expired or used",
                              static_cast<unsigned long long>(connection), client.remote,
                              Shortened(join->Token)));
    Refuse(connection, Error_BadToken, "token invalid or expired");
}

// With the delay-ms fault the message is moved into the queue and sent later by Tick. The delay is
// the same for all messages, so the queue stays in order of due time.
void CCoopRelay::Forward(ConnectionHandle from, const SClient& client, CNetworkMessage& message)
{
    if (m_options.delayS > 0)
        m_held.push_back({CCore::GetTime() + m_options.delayS, client.partner, std::move(message)});
    else if (!m_manager->Send(client.partner, message))
        Note(StringHelper::Format("conn %llu: the partner's backlog is full; closing the link",
                                  static_cast<unsigned long long>(from)));
}

void CCoopRelay::OnConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_clients.find(connection);
        if (found != m_clients.end())
        {
            // A copy, because the erase on the next line destroys the entry and the role and
            // pairing are needed after it.
            const SClient client = found->second;
            m_clients.erase(found);
            // Removes the other traces of the client, so that nobody is paired with a closed
            // connection. A pairing already made is left alone when a matchmaking connection ends,
            // as its tokens are still to be used on new connections.
            std::erase(m_quickQueue, connection);
            CloseMatchesOf(connection);
            if (client.role == eRole::Link)
            {
                Note(StringHelper::Format("conn %llu from %s: link ended (%s)",
                                          static_cast<unsigned long long>(connection), client.remote,
                                          ConnectionEndReasonToString(reason)));
                // The first side to end closes the other and erases the pairing. When the end of
                // the other side is reported, nothing is found here and no more is done.
                const auto pairing = m_pairings.find(client.pairing);
                if (pairing != m_pairings.end())
                {
                    for (ConnectionHandle link : pairing->second.links)
                        if (link && link != connection)
                            Close(link);
                    m_pairings.erase(pairing);
                }
            }
        }
    }
    FlushNotes();
}

// ---------------------------------------------------------------------------------------------
// Rules

bool CCoopRelay::IsAcceptedVersion(const LegacyNet::SGameIds& ids) const
{
    return std::find(m_options.acceptedVersions.begin(), m_options.acceptedVersions.end(), ids) !=
           m_options.acceptedVersions.end();
}

// Counts FIG and LPG requests together in a sliding window. Times that are LookupWindowS old or
// older drop out first; if MaxLookups are still left, this request is one too many and the
// connection is refused. False means that the reply has been sent and the caller has to return.
bool CCoopRelay::CountLookup(ConnectionHandle connection, SClient& client)
{
    const double now = CCore::GetTime();
    while (!client.lookups.empty() && now - client.lookups.front() >= LookupWindowS)
        client.lookups.pop_front();
    if (client.lookups.size() >= MaxLookups)
    {
        Note(StringHelper::Format("conn %llu from %s: more than %zu lookups within %g s; closing",
                                  static_cast<unsigned long long>(connection), client.remote, MaxLookups,
                                  LookupWindowS));
        Refuse(connection, Error_TooManyLookups, "too many lookups");
        return false;
    }
    client.lookups.push_back(now);
    return true;
}

// The callers have already taken the match or the queue entry away. The pairing holds no
// connections at first: host and joiner here are the matchmaking ones, and the links are filled in
// by OnJoin.
void CCoopRelay::Pair(ConnectionHandle host, ConnectionHandle joiner, const LegacyNet::SGameIds& ids)
{
    // The number goes up for each pairing, so the number kept by an old link never leads to a
    // newer pairing.
    SPairing& pairing = m_pairings[++m_lastPairing];
    pairing.ids = ids;
    // One deadline for both tokens: the two sides have to join within tokenTtlS of this moment.
    pairing.expiresAt = CCore::GetTime() + m_options.tokenTtlS;
    pairing.tokens[0] = NewToken();
    pairing.tokens[1] = NewToken();
    // Private matches that either side still has open are dropped, so that a third client cannot
    // be paired with someone who already has a partner.
    CloseMatchesOf(host);
    CloseMatchesOf(joiner);
    Send(host,
         LegacyNet::WritePaired({.IsHost = true, .LinkHost = "", .LinkPort = 0, .Token = pairing.tokens[0]}));
    Send(joiner, LegacyNet::WritePaired(
                     {.IsHost = false, .LinkHost = "", .LinkPort = 0, .Token = pairing.tokens[1]}));
    Note(StringHelper::Format(
        "pairing %llu: conn %llu hosts, conn %llu joins", static_cast<unsigned long long>(m_lastPairing),
        static_cast<unsigned long long>(host), static_cast<unsigned long long>(joiner)));
}

// The creator is not told, unlike when a match expires in Tick.
void CCoopRelay::CloseMatchesOf(ConnectionHandle creator)
{
    std::erase_if(m_matches, [creator](const auto& entry) { return entry.second.creator == creator; });
}

// Has to be called regularly, as timeouts, expiry and delayed messages happen nowhere else. How
// often it runs sets how exactly they are kept.
void CCoopRelay::Tick()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const double now = CCore::GetTime();
        for (auto& [connection, client] : m_clients)
            if (client.role == eRole::New && now - client.openedAt >= FirstMessageS)
            {
                Note(StringHelper::Format("conn %llu from %s: nothing valid within %g s; closing",
                                          static_cast<unsigned long long>(connection), client.remote,
                                          FirstMessageS));
                // The entry remains until the end is reported, so without a new start time each
                // further call would close and log it again.
                client.openedAt = now; // closed once
                Close(connection);
            }
        for (auto match = m_matches.begin(); match != m_matches.end();)
            if (now >= match->second.expiresAt)
            {
                Note(StringHelper::Format("private match %s expired unpaired", Shortened(match->first)));
                Send(match->second.creator, LegacyNet::WriteError(Error_MatchExpired, "match expired"));
                // The erase returns the next entry, which is why the loop header does not advance.
                match = m_matches.erase(match);
            }
            else
                ++match;
        for (auto& [number, pairing] : m_pairings)
        {
            const bool waiting = pairing.linkedAt < 0;
            if (waiting && now > pairing.expiresAt)
            {
                // The partner never came: whoever waits goes, and the tokens are spent.
                for (ConnectionHandle& link : pairing.links)
                    if (link)
                        Close(link);
                pairing.tokens[0] = pairing.tokens[1] = "";
                // Keeps this branch from being taken again while the entry waits for its link to
                // end.
                pairing.expiresAt = std::numeric_limits<double>::infinity();
            }
            else if (!waiting && m_options.dropLinkAfterS &&
                     now - pairing.linkedAt >= *m_options.dropLinkAfterS)
            {
                Note(StringHelper::Format("pairing %llu: link dropped (fault)",
                                          static_cast<unsigned long long>(number)));
                for (ConnectionHandle link : pairing.links)
                    Close(link);
                // The time since the link then comes out as minus infinity, which never reaches
                // the limit, so the drop happens once. The pairing still counts as linked, as the
                // value is not negative, and OnConnectionEnded removes it.
                pairing.linkedAt = std::numeric_limits<double>::infinity();
            }
        }
        // Removes spent pairings that nobody joined. Where one side was waiting, the entry stays
        // for OnConnectionEnded to erase; linked pairings are not touched either.
        std::erase_if(m_pairings,
                      [](const auto& entry)
                      {
                          return entry.second.linkedAt < 0 && entry.second.tokens[0].empty() &&
                                 !entry.second.links[0] && !entry.second.links[1];
                      });
        // The front is due first, so the loop can stop at the first message whose time has not
        // come.
        while (!m_held.empty() && m_held.front().due <= now)
        {
            m_manager->Send(m_held.front().to, m_held.front().message);
            m_held.pop_front();
        }
    }
    FlushNotes();
}

// ---------------------------------------------------------------------------------------------
// Replies and closing

void CCoopRelay::Refuse(ConnectionHandle connection, int32_t code, const std::string& text)
{
    // The reply is handed over before the disconnect, as afterwards there is no connection to send
    // it on.
    Send(connection, LegacyNet::WriteError(code, text));
    Close(connection);
}

// The exact reason goes to the log; the client is told no more than "malformed request".
void CCoopRelay::Violation(ConnectionHandle connection, const std::string& what)
{
    Note(StringHelper::Format("conn %llu from %s: %s; closing", static_cast<unsigned long long>(connection),
                              RemoteOf(connection), what));
    Refuse(connection, Error_Malformed, "malformed request");
}

// Removes nothing from the relay's own state. The entry, the queue place, the matches and the
// pairing are cleared when the manager reports the end to OnConnectionEnded.
void CCoopRelay::Close(ConnectionHandle connection)
{
    m_manager->Disconnect(connection, true);
}

void CCoopRelay::Send(ConnectionHandle connection, const CNetworkMessage& message)
{
    m_manager->Send(connection, message);
}

std::string CCoopRelay::RemoteOf(ConnectionHandle connection) const
{
    const auto found = m_clients.find(connection);
    // The question mark stands in for a connection whose entry is already gone.
    return found == m_clients.end() ? "?" : found->second.remote;
}

// Expects the caller to hold m_lock, which guards m_notes, and does no logging itself.
void CCoopRelay::Note(const std::string& line)
{
    m_notes.push_back(line);
}

// Must be called without m_lock. The lines are swapped out under the lock and written after it, so
// slow log output does not hold up the handlers.
void CCoopRelay::FlushNotes()
{
    std::vector<std::string> notes;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        notes.swap(m_notes);
    }
    // Passed as an argument and not as the format, because a line can contain text from a client,
    // and a percent sign in it has to be printed as it is.
    for (const std::string& line : notes)
        CLogger::GetInstance()->Log("%s", line);
}
