/*
 * Declares the TCP form of CTransport, which can either resolve and connect to a host or take over
 * a connected socket. The base class owns the state, the outbound queue and the timers, and drives
 * the socket through the StartWrite, SendKeepalive and CloseSocket overrides. Received bytes land
 * in a fixed read buffer, beside a stream decoder for the framing.
 */
#pragma once

#include "Networking/Core/StreamFraming.h"
#include "Networking/Core/Transport.h"

#include <array>
#include <boost/asio/ip/tcp.hpp>

namespace Transport
{
// A connection over TCP with the stream framing.
class CTcpTransport final : public CTransport
{
public:
    // Outgoing: resolves the host and connects.
    CTcpTransport(ITransportOwner& owner, ConnectionHandle handle, boost::asio::io_context& io,
                  std::string host, uint16_t port);
    // Accepted: the socket is already connected.
    CTcpTransport(ITransportOwner& owner, ConnectionHandle handle, boost::asio::ip::tcp::socket&& socket);

    void Start() override;

private:
    void OnResolved(const boost::system::error_code& error,
                    const boost::asio::ip::tcp::resolver::results_type& results);
    void OnConnected(const boost::system::error_code& error, const boost::asio::ip::tcp::endpoint& endpoint);
    void BeginConnected();
    void StartRead();
    void OnRead(const boost::system::error_code& error, size_t bytes);
    void OnWritten(const boost::system::error_code& error, size_t messageBytes);
    // Queue calls this without looking at m_writing, so it must cope with a write that is still
    // running.
    void StartWrite() override;
    void SendKeepalive() override;
    void CloseSocket() override;

    boost::asio::ip::tcp::resolver m_resolver;
    boost::asio::ip::tcp::socket m_socket;
    const std::string m_host;
    const uint16_t m_port;
    const bool m_accepted;
    CStreamDecoder m_decoder;
    // Stored inside the object, so each transport takes more than 16 KB.
    std::array<uint8_t, 16384> m_readBuffer;
    std::vector<uint8_t> m_writeBuffer;
};
} // namespace Transport
