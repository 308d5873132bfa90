#pragma once

#include "Networking/Core/ConnectionDelegate.h"
#include "Networking/Core/NetworkConfig.h"
#include "Utilities/Logger.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The socket side of realtime connections. Every transport belongs to one connection of a
// connection core, and all of its work runs on that core's network thread.
namespace Transport
{
enum class eKind : int32_t
{
    Tcp = 0,
    Udp = 1,
};

class CUdpTransport;

// "host:port" of an endpoint, with IPv6 hosts in brackets.
std::string EndpointText(const boost::asio::ip::address& address, uint16_t port);

// Logs one line about a connection, prefixed with its handle and remote address.
template <typename... Args>
void LogConnection(ConnectionHandle handle, const std::string& remote, const std::string& format,
                   const Args&... args)
{
    std::string pattern = "(%llu : %s) " + format;
    CLogger::GetInstance()->Log(pattern.c_str(), static_cast<unsigned long long>(handle), remote, args...);
}

// What transports and listeners report to the connection core, on the network thread.
class ITransportOwner
{
public:
    virtual ~ITransportOwner() = default;

    virtual const SNetworkConfig& GetConfig() = 0;
    virtual bool IsOnNetworkThread() const = 0;

    virtual void OnTransportEstablished(ConnectionHandle connection, const std::string& remoteAddress) = 0;
    // False when the connection can take no more messages.
    virtual bool OnTransportMessage(ConnectionHandle connection, std::vector<uint8_t>&& message) = 0;
    // Messages of messageBytes in all have gone to the socket; their emptied buffers are the
    // owner's to keep for later sends (what it leaves in written is let go).
    virtual void OnTransportWritten(ConnectionHandle connection, size_t messageBytes,
                                    std::vector<std::vector<uint8_t>>& written) = 0;
    // Once per transport, after its socket is closed.
    virtual void OnTransportEnded(ConnectionHandle connection, eConnectionEndReason reason) = 0;

    virtual void OnTcpAccepted(ConnectionHandle listener, boost::asio::ip::tcp::socket&& socket) = 0;
    // The new connection for a first HELLO, or null when it is refused.
    virtual std::shared_ptr<CUdpTransport> OnUdpHello(ConnectionHandle listener,
                                                      std::shared_ptr<boost::asio::ip::udp::socket> socket,
                                                      const boost::asio::ip::udp::endpoint& remote,
                                                      uint32_t connectionId, uint32_t sequence) = 0;
};

// One connection's socket: connect, read, write, keepalives and time-outs. A transport ends
// exactly once, telling its owner why.
class CTransport : public std::enable_shared_from_this<CTransport>
{
public:
    CTransport(ITransportOwner& owner, ConnectionHandle handle, std::string remoteAddress);
    virtual ~CTransport() = default;
    CTransport(const CTransport&) = delete;
    CTransport& operator=(const CTransport&) = delete;

    // Connects (outgoing) or starts reading (accepted).
    virtual void Start() = 0;

    void Queue(std::vector<uint8_t>&& message);
    // Messages that must go before everything queued so far.
    void QueueFront(std::deque<std::vector<uint8_t>>&& messages);
    // Our side closes: with flush, what is queued may drain for up to a second first.
    void Close(bool flush);
    void End(eConnectionEndReason reason);
    // Connect deadline, receive time-out, keepalives and the drain deadline.
    void OnTick(double now);
    // Time spent suspended is not silence from the peer.
    void RestartTimers(double now);
    void SetSendKeepalives(bool enabled) { m_sendKeepalives = enabled; }
    // Keepalives received are delivered as empty messages and none of this side's own are
    // sent: a relay passes each peer's keepalives on to the other.
    void SetForwardKeepalives(bool enabled)
    {
        m_forwardKeepalives = enabled;
        m_sendKeepalives = !enabled;
    }
    // Messages that were never handed to the socket.
    std::deque<std::vector<uint8_t>> TakeUnsent();
    bool IsEnded() const { return m_state == eState::Ended; }

protected:
    enum class eState
    {
        Connecting,
        Connected,
        Closing,
        Ended,
    };

    template <typename... Args> void Log(const std::string& format, const Args&... args) const
    {
        LogConnection(m_handle, m_remote, format, args...);
    }

    void Established(const std::string& remoteAddress);
    void NoteReceived();
    // Hands a message to the owner; false when the transport had to end.
    bool Deliver(std::vector<uint8_t>&& message);
    void WriteStarted();
    // The first queued message has been framed for the socket: its buffer goes back to the owner
    // once the write is done.
    void TakeFrontForWrite();
    void WriteFinished(size_t messageBytes);
    void AssertNetworkThread() const;

    virtual void StartWrite() = 0;
    virtual void SendKeepalive() = 0;
    virtual void CloseSocket() = 0;
    virtual void OnConnectingTick(double now) {}

    ITransportOwner& m_owner;
    const ConnectionHandle m_handle;
    std::string m_remote;
    eState m_state = eState::Connecting;
    std::deque<std::vector<uint8_t>> m_outbound;
    // Buffers of the messages the running write carries.
    std::vector<std::vector<uint8_t>> m_written;
    bool m_writing = false;
    bool m_forwardKeepalives = false;

private:
    // No deadline until Start: a tick may come before the transport has begun.
    double m_connectDeadline = std::numeric_limits<double>::infinity();
    double m_closeDeadline = 0;
    double m_lastReceive = 0;
    double m_lastSend = 0;
    bool m_sendKeepalives = true;
};

// Accepts connections on one local port; the accepted ones get transports of their own.
class CListener : public std::enable_shared_from_this<CListener>
{
public:
    virtual ~CListener() = default;
    virtual void Start() = 0;
    virtual void Close() = 0;
    virtual void OnTick(double now) {}
    virtual uint16_t GetLocalPort() const = 0;
};
} // namespace Transport
