/*
 * Declares a TCP listener that is bound and listening once Open returns it, but accepts nothing
 * until Start is called.
 */
#pragma once

#include "Networking/Core/Transport.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

namespace Transport
{
// Accepts TCP connections until closed; each accepted socket goes to the owner.
class CTcpListener final : public CListener
{
public:
    // Bound and listening, or null with the error.
    static std::shared_ptr<CTcpListener> Open(ITransportOwner& owner, ConnectionHandle handle,
                                              boost::asio::io_context& io,
                                              const boost::asio::ip::tcp::endpoint& endpoint,
                                              boost::system::error_code& error);
    // The acceptor must already be listening. Create the object through a shared pointer, since
    // StartAccept calls shared_from_this.
    CTcpListener(ITransportOwner& owner, ConnectionHandle handle, boost::asio::ip::tcp::acceptor&& acceptor);

    void Start() override;
    void Close() override;
    uint16_t GetLocalPort() const override { return m_localPort; }

private:
    void StartAccept();
    void OnAccepted(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);

    // Held by reference, so the owner must outlive the listener and its pending handlers.
    ITransportOwner& m_owner;
    const ConnectionHandle m_handle;
    boost::asio::ip::tcp::acceptor m_acceptor;
    // Must stay declared after m_acceptor, whose executor it is built from.
    boost::asio::steady_timer m_retryTimer;
    std::string m_local;
    // Stays 0 if the local endpoint could not be read.
    uint16_t m_localPort = 0;
};
} // namespace Transport
