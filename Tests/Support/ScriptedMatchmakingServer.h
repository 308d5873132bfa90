#pragma once

#include "Networking/Core/ConnectionManager.h"
#include "Networking/Core/NetworkMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A matchmaking server and relay that plays a script, on its own network thread: what it answers
// to a message of a tag (nothing for a tag it has no rule for), and what it was sent. Its rules run
// on that thread; destroyed in any state, it waits for the rule that runs and stops the thread.
class CScriptedServer : public IConnectionDelegate
{
public:
    using Replies = std::vector<CNetworkMessage>;
    using Script = std::map<std::string, std::function<Replies(const CNetworkMessage&)>>;

    explicit CScriptedServer(Script script);
    ~CScriptedServer() override;

    // The loopback port it listens on.
    uint16_t Listen();
    void OnMessageReceived(ConnectionHandle connection, CNetworkMessage& message) override;
    void OnConnectionEnded(ConnectionHandle, eConnectionEndReason) override;
    std::vector<CNetworkMessage> Received(const std::string& tag);
    int Ended();

private:
    const Script m_script;
    std::shared_ptr<CConnectionManager> m_manager;
    const std::shared_ptr<CForwardingConnectionDelegate> m_delegate;
    std::mutex m_lock;
    std::vector<CNetworkMessage> m_received;
    int m_ended = 0;
};

// One reply.
CScriptedServer::Replies Reply(CNetworkMessage message);

// The server's pairing answer with this token, this side hosting or not.
CNetworkMessage Paired(const std::string& token, bool host = true);

// A pairing token of the length the client takes.
inline const std::string PairingToken(32, 'a');

// The script of a server that greets, pairs (hosting or not) on any of the requests, links,
// answers the latency test with the messages given, then says the partner is ready.
CScriptedServer::Script PairingScript(bool host, std::vector<CNetworkMessage> partnerMessages);
