#pragma once

#include "Networking/Core/ConnectionDelegate.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/Core/NetworkMessage.h"
#include "Networking/Core/Transport.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The engine under the realtime connection managers: one network thread running the sockets,
// a table of connections and listeners, and the list of things that happened on them (pending
// actions) waiting to be delivered to their delegates.
//
// Every public operation may be called from any thread and never waits on the network; work is
// handed to the network thread. Delegates are called from ProcessPendingActions, or from the
// network thread itself while actions are processed there, and never with a lock held.
class CConnectionCore : private Transport::ITransportOwner
{
public:
    CConnectionCore(std::string threadName, int32_t threadId, CNetworkConfig& config);
    ~CConnectionCore() override;
    CConnectionCore(const CConnectionCore&) = delete;
    CConnectionCore& operator=(const CConnectionCore&) = delete;

    // False when a network thread runs already.
    bool StartThread();
    // Ends every open connection as a local close, stops the network thread and waits for it.
    // Does nothing on the network thread itself.
    void Shutdown();
    // Halts the network thread before it touches another socket; the time spent halted does not
    // count against any connection's time-outs.
    void Suspend();
    void Resume();
    bool IsSuspended() const;

    // True by default: the network thread delivers pending actions itself. False leaves them to
    // ProcessPendingActions.
    void SetProcessActionsOnNetworkThread(bool onNetworkThread);
    void ProcessPendingActions();

    ConnectionHandle Connect(const std::string& host, uint16_t port, Transport::eKind kind,
                             std::shared_ptr<IConnectionDelegate> delegate);
    // Port 0 takes a free port; GetLocalPort tells which.
    ConnectionHandle Listen(const std::string& bindAddress, uint16_t port, Transport::eKind kind,
                            std::shared_ptr<IConnectionDelegate> delegate);
    uint16_t GetLocalPort(ConnectionHandle listener);
    // A new connection to where an ended one went. Once established it takes over the ended
    // connection's delegate and unsent messages, provided that ended within the reconnect window.
    ConnectionHandle Reconnect(ConnectionHandle previous);
    // Copies the message onto the connection's outgoing queue.
    bool Send(ConnectionHandle connection, const CNetworkMessage& message);
    // With flush, what is queued may still go out (for up to a second) before the close.
    void Disconnect(ConnectionHandle connection, bool flush);
    // Ends the connection at once with that reason, as its transport would: for a peer that broke
    // the protocol or overran a limit.
    void End(ConnectionHandle connection, eConnectionEndReason reason);
    void SetDelegate(ConnectionHandle connection, std::shared_ptr<IConnectionDelegate> delegate);
    // Ends every connection of the delegate now and never calls it again.
    void RemoveDelegate(const IConnectionDelegate* delegate);

    eConnectionState GetState(ConnectionHandle connection);
    eConnectionEndReason GetEndReason(ConnectionHandle connection);
    // "host:port" of the peer, "" when unknown.
    std::string GetRemoteAddress(ConnectionHandle connection);
    // Stops or restarts this side's keepalives, to play a peer that has gone silent.
    void SetSendKeepalives(ConnectionHandle connection, bool enabled);
    // TCP only: the connection's keepalives arrive as empty messages, an empty message sent is a
    // keepalive frame, and none of this side's own are sent, so that a relay passes each peer's
    // keepalives (and its silence) on to the other.
    void SetForwardKeepalives(ConnectionHandle connection, bool enabled);

protected:
    // Once for every connection that ends, on the thread that ended it, with no lock held.
    virtual void ConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason) {}

