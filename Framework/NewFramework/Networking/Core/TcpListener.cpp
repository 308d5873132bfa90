/*
 * Opens a listening TCP socket and passes the connections it accepts to the owner, one at a time.
 * Open prepares the socket, Start begins the loop, and OnAccepted hands over each socket before
 * asking for the next. A failed accept resumes through a timer. Pending handlers hold a shared
 * pointer to the listener, so it lives until they have run, even after Close.
 */
#include "Networking/Core/TcpListener.h"

#include <cassert>

namespace Transport
{
namespace
{
// After a failed accept (out of descriptors, say), wait a little instead of spinning.
constexpr auto AcceptRetryDelay = std::chrono::milliseconds(100);
} // namespace

std::shared_ptr<CTcpListener> CTcpListener::Open(ITransportOwner& owner, ConnectionHandle handle,
                                                 boost::asio::io_context& io,
                                                 const boost::asio::ip::tcp::endpoint& endpoint,
                                                 boost::system::error_code& error)
{
    boost::asio::ip::tcp::acceptor acceptor(io);
    acceptor.open(endpoint.protocol(), error);
    // Address reuse has to be set before bind to have effect. Each step runs only if the one
    // before succeeded, so error keeps the first failure.
    if (!error)
        acceptor.set_option(boost::asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(boost::asio::socket_base::max_listen_connections, error);
    if (error)
        return nullptr;
    return std::make_shared<CTcpListener>(owner, handle, std::move(acceptor));
}

CTcpListener::CTcpListener(ITransportOwner& owner, ConnectionHandle handle,
                           boost::asio::ip::tcp::acceptor&& acceptor)
    : m_owner(owner), m_handle(handle), m_acceptor(std::move(acceptor)),
      m_retryTimer(m_acceptor.get_executor())
{
    boost::system::error_code error;
    // Asking the socket gives the real port when the endpoint asked for port 0 and the system
    // chose one.
    boost::asio::ip::tcp::endpoint local = m_acceptor.local_endpoint(error);
    if (!error)
    {
        m_local = EndpointText(local.address(), local.port());
        m_localPort = local.port();
    }
}

void CTcpListener::Start()
{
    assert(m_owner.IsOnNetworkThread());
    StartAccept();
}

void CTcpListener::StartAccept()
{
    // The owner may close the listener while it handles an accepted socket; the loop then ends
    // here.
    if (!m_acceptor.is_open())
        return;
    auto self = shared_from_this();
    m_acceptor.async_accept(
        [this, self](const boost::system::error_code& error, boost::asio::ip::tcp::socket socket)
        { OnAccepted(error, std::move(socket)); });
}

void CTcpListener::OnAccepted(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket)
{
    assert(m_owner.IsOnNetworkThread());
    // A completion may already be queued without an abort error when Close runs, so the acceptor
    // is checked as well.
    if (!m_acceptor.is_open() || error == boost::asio::error::operation_aborted)
        return;
    if (error)
    {
        LogConnection(m_handle, m_local, "accept failed: %s", error.message());
        auto self = shared_from_this();
        m_retryTimer.expires_after(AcceptRetryDelay);
        m_retryTimer.async_wait(
            [this, self](const boost::system::error_code& waitError)
            {
                // Cancelling the timer brings an error here and ends the retry. If the wait had
                // already expired, the check in StartAccept stops it instead.
                if (!waitError)
                    StartAccept();
            });
        return;
    }
    m_owner.OnTcpAccepted(m_handle, std::move(socket));
    StartAccept();
}

void CTcpListener::Close()
{
    boost::system::error_code error;
    m_retryTimer.cancel();
    m_acceptor.close(error);
    if (error)
        LogConnection(m_handle, m_local, "closing the listener failed: %s", error.message());
}
} // namespace Transport
