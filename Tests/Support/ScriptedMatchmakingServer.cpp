/*
 * Answers a client from a table of rules keyed by message tag, and keeps what it received for the
 * test to read. Messages arrive on the manager's network thread while the test asks from its own,
 * so the record and the count of ended connections share one lock. The script is const and needs
 * none. The free functions build replies and a ready-made pairing script.
 */
#include "Support/ScriptedMatchmakingServer.h"

#include "Networking/Legacy/LegacyNetMessages.h"
#include "Support/TaggedMessages.h"

CScriptedServer::CScriptedServer(Script script)
    : m_script(std::move(script)), m_manager(std::make_shared<CConnectionManager>(nullptr, nullptr)),
      m_delegate(std::make_shared<CForwardingConnectionDelegate>(*this))
{
    // Started in the body, when the members the callbacks use have all been constructed.
    m_manager->StartNetworkThread();
}

CScriptedServer::~CScriptedServer()
{
    // Stops the callbacks before the lock and the record they use are destroyed.
    m_manager->Shutdown();
}

uint16_t CScriptedServer::Listen()
{
    // Port 0 lets the system pick a free port, so the real number has to be read back.
    return m_manager->GetLocalPort(m_manager->Listen("127.0.0.1", 0, Transport::eKind::Tcp, m_delegate));
}

void CScriptedServer::OnMessageReceived(ConnectionHandle connection, CNetworkMessage& message)
{
    const std::string tag = LegacyNet::PeekTag(message).value_or("");
    {
        // Recorded before the reply is sent, so a client that has its answer can count on Received
        // holding the request. The lock ends before the rule runs, which lets a rule call Received
        // or Ended without deadlock.
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.push_back(message);
    }
    const auto rule = m_script.find(tag);
    if (rule == m_script.end())
        return;
    for (const CNetworkMessage& reply : rule->second(message))
        m_manager->Send(connection, reply);
}

void CScriptedServer::OnConnectionEnded(ConnectionHandle, eConnectionEndReason)
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_ended;
}

std::vector<CNetworkMessage> CScriptedServer::Received(const std::string& tag)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return MessagesOfTag(m_received, tag);
}

int CScriptedServer::Ended()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ended;
}

CScriptedServer::Replies Reply(CNetworkMessage message)
{
    // A braced list would copy the message out of its const elements; push_back moves it.
    CScriptedServer::Replies replies;
    replies.push_back(std::move(message));
    return replies;
}

CNetworkMessage Paired(const std::string& token, bool host)
{
    return LegacyNet::WritePaired({.IsHost = host, .LinkHost = "", .LinkPort = 0, .Token = token});
}

CScriptedServer::Script PairingScript(bool host, std::vector<CNetworkMessage> partnerMessages)
{
    const auto pair = [host](const CNetworkMessage&) { return Reply(Paired(PairingToken, host)); };
    return {{"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteHi()); }},
            {"PLZ", pair},
            {"CPM", pair},
            {"LPG", pair},
            {"JOIN", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteTagOnly("LINKED")); }},
            {"PING", [partnerMessages](const CNetworkMessage& ping)
             {
                 // The order matters: pong first, then the partner's messages, then ready. Two
                 // partner messages make four replies, and another PING gets the whole sequence
                 // again. The messages are captured by value because the rule runs long after
                 // PairingScript has returned.
                 CScriptedServer::Replies replies;
                 replies.push_back(LegacyNet::WritePing(LegacyNet::PongTag, *LegacyNet::ReadPing(ping)));
                 replies.insert(replies.end(), partnerMessages.begin(), partnerMessages.end());
                 replies.push_back(LegacyNet::WriteReady());
                 return replies;
             }}};
}