private:
    struct SConnection;
    struct SAction;
    class CHandOverMemory;
    template <typename T> struct SHandOverAllocator;
    struct SHandOverHandler;
    using ConnectionPtr = std::shared_ptr<SConnection>;

    // Transport::ITransportOwner
    const SNetworkConfig& GetConfig() override;
    bool IsOnNetworkThread() const override;
    void OnTransportEstablished(ConnectionHandle connection, const std::string& remoteAddress) override;
    bool OnTransportMessage(ConnectionHandle connection, std::vector<uint8_t>&& message) override;
    void OnTransportWritten(ConnectionHandle connection, size_t messageBytes,
                            std::vector<std::vector<uint8_t>>& written) override;
    void OnTransportEnded(ConnectionHandle connection, eConnectionEndReason reason) override;
    void OnTcpAccepted(ConnectionHandle listener, boost::asio::ip::tcp::socket&& socket) override;
    std::shared_ptr<Transport::CUdpTransport> OnUdpHello(ConnectionHandle listener,
                                                         std::shared_ptr<boost::asio::ip::udp::socket> socket,
                                                         const boost::asio::ip::udp::endpoint& remote,
                                                         uint32_t connectionId, uint32_t sequence) override;

    Transport::ITransportOwner& Owner() { return *this; }

    void ThreadMain();
    void ArmTick();
    void OnTick();
    void RestartTimers();
    void CloseEverything();

    ConnectionHandle Open(const ConnectionPtr& connection);
    ConnectionPtr Find(ConnectionHandle connection);
    ConnectionPtr FindLocked(ConnectionHandle connection) const;
    // A copy of the configuration, taken again whenever the source has changed.
    struct SConfigSnapshot
    {
        SNetworkConfig values;
        uint64_t version;
        explicit SConfigSnapshot(const CNetworkConfig& source)
            : values(source.Get()), version(source.GetVersion())
        {
        }
        const SNetworkConfig& Refresh(const CNetworkConfig& source);
    };

    void PushActionLocked(SAction&& action);
    void MarkEndedLocked(SConnection& connection, eConnectionEndReason reason);
    // A copy of the message's bytes at the end of the connection's outgoing queue, in a spare
    // buffer when it has one.
    void CopyIntoOutboundLocked(SConnection& connection, const CNetworkMessage& message);
    // Asks the network thread for a HandOver, in the connection's own handler memory.
    void PostHandOver(const ConnectionPtr& connection);
    // Moves what callers sent to the transport, on the network thread.
    void HandOver(const ConnectionPtr& connection);
    void EndNow(const ConnectionPtr& connection, eConnectionEndReason reason);
    void EndSoon(const ConnectionPtr& connection, eConnectionEndReason reason);
    void EndListener(const ConnectionPtr& listener, eConnectionEndReason reason);
    eConnectionEndReason AdoptLocked(SConnection& connection, std::deque<std::vector<uint8_t>>& unsent);
    void DeliverPendingActions(bool waitForOtherThread);
    void DeliverAction(SAction& action);
    void Post(std::function<void()> work);

    const std::string m_threadName;
    const int32_t m_threadId;
    CNetworkConfig& m_configSource;

    // Declared first so that it outlives every socket below.
    boost::asio::io_context m_io;
    boost::asio::steady_timer m_tickTimer;
    std::thread m_thread;
    std::atomic<std::thread::id> m_networkThread;
    // Read on the network thread only.
    SConfigSnapshot m_networkConfig;

    mutable std::mutex m_runLock;
    std::condition_variable m_runSignal;
    bool m_suspended = false;
    bool m_halted = false;
    bool m_stopping = false;
    std::atomic<bool> m_shutDown{false};
    std::atomic<bool> m_processOnNetworkThread{true};

    // Lock order: table, then actions.
    mutable std::mutex m_tableLock;
    std::map<ConnectionHandle, ConnectionPtr> m_connections;
    ConnectionHandle m_lastHandle = 0;
    uint32_t m_liveConnections = 0;
    size_t m_undeliveredBytes = 0;
    // Read by callers of Send.
    SConfigSnapshot m_sharedConfig;

    std::mutex m_actionLock;
    std::vector<SAction> m_actions;
    // A delivery is waiting its turn on the network thread.
    std::atomic<bool> m_deliveryPosted{false};

    // Held while delivering, so that two threads never deliver at once and order holds.
    std::mutex m_deliveryLock;
    std::atomic<std::thread::id> m_deliveringThread;
};
