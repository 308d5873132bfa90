/*
 * Carries one connection over UDP, sending one datagram at a time. An outgoing transport resolves
 * the host, opens its own socket and repeats HELLO on ticks until a HelloAck or Data arrives; an
 * accepted one acknowledges at Start and gets its datagrams from the listener. Both sides pass
 * through HandleDatagram, which checks id and sequence before Accept acts on the kind. Sending
 * goes through StartWrite, fed by m_control and the base's m_outbound, and OnSent leads back to it
 * through WriteFinished. Only the farewell in CloseSocket bypasses this path.
 */
#include "Networking/Core/UdpTransport.h"

#include "Platform/Core.h"

#include <random>

namespace Transport
{
namespace
{
// The smallest gap between HELLOs. It is tested on ticks, so the real gap stretches to the next
// tick.
constexpr double HelloIntervalS = 0.5;
constexpr size_t MalformedLimit = 32;
constexpr double MalformedWindowS = 10.0;

// Draws again on 0, because a listener refuses a HELLO with that id.
uint32_t NewConnectionId()
{
    std::random_device device;
    uint32_t id = 0;
    while (id == 0)
        id = device();
    return id;
}
} // namespace

// The base is initialised first, so it copies host into the address text before m_host moves it
// away.
CUdpTransport::CUdpTransport(ITransportOwner& owner, ConnectionHandle handle, boost::asio::io_context& io,
                             std::string host, uint16_t port)
    : CTransport(owner, handle, host + ":" + std::to_string(port)), m_resolver(io),
      m_socket(std::make_shared<boost::asio::ip::udp::socket>(io)), m_host(std::move(host)), m_port(port),
      m_accepted(false), m_connectionId(NewConnectionId())
{
}

// The resolver is not used on this side but needs an executor. m_resolver is declared before
// m_socket, so it reads the socket pointer before that is moved. Starting m_highestReceived at the
// HELLO's sequence drops a copy of it: after HELLO 1, another 1 is ignored, while a repeat
// numbered 2 is answered.
CUdpTransport::CUdpTransport(ITransportOwner& owner, ConnectionHandle handle,
                             std::shared_ptr<boost::asio::ip::udp::socket> socket,
                             const boost::asio::ip::udp::endpoint& remote, uint32_t connectionId,
                             uint32_t helloSequence)
    : CTransport(owner, handle, EndpointText(remote.address(), remote.port())),
      m_resolver(socket->get_executor()), m_socket(std::move(socket)), m_peer(remote), m_port(remote.port()),
      m_accepted(true), m_connectionId(connectionId), m_highestReceived(helloSequence)
{
}

void CUdpTransport::Start()
{
    AssertNetworkThread();
    RestartTimers(CCore::GetTime());
    // The transport may have been ended before it was started.
    if (m_state != eState::Connecting)
        return;
    if (m_accepted)
    {
        // Queued while still Connecting, when StartWrite sends control datagrams only, so the
        // acknowledgement is framed ahead of any data.
        SendControl(DatagramFraming::eKind::HelloAck);
        Established(m_remote);
        return;
    }
    auto self = shared_from_this();
    m_resolver.async_resolve(m_host, std::to_string(m_port),
                             [this, self](const boost::system::error_code& error,
                                          const boost::asio::ip::udp::resolver::results_type& results)
                             { OnResolved(error, results); });
}

void CUdpTransport::OnResolved(const boost::system::error_code& error,
                               const boost::asio::ip::udp::resolver::results_type& results)
{
    AssertNetworkThread();
    // The transport may have ended while the lookup ran; opening a socket now would leave it
    // without anyone to close it.
    if (m_state != eState::Connecting)
        return;
    if (error || results.empty())
    {
        Log("could not resolve: %s", error.message());
        End(ConnectionEnd_CouldNotEstablish);
        return;
    }
    // Only the first address found is tried; if it fails, the transport ends.
    m_peer = results.begin()->endpoint();
    boost::system::error_code setupError;
    m_socket->open(m_peer.protocol(), setupError);
    // A connected socket makes the kernel drop datagrams from anyone but the peer.
    if (!setupError)
        m_socket->connect(m_peer, setupError);
    if (setupError)
    {
        Log("could not open a socket: %s", setupError.message());
        End(ConnectionEnd_CouldNotEstablish);
        return;
    }
    // The result is not looked at: a smaller buffer is no reason to give up.
    m_socket->set_option(boost::asio::socket_base::receive_buffer_size(UdpSocketBufferBytes), setupError);
    m_remote = EndpointText(m_peer.address(), m_peer.port());
    // Sized only here, since an accepted transport reads through the listener's buffer.
    m_receiveBuffer.resize(MaxUdpDatagramBytes);
    StartReceive();
    SendControl(DatagramFraming::eKind::Hello);
}

void CUdpTransport::StartReceive()
{
    auto self = shared_from_this();
    m_socket->async_receive(boost::asio::buffer(m_receiveBuffer),
                            [this, self](const boost::system::error_code& error, size_t bytes)
                            { OnReceived(error, bytes); });
}

void CUdpTransport::OnReceived(const boost::system::error_code& error, size_t bytes)
{
    AssertNetworkThread();
    // Closing the socket in End completes the pending receive with an error, which must not be
    // logged or reported again.
    if (m_state == eState::Ended)
        return;
    if (error)
    {
        // An ICMP refusal comes back on the next receive of a connected socket.
        Log("receive failed: %s", error.message());
        End(m_state == eState::Connecting ? ConnectionEnd_CouldNotEstablish : ConnectionEnd_ReadError);
        return;
    }
    HandleDatagram(m_receiveBuffer.data(), bytes);
    if (m_state != eState::Ended)
        StartReceive();
}

void CUdpTransport::HandleDatagram(const uint8_t* data, size_t size)
{
    if (m_state == eState::Ended)
        return;
    DatagramFraming::SDatagram datagram;
    DatagramFraming::eParseResult result =
        DatagramFraming::Parse(data, size, m_owner.GetConfig().maxDatagramBytes, datagram);
    // A bad parse or a foreign id counts toward the malformed limit, while an old sequence is
    // dropped silently. None of these reach Accept, so they neither refresh the receive time-out
    // nor raise m_highestReceived.
    if (result != DatagramFraming::eParseResult::Ok)
        CountMalformed(DatagramFraming::ParseResultText(result));
    else if (datagram.connectionId != m_connectionId)
        CountMalformed("wrong connection id");
    else if (datagram.sequence > m_highestReceived)
        Accept(datagram);
}

void CUdpTransport::Accept(const DatagramFraming::SDatagram& datagram)
{
    // Gaps are allowed: after 5, a 7 is accepted and the mark becomes 7, so a 6 arriving later is
    // dropped. The mark starts at 0 on the outgoing side and senders number from 1, so the first
    // datagram passes.
    m_highestReceived = datagram.sequence;
    NoteReceived();
    switch (datagram.kind)
    {
    case DatagramFraming::eKind::Hello:
        // The peer missed our acknowledgement.
        if (m_accepted)
            SendControl(DatagramFraming::eKind::HelloAck);
        break;
    case DatagramFraming::eKind::HelloAck:
        if (!m_accepted)
            Established(m_remote);
        break;
    case DatagramFraming::eKind::Data:
        // Data can only follow the acknowledgement, so it stands for a lost one.
        if (!m_accepted)
            Established(m_remote);
        Deliver(std::vector<uint8_t>(datagram.message, datagram.message + datagram.messageSize));
        break;
    case DatagramFraming::eKind::Keepalive:
        break;
    case DatagramFraming::eKind::Close:
        Log("closed by peer");
        // Set before End, because CloseSocket reads it to avoid answering a Close with another.
        m_peerClosed = true;
        // If this side was already closing, the peer's Close just completes that and counts as a
        // local end.
        End(m_state == eState::Closing ? ConnectionEnd_Local : ConnectionEnd_ReadError);
        break;
    }
}

// Keeps a sliding window of arrival times, oldest in front. Entries older than 10 s fall out; 32
// within the window are tolerated and the 33rd ends the transport.
void CUdpTransport::CountMalformed(const char* what)
{
    double now = CCore::GetTime();
    m_malformedTimes.push_back(now);
    while (!m_malformedTimes.empty() && now - m_malformedTimes.front() > MalformedWindowS)
        m_malformedTimes.pop_front();
    if (m_malformedTimes.size() > MalformedLimit)
    {
        Log("more than %u malformed datagrams within %g s (the last: %s); closing",
            static_cast<uint32_t>(MalformedLimit), MalformedWindowS, what);
        End(ConnectionEnd_ReadError);
    }
}

void CUdpTransport::SendControl(DatagramFraming::eKind kind)
{
    // Noted when the HELLO is queued, so ticks don't pile up more of them while a write is
    // running.
    if (kind == DatagramFraming::eKind::Hello)
        m_lastHello = CCore::GetTime();
    // If a write is running, StartWrite returns at once and the kind waits here until
    // WriteFinished calls it again.
    m_control.push_back(kind);
    StartWrite();
}

void CUdpTransport::StartWrite()
{
    // m_sendBuffer must stay untouched until the running send completes, so a second write may not
    // begin.
    if (m_writing || m_state == eState::Ended)
        return;
    m_sendBuffer.clear();
    size_t messageBytes = 0;
    // Control datagrams go before messages, one per write. Messages also wait for the handshake:
    // while Connecting they stay in m_outbound.
    if (!m_control.empty())
    {
        DatagramFraming::Append(m_control.front(), m_connectionId, m_nextSequence++, nullptr, 0,
                                m_sendBuffer);
        m_control.pop_front();
    }
    else if (!m_outbound.empty() && m_state != eState::Connecting)
    {
        // A reference into the queue: it must be framed and its size read before TakeFrontForWrite
        // moves the buffer out and clears it.
        const std::vector<uint8_t>& message = m_outbound.front();
        DatagramFraming::Append(DatagramFraming::eKind::Data, m_connectionId, m_nextSequence++,
                                message.data(), message.size(), m_sendBuffer);
        messageBytes = message.size();
        TakeFrontForWrite();
    }
    else
        return;
    WriteStarted();
    auto self = shared_from_this();
    // messageBytes travels with the handler; it stays 0 for control datagrams, and WriteFinished
    // then skips the report to the owner.
    m_socket->async_send_to(boost::asio::buffer(m_sendBuffer), m_peer,
                            [this, self, messageBytes](const boost::system::error_code& error, size_t)
                            { OnSent(error, messageBytes); });
}

void CUdpTransport::OnSent(const boost::system::error_code& error, size_t messageBytes)
{
    AssertNetworkThread();
    // A send that completes after End is not reported as written.
    if (m_state == eState::Ended)
        return;
    if (error)
    {
        Log("send failed: %s", error.message());
        End(m_state == eState::Connecting ? ConnectionEnd_CouldNotEstablish : ConnectionEnd_WriteError);
        return;
    }
    WriteFinished(messageBytes);
}

void CUdpTransport::SendKeepalive()
{
    SendControl(DatagramFraming::eKind::Keepalive);
}

void CUdpTransport::OnConnectingTick(double now)
{
    // The socket of an outgoing transport opens in OnResolved, so no HELLO is tried while the
    // lookup still runs.
    if (m_socket->is_open() && now - m_lastHello >= HelloIntervalS)
        SendControl(DatagramFraming::eKind::Hello);
}

void CUdpTransport::CloseSocket()
{
    m_resolver.cancel();
    if (!m_socket->is_open())
        return;
    boost::system::error_code error;
    if (!m_peerClosed)
    {
        // Best effort, without waiting: the peer learns at once instead of at its time-out.
        std::vector<uint8_t> close;
        // Uses a buffer of its own, as a running send may still be reading m_sendBuffer. It can't
        // go through SendControl either: the state is already Ended, and StartWrite would refuse.
        DatagramFraming::Append(DatagramFraming::eKind::Close, m_connectionId, m_nextSequence++, nullptr, 0,
                                close);
        // With a full send buffer the call below then fails at once instead of blocking the
        // network thread.
        m_socket->non_blocking(true, error);
        m_socket->send_to(boost::asio::buffer(close), m_peer, 0, error);
    }
    // The listener's socket serves its other connections.
    if (m_accepted)
        return;
    m_socket->close(error);
    if (error)
        Log("closing the socket failed: %s", error.message());
}
} // namespace Transport
