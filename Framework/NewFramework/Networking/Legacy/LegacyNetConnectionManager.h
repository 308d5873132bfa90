#pragma once

#include "Networking/Core/ConnectionCore.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class CNetMgrImpl;
struct GameTime;

// Hears from the legacy connections it is the delegate of. Every call comes on the main thread,
// from CLegacyNetConnectionManager::Process or SetConnectionDelegate, with no lock held.
class ILegacyConnectionDelegate
{
public:
    virtual ~ILegacyConnectionDelegate();

    virtual void OnLegacyConnected(uint64_t connection) {}
    // The message may be taken with MoveFrom.
    virtual void OnLegacyMessage(uint64_t connection, CNetworkMessage& message) = 0;
    virtual void OnLegacyDisconnected(uint64_t connection, eConnectionEndReason reason) {}
    virtual void OnLegacyDelegateAttached(uint64_t connection) {}
    virtual void OnLegacyDelegateDetached(uint64_t connection, ILegacyConnectionDelegate* newDelegate) {}
};

// The co-op link's connections: TCP connections on one "Net Connection" thread, whose events
// wait for Process on the main thread and then go to each connection's current delegate. A
// connection without a delegate keeps its events until one is set. One manager per process,
// reached through GetInstance.
class CLegacyNetConnectionManager
{
public:
    CLegacyNetConnectionManager();
    ~CLegacyNetConnectionManager();
    CLegacyNetConnectionManager(const CLegacyNetConnectionManager&) = delete;
    CLegacyNetConnectionManager& operator=(const CLegacyNetConnectionManager&) = delete;

    // Null while no manager lives.
    static CLegacyNetConnectionManager* GetInstance();

    uint64_t Connect(const std::string& host, uint16_t port, ILegacyConnectionDelegate* delegate);
    bool Send(uint64_t connection, const CNetworkMessage& message);
    // With flush, what is queued may still go out before the close.
    void Close(uint64_t connection, bool flush);
    // Ends the connection as if its peer had: for a peer that broke the protocol or overran a limit.
    void End(uint64_t connection, eConnectionEndReason reason);
    // Stops or restarts this side's keepalives, to play a partner that has gone silent.
    void SetSendKeepalives(uint64_t connection, bool enabled);
    // Tells the old delegate, then the new one; the events not yet delivered go to the new one.
    // Null detaches: the events then wait.
    void SetConnectionDelegate(uint64_t connection, ILegacyConnectionDelegate* delegate);
    // Drops every reference to the delegate; its connections keep their events.
    void ForgetDelegate(const ILegacyConnectionDelegate* delegate);

    // 0 closed, 1 connecting, 2 connected, 3 closing.
    int32_t GetState(uint64_t connection);
    // "Connecting to host:port", "Connected to host:port", or the name of the end reason.
    std::string GetStatusText(uint64_t connection);
    std::string GetRemoteAddress(uint64_t connection);
    // A log line about a connection of the manager there is: "(handle : host:port) text".
    static void LogConnection(uint64_t connection, const std::string& text);

    // Delivers what the connections brought since the last call, on the main thread.
    void Process(const GameTime& time);

private:
    struct SEvent
    {
        enum class eType
        {
            Connected,
            Message,
            Disconnected,
        };
        eType type;
        CNetworkMessage message;
        eConnectionEndReason reason = ConnectionEnd_None;
    };
    struct SLink
    {
        ILegacyConnectionDelegate* delegate = nullptr;
        std::deque<SEvent> waiting;
    };
    class CCollector;

    void Collect(uint64_t connection, SEvent&& event);
    void DeliverWaiting(uint64_t connection);

    std::unique_ptr<CNetMgrImpl> m_impl;
    std::shared_ptr<CCollector> m_collector;
    std::map<uint64_t, SLink> m_links;
};
