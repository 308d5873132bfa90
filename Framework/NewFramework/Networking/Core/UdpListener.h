#pragma once

#include "Networking/Core/Transport.h"
#include "Networking/Core/UdpTransport.h"

#include <boost/asio/ip/udp.hpp>
#include <map>

namespace Transport
{
// One UDP socket shared by every connection it accepted. Datagrams are routed by their sender
// and connection id, so a client that reconnects from the same address with a new id gets a
// new connection while its old one is still open. A valid HELLO from a new pair asks the owner
// for a new connection; anything else from an unknown pair (or too short to name its
// connection) is dropped without an answer.
class CUdpListener final : public CListener
{
public:
    // Bound, or null with the error.
    static std::shared_ptr<CUdpListener> Open(ITransportOwner& owner, ConnectionHandle handle,
                                              boost::asio::io_context& io,
                                              const boost::asio::ip::udp::endpoint& endpoint,
                                              boost::system::error_code& error);
    CUdpListener(ITransportOwner& owner, ConnectionHandle handle,
                 std::shared_ptr<boost::asio::ip::udp::socket> socket);

    void Start() override;
    uint16_t GetLocalPort() const override { return m_localPort; }
    // Ends every connection it accepted: they cannot work without its socket.
    void Close() override;
    void OnTick(double now) override;

private:
    void StartReceive();
    void OnReceived(const boost::system::error_code& error, size_t bytes);
    // The open connection the received datagram belongs to, or null.
    std::shared_ptr<CUdpTransport> FindConnection(size_t bytes) const;
    void AcceptHello(size_t bytes);

    ITransportOwner& m_owner;
    const ConnectionHandle m_handle;
    std::shared_ptr<boost::asio::ip::udp::socket> m_socket;
    std::vector<uint8_t> m_buffer;
    boost::asio::ip::udp::endpoint m_sender;
    using tRoute = std::pair<boost::asio::ip::udp::endpoint, uint32_t>;
    std::map<tRoute, std::weak_ptr<CUdpTransport>> m_connections;
    std::string m_local;
    uint16_t m_localPort = 0;
};
} // namespace Transport
