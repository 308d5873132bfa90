/*
 * Carries framed messages over one TCP connection, either dialled by host name or taken over from
 * an accepted socket. A dialled one is resolved and connected first; both kinds meet in
 * BeginConnected, which starts the reading. Received bytes go through the decoder to Deliver, and
 * each read is started after the last one was handled. Outgoing messages are gathered from the
 * queue into one buffer and written one batch at a time. Handlers keep the transport alive through
 * a shared pointer and check the state first, because it may have changed while they waited.
 */
#include "Networking/Core/TcpTransport.h"

#include "Platform/Core.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>

namespace Transport
{
namespace
{
// One write carries whole frames up to about this many bytes.
constexpr size_t WriteBatchBytes = 64 * 1024;
} // namespace

// The base is built before the members, so host is still whole for the label when m_host later
// moves it away. The decoder's limit of 0 is replaced before each Feed.
CTcpTransport::CTcpTransport(ITransportOwner& owner, ConnectionHandle handle, boost::asio::io_context& io,
                             std::string host, uint16_t port)
    : CTransport(owner, handle, host + ":" + std::to_string(port)), m_resolver(io), m_socket(io),
      m_host(std::move(host)), m_port(port), m_accepted(false), m_decoder(0)
{
}

CTcpTransport::CTcpTransport(ITransportOwner& owner, ConnectionHandle handle,
                             boost::asio::ip::tcp::socket&& socket)
    : CTransport(owner, handle, ""), m_resolver(socket.get_executor()), m_socket(std::move(socket)),
      m_port(0), m_accepted(true), m_decoder(0)
{
    boost::system::error_code error;
    // An error is passed over here because BeginConnected asks for the remote endpoint again and
    // ends the connection if that fails.
    boost::asio::ip::tcp::endpoint remote = m_socket.remote_endpoint(error);
    if (!error)
        m_remote = EndpointText(remote.address(), remote.port());
}

void CTcpTransport::Start()
{
    AssertNetworkThread();
    RestartTimers(CCore::GetTime());
    if (m_state != eState::Connecting)
        return;
    if (m_accepted)
    {
        BeginConnected();
        return;
    }
    auto self = shared_from_this();
    m_resolver.async_resolve(m_host, std::to_string(m_port),
                             [this, self](const boost::system::error_code& error,
                                          const boost::asio::ip::tcp::resolver::results_type& results)
                             { OnResolved(error, results); });
}

void CTcpTransport::OnResolved(const boost::system::error_code& error,
                               const boost::asio::ip::tcp::resolver::results_type& results)
{
    AssertNetworkThread();
    // A result that arrives after the state has left Connecting is dropped, so a cancelled resolve
    // is not logged as a failure.
    if (m_state != eState::Connecting)
        return;
    if (error)
    {
        Log("could not resolve: %s", error.message());
        End(ConnectionEnd_CouldNotEstablish);
        return;
    }
    auto self = shared_from_this();
    // Tries the resolved addresses in turn and reports an error only when none of them connects.
    boost::asio::async_connect(m_socket, results,
                               [this, self](const boost::system::error_code& connectError,
                                            const boost::asio::ip::tcp::endpoint& endpoint)
                               { OnConnected(connectError, endpoint); });
}

void CTcpTransport::OnConnected(const boost::system::error_code& error,
                                const boost::asio::ip::tcp::endpoint& endpoint)
{
    AssertNetworkThread();
    if (m_state != eState::Connecting)
        return;
    if (error)
    {
        Log("could not connect: %s", error.message());
        End(ConnectionEnd_CouldNotEstablish);
        return;
    }
    BeginConnected();
}

void CTcpTransport::BeginConnected()
{
    boost::system::error_code error;
    // Realtime traffic is small and waits on latency, not throughput.
    m_socket.set_option(boost::asio::ip::tcp::no_delay(true), error);
    // This call sets error afresh, so failing to set no_delay does not end the connection.
    boost::asio::ip::tcp::endpoint remote = m_socket.remote_endpoint(error);
    if (error)
    {
        Log("connection lost before it started: %s", error.message());
        End(m_accepted ? ConnectionEnd_CouldNotAccept : ConnectionEnd_CouldNotEstablish);
        return;
    }
    Established(EndpointText(remote.address(), remote.port()));
    // The connection may have ended during Established, and then no read may start.
    if (m_state != eState::Ended)
        StartRead();
}

void CTcpTransport::StartRead()
{
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_readBuffer),
                             [this, self](const boost::system::error_code& error, size_t bytes)
                             { OnRead(error, bytes); });
}

