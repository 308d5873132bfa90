/*
 * Receives datagrams on one bound UDP socket and hands each to the connection it belongs to.
 * OnReceived looks up the sender and connection id; a hit goes to that transport's HandleDatagram,
 * a miss to AcceptHello, which may ask the owner for a new transport. The next receive starts only
 * after that, since m_buffer and m_sender are shared by all these steps. The map holds weak
 * pointers, so the listener doesn't keep its connections alive, and OnTick sweeps out the dead
 * ones.
 */
#include "Networking/Core/UdpListener.h"

#include <cassert>

namespace Transport
{
std::shared_ptr<CUdpListener> CUdpListener::Open(ITransportOwner& owner, ConnectionHandle handle,
                                                 boost::asio::io_context& io,
                                                 const boost::asio::ip::udp::endpoint& endpoint,
                                                 boost::system::error_code& error)
{
    auto socket = std::make_shared<boost::asio::ip::udp::socket>(io);
    socket->open(endpoint.protocol(), error);
    if (!error)
        socket->bind(endpoint, error);
    if (error)
        return nullptr;
    // A separate error variable: failing to enlarge the buffer is tolerated and must not reach the
    // caller as a failed open.
    boost::system::error_code ignored;
    socket->set_option(boost::asio::socket_base::receive_buffer_size(UdpSocketBufferBytes), ignored);
    return std::make_shared<CUdpListener>(owner, handle, std::move(socket));
}

CUdpListener::CUdpListener(ITransportOwner& owner, ConnectionHandle handle,
                           std::shared_ptr<boost::asio::ip::udp::socket> socket)
    : m_owner(owner), m_handle(handle), m_socket(std::move(socket)), m_buffer(MaxUdpDatagramBytes)
{
    boost::system::error_code error;
    // Asked of the socket, not taken from the requested endpoint: binding to port 0 lets the
    // system choose the port.
    boost::asio::ip::udp::endpoint local = m_socket->local_endpoint(error);
    if (!error)
    {
        m_local = EndpointText(local.address(), local.port());
        m_localPort = local.port();
    }
}

void CUdpListener::Start()
{
    assert(m_owner.IsOnNetworkThread());
    StartReceive();
}

void CUdpListener::StartReceive()
{
    // Handling the last datagram may have led the owner to close the listener.
    if (!m_socket->is_open())
        return;
    // Keeps the listener, and with it the buffer and sender the pending receive writes to, alive
    // until the handler has run.
    auto self = shared_from_this();
    m_socket->async_receive_from(boost::asio::buffer(m_buffer), m_sender,
                                 [this, self](const boost::system::error_code& error, size_t bytes)
                                 { OnReceived(error, bytes); });
}

void CUdpListener::OnReceived(const boost::system::error_code& error, size_t bytes)
{
    assert(m_owner.IsOnNetworkThread());
    if (!m_socket->is_open() || error == boost::asio::error::operation_aborted)
        return;
    // An error is only logged and receiving goes on, because the other connections depend on this
    // socket.
    if (error)
        LogConnection(m_handle, m_local, "receive failed: %s", error.message());
    else
    {
        if (std::shared_ptr<CUdpTransport> connection = FindConnection(bytes))
            connection->HandleDatagram(m_buffer.data(), bytes);
        else
            AcceptHello(bytes);
    }
    StartReceive();
}

std::shared_ptr<CUdpTransport> CUdpListener::FindConnection(size_t bytes) const
{
    uint32_t connectionId = 0;
    if (!DatagramFraming::PeekConnectionId(m_buffer.data(), bytes, connectionId))
        return nullptr;
    auto found = m_connections.find({m_sender, connectionId});
    std::shared_ptr<CUdpTransport> connection = found != m_connections.end() ? found->second.lock() : nullptr;
    // An ended connection counts as unknown, so a HELLO with the same address and id can open a
    // new one before OnTick removes the old entry.
    return connection && !connection->IsEnded() ? connection : nullptr;
}

void CUdpListener::AcceptHello(size_t bytes)
{
    DatagramFraming::SDatagram datagram;
    // Id 0 is refused; outgoing transports never pick it.
    if (DatagramFraming::Parse(m_buffer.data(), bytes, m_owner.GetConfig().maxDatagramBytes, datagram) !=
            DatagramFraming::eParseResult::Ok ||
        datagram.kind != DatagramFraming::eKind::Hello || datagram.connectionId == 0)
        return;
    // The HELLO's sequence goes along so that the new transport can drop a duplicate of this same
    // datagram.
    std::shared_ptr<CUdpTransport> connection =
        m_owner.OnUdpHello(m_handle, m_socket, m_sender, datagram.connectionId, datagram.sequence);
    // Assignment also replaces an entry left by an ended connection. A refused HELLO leaves no
    // entry, so the next one asks the owner again.
    if (connection)
        m_connections[{m_sender, datagram.connectionId}] = connection;
}

void CUdpListener::OnTick(double)
{
    for (auto it = m_connections.begin(); it != m_connections.end();)
    {
        std::shared_ptr<CUdpTransport> connection = it->second.lock();
        if (!connection || connection->IsEnded())
            it = m_connections.erase(it);
        else
            ++it;
    }
}

void CUdpListener::Close()
{
    // Connections end before the socket closes, since each sends its peer a Close datagram through
    // it.
    for (auto& [route, weak] : m_connections)
        if (std::shared_ptr<CUdpTransport> connection = weak.lock())
            connection->End(ConnectionEnd_Local);
    m_connections.clear();
    boost::system::error_code error;
    m_socket->close(error);
    if (error)
        LogConnection(m_handle, m_local, "closing the listener failed: %s", error.message());
}
} // namespace Transport
