#pragma once

#include "Networking/Core/DatagramFraming.h"
#include "Networking/Core/Transport.h"

#include <boost/asio/ip/udp.hpp>

namespace Transport
{
// Room for any datagram, so that an oversized one is seen whole and refused.
inline constexpr size_t MaxUdpDatagramBytes = 65536;
// Socket buffers deep enough for bursts of realtime traffic.
inline constexpr int UdpSocketBufferBytes = 1 << 20;

// A connection over UDP with the datagram framing: one message per datagram, delivered in
// order with duplicates and late datagrams dropped, nothing re-sent. Unreliable by design.
class CUdpTransport final : public CTransport
{
public:
    // Outgoing: resolves the host on a socket of its own, then says HELLO until acknowledged.
    CUdpTransport(ITransportOwner& owner, ConnectionHandle handle, boost::asio::io_context& io,
                  std::string host, uint16_t port);
    // Accepted by a listener after a valid HELLO; the listener's socket carries its datagrams.
    CUdpTransport(ITransportOwner& owner, ConnectionHandle handle,
                  std::shared_ptr<boost::asio::ip::udp::socket> socket,
                  const boost::asio::ip::udp::endpoint& remote, uint32_t connectionId,
                  uint32_t helloSequence);

    void Start() override;

    // A datagram that reached this connection; the listener routes them on the accepted side.
    void HandleDatagram(const uint8_t* data, size_t size);

private:
    void OnResolved(const boost::system::error_code& error,
                    const boost::asio::ip::udp::resolver::results_type& results);
    void StartReceive();
    void OnReceived(const boost::system::error_code& error, size_t bytes);
    void Accept(const DatagramFraming::SDatagram& datagram);
    void CountMalformed(const char* what);
    void SendControl(DatagramFraming::eKind kind);
    void OnSent(const boost::system::error_code& error, size_t messageBytes);
    void StartWrite() override;
    void SendKeepalive() override;
    void CloseSocket() override;
    void OnConnectingTick(double now) override;

    boost::asio::ip::udp::resolver m_resolver;
    std::shared_ptr<boost::asio::ip::udp::socket> m_socket;
    boost::asio::ip::udp::endpoint m_peer;
    const std::string m_host;
    const uint16_t m_port;
    const bool m_accepted;
    const uint32_t m_connectionId;
    uint32_t m_nextSequence = 1;
    uint32_t m_highestReceived = 0;
    std::deque<DatagramFraming::eKind> m_control;
    std::vector<uint8_t> m_sendBuffer;
    std::vector<uint8_t> m_receiveBuffer;
    double m_lastHello = 0;
    std::deque<double> m_malformedTimes;
    bool m_peerClosed = false;
};
} // namespace Transport