void CTcpTransport::OnRead(const boost::system::error_code& error, size_t bytes)
{
    AssertNetworkThread();
    if (m_state == eState::Ended)
        return;
    if (error)
    {
        if (error == boost::asio::error::eof)
            Log("closed by peer");
        else
            Log("read failed: %s", error.message());
        // While closing, the end of the stream is the expected outcome and counts as a local end,
        // not as a read error.
        End(m_state == eState::Closing ? ConnectionEnd_Local : ConnectionEnd_ReadError);
        return;
    }
    NoteReceived();
    // Taken anew for each read, so a changed limit applies from the next header decoded; a payload
    // already begun keeps its length.
    uint32_t limit = m_owner.GetConfig().maxMessageBytes;
    m_decoder.SetMaxMessageBytes(limit);
    m_decoder.SetDeliverKeepalives(m_forwardKeepalives);
    CStreamDecoder::eResult result =
        m_decoder.Feed(m_readBuffer.data(), bytes,
                       [this](std::vector<uint8_t>&& message) { return Deliver(std::move(message)); });
    // The decoder refuses all input from here on, so the connection cannot continue.
    if (result == CStreamDecoder::eResult::Oversize)
    {
        Log("frame of %u bytes exceeds the limit of %u; closing", m_decoder.GetOversizeLength(), limit);
        End(ConnectionEnd_ReadError);
        return;
    }
    if (m_state != eState::Ended)
        StartRead();
}

void CTcpTransport::StartWrite()
{
    // Asio allows only one async_write at a time on a stream. Closing is not among the states
    // refused, so messages still queued can go out during a close.
    if (m_writing || m_outbound.empty() || m_state == eState::Ended || m_state == eState::Connecting)
        return;
    m_writeBuffer.clear();
    size_t messageBytes = 0;
    // The first message is taken whatever its size, or one above the batch size would never leave.
    // With 40000, 20000 and 10000 bytes queued, the first two make 60008 with their headers; the
    // third would pass 65536 and waits for the next batch.
    while (!m_outbound.empty() &&
           (m_writeBuffer.empty() || m_writeBuffer.size() + m_outbound.front().size() <= WriteBatchBytes))
    {
        const std::vector<uint8_t>& message = m_outbound.front();
        StreamFraming::AppendFrame(message.data(), static_cast<uint32_t>(message.size()), m_writeBuffer);
        // Counts message bytes without headers. It comes before TakeFrontForWrite because message
        // refers to the front of the queue.
        messageBytes += message.size();
        TakeFrontForWrite();
    }
    WriteStarted();
    auto self = shared_from_this();
    // Asio does not copy the buffer, so m_writeBuffer must stay untouched until OnWritten runs.
    boost::asio::async_write(m_socket, boost::asio::buffer(m_writeBuffer),
                             [this, self, messageBytes](const boost::system::error_code& error, size_t)
                             { OnWritten(error, messageBytes); });
}

void CTcpTransport::SendKeepalive()
{
    // The write under way is still using m_writeBuffer, and its bytes show the peer that the
    // connection is alive.
    if (m_writing)
        return;
    m_writeBuffer.clear();
    StreamFraming::AppendKeepalive(m_writeBuffer);
    WriteStarted();
    auto self = shared_from_this();
    // Passes 0 because a keepalive carries no message bytes from the queue.
    boost::asio::async_write(m_socket, boost::asio::buffer(m_writeBuffer),
                             [this, self](const boost::system::error_code& error, size_t)
                             { OnWritten(error, 0); });
}

void CTcpTransport::OnWritten(const boost::system::error_code& error, size_t messageBytes)
{
    AssertNetworkThread();
    if (m_state == eState::Ended)
        return;
    if (error)
    {
        Log("write failed: %s", error.message());
        End(ConnectionEnd_WriteError);
        return;
    }
    WriteFinished(messageBytes);
}

void CTcpTransport::CloseSocket()
{
    // Comes before the check below because a resolve can be pending while the socket is not yet
    // open.
    m_resolver.cancel();
    if (!m_socket.is_open())
        return;
    boost::system::error_code error;
    m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
    // A socket that never finished connecting, or whose peer is gone, answers not_connected; that
    // is no cause for a log line.
    if (error && error != boost::asio::error::not_connected)
        Log("shutting down the socket failed: %s", error.message());
    // Closing aborts the pending reads and writes; their handlers still run, with an error.
    m_socket.close(error);
    if (error)
        Log("closing the socket failed: %s", error.message());
}
} // namespace Transport
