/*
 * Runs the state machine the transports share: Connecting, Connected, Closing and Ended. Messages
 * collect in m_outbound until Established starts the first write; after that each WriteFinished
 * starts the next one. OnTick compares the caller's clock with the stored times to end or keep
 * alive the connection. End is the only way into Ended, and it closes the socket before it tells
 * the owner.
 */
#include "Networking/Core/Transport.h"

#include "Platform/Core.h"

#include <cassert>

namespace Transport
{
std::string EndpointText(const boost::asio::ip::address& address, uint16_t port)
{
    std::string host = address.to_string();
    if (address.is_v6())
        host = "[" + host + "]";
    return host + ":" + std::to_string(port);
}

CTransport::CTransport(ITransportOwner& owner, ConnectionHandle handle, std::string remoteAddress)
    : m_owner(owner), m_handle(handle), m_remote(std::move(remoteAddress))
{
}

void CTransport::AssertNetworkThread() const
{
    assert(m_owner.IsOnNetworkThread());
}

void CTransport::Queue(std::vector<uint8_t>&& message)
{
    // Once Closing, new messages are dropped, so the drain covers what was queued before Close.
    if (m_state == eState::Ended || m_state == eState::Closing)
        return;
    m_outbound.push_back(std::move(message));
    if (m_state == eState::Connected)
        StartWrite();
}

void CTransport::QueueFront(std::deque<std::vector<uint8_t>>&& messages)
{
    // Unlike Queue, this still takes messages while Closing; they go out when the running write
    // finishes.
    if (m_state == eState::Ended || messages.empty())
        return;
    // The given order is kept: A, B put before a queued C go out as A, B, C.
    m_outbound.insert(m_outbound.begin(), std::make_move_iterator(messages.begin()),
                      std::make_move_iterator(messages.end()));
    if (m_state == eState::Connected)
        StartWrite();
}

void CTransport::Close(bool flush)
{
    if (m_state == eState::Ended || m_state == eState::Closing)
        return;
    if (m_state == eState::Connected && flush && (m_writing || !m_outbound.empty()))
    {
        m_state = eState::Closing;
        m_closeDeadline = CCore::GetTime() + 1.0;
        return;
    }
    End(ConnectionEnd_Local);
}

void CTransport::End(eConnectionEndReason reason)
{
    if (m_state == eState::Ended)
        return;
    // Set before the calls below, so a call to End, Close or Queue from inside the owner's
    // callback returns at once.
    m_state = eState::Ended;
    CloseSocket();
    m_owner.OnTransportEnded(m_handle, reason);
}

void CTransport::OnTick(double now)
{
    if (m_state == eState::Ended)
        return;
    const SNetworkConfig& config = m_owner.GetConfig();
    if (m_state == eState::Connecting)
    {
        if (now >= m_connectDeadline)
        {
            Log("could not connect within %g s", config.connectTimeoutS);
            End(ConnectionEnd_CouldNotEstablish);
        }
        else
            OnConnectingTick(now);
        return;
    }
    // Tested before the drain deadline, so a silent peer ends even a closing transport with the
    // time-out reason.
    if (now - m_lastReceive >= config.receiveTimeoutS)
    {
        Log("nothing received for %g s; closing", config.receiveTimeoutS);
        End(ConnectionEnd_ReceiveTimeout);
        return;
    }
    if (m_state == eState::Closing)
    {
        if (now >= m_closeDeadline)
            End(ConnectionEnd_Local);
        return;
    }
    // Anything written moves m_lastSend forward, so keepalives fill only idle gaps.
    if (m_sendKeepalives && !m_writing && m_outbound.empty() && now - m_lastSend >= config.keepaliveIntervalS)
        SendKeepalive();
}

void CTransport::RestartTimers(double now)
{
    m_connectDeadline = now + m_owner.GetConfig().connectTimeoutS;
    m_lastReceive = now;
    m_lastSend = now;
    if (m_state == eState::Closing)
        m_closeDeadline = now + 1.0;
}

std::deque<std::vector<uint8_t>> CTransport::TakeUnsent()
{
    std::deque<std::vector<uint8_t>> unsent;
    // The message being written has already left m_outbound, so it is not among those returned.
    unsent.swap(m_outbound);
    return unsent;
}

void CTransport::Established(const std::string& remoteAddress)
{
    // Makes repeated acknowledgements harmless: the owner hears of the connection once.
    if (m_state != eState::Connecting)
        return;
    m_remote = remoteAddress;
    m_state = eState::Connected;
    double now = CCore::GetTime();
    m_lastReceive = now;
    m_lastSend = now;
    m_owner.OnTransportEstablished(m_handle, m_remote);
    // The owner may have closed the transport during the callback, so the state is read again.
    if (m_state == eState::Connected)
        StartWrite();
}

void CTransport::NoteReceived()
{
    m_lastReceive = CCore::GetTime();
}

bool CTransport::Deliver(std::vector<uint8_t>&& message)
{
    // While Closing, the message is dropped but the result is true, so the caller doesn't take the
    // transport for ended.
    if (m_state != eState::Connected)
        return m_state == eState::Closing;
    if (m_owner.OnTransportMessage(m_handle, std::move(message)))
        return true;
    Log("too many received messages wait for delivery; closing");
    End(ConnectionEnd_Saturated);
    return false;
}

void CTransport::WriteStarted()
{
    m_writing = true;
    m_lastSend = CCore::GetTime();
}

void CTransport::TakeFrontForWrite()
{
    // Needs a non-empty queue and a message already copied into the send buffer, because its
    // contents are cleared here.
    m_written.push_back(std::move(m_outbound.front()));
    m_written.back().clear();
    m_outbound.pop_front();
}

void CTransport::WriteFinished(size_t messageBytes)
{
    // Must be reset before StartWrite below, which does nothing while a write is marked as
    // running.
    m_writing = false;
    m_lastSend = CCore::GetTime();
    if (messageBytes > 0)
        m_owner.OnTransportWritten(m_handle, messageBytes, m_written);
    m_written.clear();
    if (m_state == eState::Closing && m_outbound.empty())
        End(ConnectionEnd_Local);
    else if (m_state != eState::Ended)
        StartWrite();
}
} // namespace Transport
