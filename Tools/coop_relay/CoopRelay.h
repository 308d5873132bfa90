#pragma once

#include "Networking/Core/ConnectionManager.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/Legacy/LegacyNetMessages.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What a relay is told on its command line.
struct SCoopRelayOptions
{
    std::string listenHost = "127.0.0.1";
    uint16_t listenPort = 2337;
    // Empty: profile 1 (3:5) and profile 0 (7:34).
    std::vector<LegacyNet::SGameIds> acceptedVersions;
    uint32_t maxConnections = 256;
    double tokenTtlS = 30.0;
    double idleTimeoutS = 30.0;
    uint32_t maxMessageBytes = 65536;
    uint32_t maxBacklogBytes = 1048576;
    double matchTtlS = 600.0;
    bool exitOnStdinEof = false;
    // Faults for tests: links dropped this long after they are made, frames held this long,
    // lookups for private games answered RETRY this many times, every version refused.
    std::optional<double> dropLinkAfterS;
    double delayS = 0.0;
    uint32_t retryLookups = 0;
    bool refuseVersion = false;
};

// The options of the command line; nothing, with the reason, for a bad one.
std::optional<SCoopRelayOptions> ParseCoopRelayOptions(const std::vector<std::string>& arguments,
                                                       std::string& error);
std::string CoopRelayUsage();

// The co-op matchmaking server and partner relay: clients meet on one TCP port, say HELLO to be
// matched (a quick match, or a private match by its id) and then JOIN with their pairing token on
// a second connection, whose frames the relay passes to the partner's unchanged and in order.
// Anything a client sends is checked; a client that breaks the rules loses its own connection
// and nobody else's.
//
// The connection manager calls in on its network thread; Tick runs the timers from any other.
// Destroyed in any state, the relay stops that thread first.
class CCoopRelay : public IConnectionDelegate
{
public:
    // Lookups (FIG and LPG) one connection may make in LookupWindowS.
    static constexpr size_t MaxLookups = 20;
    static constexpr double LookupWindowS = 10.0;
    // How long a new connection has to say HELLO or JOIN.
    static constexpr double FirstMessageS = 10.0;

    explicit CCoopRelay(SCoopRelayOptions options);
    ~CCoopRelay() override;

    // Listens; the bound port, or 0 with a log line.
    uint16_t Start();
    void Stop();
    // Match and token expiry, connections that never said who they are, the link faults.
    void Tick();

    // IConnectionDelegate, on the network thread
    void OnConnectionAccepted(ConnectionHandle listener, ConnectionHandle connection) override;
    void OnMessageReceived(ConnectionHandle connection, CNetworkMessage& message) override;
    void OnConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason) override;

private:
    enum class eRole
    {
        New,
        Matchmaking,
        Link,
    };
    struct SClient
    {
        eRole role = eRole::New;
        double openedAt = 0.0;
        std::string remote;
        LegacyNet::SGameIds ids;
        bool waitingQuick = false;
        std::deque<double> lookups;
        // A link: its pairing, and the partner's link once both joined.
        uint64_t pairing = 0;
        ConnectionHandle partner = 0;
    };
    struct SMatch
    {
        ConnectionHandle creator = 0;
        LegacyNet::SGameIds ids;
        std::vector<std::string> invited;
        double expiresAt = 0.0;
    };
    struct SPairing
    {
        LegacyNet::SGameIds ids;
        std::string tokens[2]; // host, joiner
        ConnectionHandle links[2] = {0, 0};
        double expiresAt = 0.0;
        double linkedAt = -1.0;
    };
    struct SHeldFrame
    {
        double due;
        ConnectionHandle to;
        CNetworkMessage message;
    };

    void OnFirstMessage(ConnectionHandle connection, SClient& client, const std::string& tag,
                        const CNetworkMessage& message);
    void OnMatchmaking(ConnectionHandle connection, SClient& client, const std::string& tag,
                       const CNetworkMessage& message);
    void OnQuickMatch(ConnectionHandle connection, SClient& client, const CNetworkMessage& message);
    void OnCreateMatch(ConnectionHandle connection, SClient& client, const CNetworkMessage& message);
    void OnInvite(ConnectionHandle connection, const CNetworkMessage& message);
    void OnFindInvited(ConnectionHandle connection, SClient& client, const CNetworkMessage& message);
    void OnLookForMatch(ConnectionHandle connection, SClient& client, const CNetworkMessage& message);
    void OnJoin(ConnectionHandle connection, SClient& client, const CNetworkMessage& message);
    void Forward(ConnectionHandle from, const SClient& client, CNetworkMessage& message);

    bool IsAcceptedVersion(const LegacyNet::SGameIds& ids) const;
    // Counts a lookup; false (with ERR 9 and the connection closing) when there were too many.
    bool CountLookup(ConnectionHandle connection, SClient& client);
    void Pair(ConnectionHandle host, ConnectionHandle joiner, const LegacyNet::SGameIds& ids);
    void CloseMatchesOf(ConnectionHandle creator);
    // ERR with the code and text, then the connection closes once it has gone out.
    void Refuse(ConnectionHandle connection, int32_t code, const std::string& text);
    // A broken rule: logged, ERR 1, closed.
    void Violation(ConnectionHandle connection, const std::string& what);
    void Close(ConnectionHandle connection);
    void Send(ConnectionHandle connection, const CNetworkMessage& message);
    // Logged once the relay's lock is released.
    void Note(const std::string& line);
    void FlushNotes();
    std::string RemoteOf(ConnectionHandle connection) const;

    const SCoopRelayOptions m_options;
    CNetworkConfig m_config;
    std::shared_ptr<CConnectionManager> m_manager;
    const std::shared_ptr<CForwardingConnectionDelegate> m_delegate;
    ConnectionHandle m_listener = 0;

    std::mutex m_lock;
    std::map<ConnectionHandle, SClient> m_clients;
    std::deque<ConnectionHandle> m_quickQueue;
    std::map<std::string, SMatch> m_matches;
    std::map<uint64_t, SPairing> m_pairings;
    uint64_t m_lastPairing = 0;
    uint32_t m_lookupRetries = 0;
    std::deque<SHeldFrame> m_held;
    std::vector<std::string> m_notes;
};
