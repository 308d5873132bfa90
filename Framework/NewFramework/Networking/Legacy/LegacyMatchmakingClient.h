#pragma once

#include "Networking/Core/NetworkConfig.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetMessages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CLegacyNetworkQueue;
struct GameTime;

// The co-op lobby's way to a partner: a connection to the matchmaking server, a request (quick
// match, create or look for a private match), then a partner link through the server's relay,
// its latency test, and the hand-over of the link to the network queue. Main thread only; the
// timers run on the frame time given to Process.
//
// States: 0 connecting, 1 waiting to retry the server, 2 server unreachable or version refused,
// 3 connected to the server, 7 request sent, 8 waiting to send it again, 9 request failed,
// 10 connecting to the partner, 11 waiting to retry the partner, 12 partner link failed,
// 13 linked, 14 latency test running, 15 ready, 16 partner disconnected (4 to 6 are never used).
class CLegacyMatchmakingClient_ZLT5 : public ILegacyConnectionDelegate
{
public:
    // "host" or "host:port"; empty: the build's default server, or the override. Without a port,
    // the matchmaking profile's.
    CLegacyMatchmakingClient_ZLT5(CLegacyNetworkQueue* queue, const std::string& serverName);
    // Closes the server connection; the partner link only when it was not handed over.
    ~CLegacyMatchmakingClient_ZLT5() override;
    CLegacyMatchmakingClient_ZLT5(const CLegacyMatchmakingClient_ZLT5&) = delete;
    CLegacyMatchmakingClient_ZLT5& operator=(const CLegacyMatchmakingClient_ZLT5&) = delete;

    // The server of an empty server name from now on (the launcher's --matchmaking); empty
    // restores the build's default.
    static void SetDefaultServerOverride(const std::string& server);
    // Whether any client lives: a lobby or a co-op link is meeting its partner.
    static bool AnyAlive();
    // Host and port of a server name; nothing for a malformed one.
    static std::optional<std::pair<std::string, uint16_t>> ParseServer(const std::string& server);

    void Connect();
    void LookForQuickMatch(uint32_t choiceMask, float rank);
    void CreatePrivateMatch(const std::string& matchId);
    void InvitePlayersToMatch(const std::string& matchId, const std::vector<std::string>& playerIds);
    // Called once from Process with the invited match ids; empty when the server connection ends
    // or no answer comes in time. A new call replaces an unanswered one.
    void FindInvitedGames(const std::string& playerId,
                          std::function<void(const std::vector<std::string>&)> callback);
    void LookForPrivateGame(const std::string& ownId, const std::string& matchId);

    void Process(const GameTime& time);
    int32_t GetState() const { return m_state; }
    bool IsHost() const { return m_isHost; }
    bool HasFailed() const { return m_versionRefused; }
    // The partner link once the partner is ready (state 15); 0 before.
    uint64_t GetPlayerConnection() const { return m_state == 15 ? m_link : 0; }
    // The oldest message the partner sent before the hand-over.
    bool ReceiveMessage(CNetworkMessage& out);

    // ILegacyConnectionDelegate
    void OnLegacyConnected(uint64_t connection) override;
    void OnLegacyMessage(uint64_t connection, CNetworkMessage& message) override;
    void OnLegacyDisconnected(uint64_t connection, eConnectionEndReason reason) override;
    void OnLegacyDelegateDetached(uint64_t connection, ILegacyConnectionDelegate* newDelegate) override;

private:
    void EnterState(int32_t state);
    void OpenServer();
    // A new server connection, the state left as it is.
    void DialServer();
    void CloseServer();
    // Sends the request now, or holds it until the server greets the client.
    void Request(CNetworkMessage request);
    void OnServerMessage(const std::string& tag, CNetworkMessage& message);
    void OnLinkMessage(const std::string& tag, CNetworkMessage& message);
    void OpenLink();
    void LinkFailed();
    void ServerLost();
    void ProtocolError(uint64_t connection, const std::string& what);
    void AnswerInvites(const std::vector<std::string>& matchIds);

    CLegacyNetworkQueue* m_queue;
    std::string m_host;
    uint16_t m_port = 0;
    SNetworkConfig m_config;
    LegacyNet::SGameIds m_ids;

    int32_t m_state = 0;
    double m_stateTime = 0.0;
    bool m_versionRefused = false;
    bool m_greeted = false;
    uint32_t m_connectAttempts = 0;
    uint32_t m_requestAttempts = 0;
    uint32_t m_linkAttempts = 0;
    uint64_t m_server = 0;
    std::optional<CNetworkMessage> m_request;
    bool m_requestHeld = false;

    bool m_isHost = false;
    LegacyNet::SPaired m_paired;
    uint64_t m_link = 0;
    bool m_handedOver = false;
    bool m_pongSeen = false;
    bool m_partnerReady = false;
    uint32_t m_pingSequence = 0;
    std::deque<CNetworkMessage> m_inbox;

    std::function<void(const std::vector<std::string>&)> m_invitesCallback;
    double m_invitesWait = 0.0;
};
