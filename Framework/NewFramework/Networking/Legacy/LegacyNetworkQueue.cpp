/*
 * Keeps the game's side of a partner link. OnLegacyDelegateAttached makes a connection current,
 * and the other callbacks ignore an id that is not m_connection. Outgoing messages wait in
 * m_outgoing until Process finds the send interval over and flushes them. Incoming ones split in
 * OnLegacyMessage: control messages are handled at once, and game messages wait in m_received for
 * Receive. Probes and their answers skip the outgoing queue through SendNow. EndLink stops the
 * traffic but keeps the id, while ForgetConnection clears both.
 */
#include "Networking/Legacy/LegacyNetworkQueue.h"

#include "BaseApplication/GameTime.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <utility>

// The send interval is the period less a millisecond: 60 sends a second give about 0.0157 s, so a
// frame slightly shorter than 1/60 s still flushes. A rate of zero or less gives 0, which flushes
// every frame.
CLegacyNetworkQueue::CLegacyNetworkQueue(std::shared_ptr<CConnectionManager> manager,
                                         uint16_t maxDatagramBytes, bool reliable, bool transitional,
                                         float sendRate, float latencyTestInterval)
    : m_sendInterval(sendRate > 0.0f ? 1.0 / sendRate - 0.001 : 0.0),
      m_latencyTestInterval(latencyTestInterval > 0.0f
                                ? latencyTestInterval
                                : CNetworkConfig::GetInstance().Get().latencyTestIntervalS)
{
    if (transitional)
    {
        // The transitional queue runs over the realtime connection manager, which this game
        // does not use; it is never built here.
        CLogger::GetInstance()->Log(manager
                                        ? "The transitional network queue is not available; the queue does "
                                          "nothing"
                                        : "Please specify a connection manager when constructing "
                                          "transitional network queue");
        // GetLegacyConnectionDelegate now returns null, so a lobby gets no delegate to attach a
        // connection to.
        m_bUsable = false;
        return;
    }
    if (!reliable)
        CLogger::GetInstance()->Log("UDP partner link not supported; using TCP");
    CLogger::GetInstance()->Log("Network queue: datagrams up to %u bytes, %.0f sends a second",
                                static_cast<unsigned>(maxDatagramBytes), static_cast<double>(sendRate));
}

CLegacyNetworkQueue::~CLegacyNetworkQueue()
{
    // The manager must not keep a pointer to a destroyed delegate. The connection itself is not
    // closed here.
    if (m_connection && CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->SetConnectionDelegate(m_connection, nullptr);
}

void CLegacyNetworkQueue::Send(const CNetworkMessage& message)
{
    Send(CNetworkMessage(message));
}

void CLegacyNetworkQueue::Send(CNetworkMessage&& message)
{
    if (!IsConnected())
    {
        // Each drop is counted, but only the first is logged until a connection is adopted or
        // forgotten.
        ++m_droppedCount;
        if (!m_dropLogged)
            CLogger::GetInstance()->Log("Network queue: no partner connection; message of %u bytes dropped",
                                        message.GetSize());
        m_dropLogged = true;
        return;
    }
    m_outgoing.push_back(std::move(message));
}

CNetworkMessage CLegacyNetworkQueue::TakeSpareMessage()
{
    return CNetworkMessage(m_spare.TakeBytes());
}

bool CLegacyNetworkQueue::Receive(CNetworkMessage& out)
{
    if (!IsConnected() || m_received.empty())
        return false;
    out.MoveFrom(m_received.front());
    m_received.pop_front();
    return true;
}

void CLegacyNetworkQueue::Disconnect(bool noFlush)
{
    // The id is copied because ForgetConnection zeroes the member while the calls below still need
    // it.
    if (const uint64_t connection = m_connection)
    {
        // This must come before ForgetConnection, as Flush sends only while IsConnected holds.
        if (!noFlush)
            Flush();
        // With the id cleared first, a callback the manager makes for this connection no longer
        // matches and cannot change the end reason.
        ForgetConnection(ConnectionEnd_Local);
        if (CLegacyNetConnectionManager::GetInstance())
        {
            CLegacyNetConnectionManager::GetInstance()->SetConnectionDelegate(connection, nullptr);
            CLegacyNetConnectionManager::GetInstance()->Close(connection, !noFlush);
        }
    }
    // Runs without a connection too, so what an ended link left behind is also cleared.
    ClearQueues();
}

bool CLegacyNetworkQueue::GetLatencySample(double& seconds)
{
    if (m_latencySamples.empty())
        return false;
    seconds = m_latencySamples.front();
    m_latencySamples.pop_front();
    return true;
}

std::string CLegacyNetworkQueue::GetLastConnectionEndText() const
{
    return ConnectionEndReasonToString(m_lastEndReason);
}

void CLegacyNetworkQueue::PrependReceived(std::deque<CNetworkMessage>&& messages)
{
    // Taking from the back and pushing to the front keeps the order: with A, B handed in and C
    // waiting, B goes in first, then A, which leaves A, B, C.
    while (!messages.empty())
    {
        m_received.push_front(std::move(messages.back()));
        messages.pop_back();
    }
}

void CLegacyNetworkQueue::Process(uint32_t, const GameTime& time)
{
    if (!IsConnected())
        return;
    m_latencyTimer += time.deltaSeconds;
    if (m_latencyTimer >= m_latencyTestInterval)
    {
        // The overshoot is dropped, so a long frame causes one probe and not a burst.
        m_latencyTimer = 0.0;
        LegacyNet::WritePing(m_probe, LegacyNet::PingTag,
                             {++m_pingSequence, LegacyNet::SteadyMicroseconds()});
        // Sent at once, so that waiting for the next flush does not count as latency.
        SendNow(m_probe);
    }
    m_flushTimer += time.deltaSeconds;
    if (m_flushTimer >= m_sendInterval)
    {
        m_flushTimer = 0.0;
        // The probe above may have ended the link; Flush checks for that itself and then sends
        // nothing.
        Flush();
    }
}

void CLegacyNetworkQueue::OnLegacyConnected(uint64_t connection)
{
    if (connection != m_connection)
        return;
    m_connected = true;
    if (CLegacyNetConnectionManager::GetInstance())
        m_serverAddress = CLegacyNetConnectionManager::GetInstance()->GetRemoteAddress(connection);
}

void CLegacyNetworkQueue::OnLegacyMessage(uint64_t connection, CNetworkMessage& message)
{
    if (connection != m_connection)
        return;
    // Control messages are sorted out before the limit is checked, so a full backlog does not stop
    // pings from being answered.
    const std::optional<std::string> tag = LegacyNet::PeekTag(message);
    if (tag && (*tag == LegacyNet::PingTag || *tag == LegacyNet::PongTag || *tag == LegacyNet::LatencyTag ||
                *tag == LegacyNet::ReadyTag || *tag == LegacyNet::ByeTag))
    {
        HandleControl(*tag, message);
        return;
    }
    if (m_received.size() >= CNetworkConfig::GetInstance().Get().maxIncomingMessages)
    {
        CLegacyNetConnectionManager::LogConnection(connection,
                                                   "more partner messages waiting than allowed; closing");
        EndLink(ConnectionEnd_Saturated);
        return;
    }
    m_received.emplace_back();
    m_received.back().MoveFrom(message);
}

void CLegacyNetworkQueue::HandleControl(const std::string& tag, CNetworkMessage& message)
{
    // The branches below use the results of ReadPing and ReadLatencyReport without testing them,
    // so the form has to be checked first.
    if (!LegacyNet::IsWellFormedControl(tag, message))
    {
        CLegacyNetConnectionManager::LogConnection(m_connection,
                                                   "malformed " + tag + " from the partner; closing");
        EndLink(ConnectionEnd_ReadError);
        return;
    }
    // A well-formed ready message matches no branch and has no effect here. A bye ends the link
    // with the same reason as a malformed message.
    if (tag == LegacyNet::PingTag)
    {
        // The sequence and time go back unchanged, so the sender measures against its own clock
        // and the two clocks need not agree.
        LegacyNet::WritePing(m_probe, LegacyNet::PongTag, *LegacyNet::ReadPing(message));
        SendNow(m_probe);
    }
    else if (tag == LegacyNet::PongTag)
        TakeRoundTrip(LegacyNet::ReadPing(message)->EchoMicroseconds);
    else if (tag == LegacyNet::LatencyTag)
    {
        m_partnerLatencyMs = *LegacyNet::ReadLatencyReport(message);
        CLogger::GetInstance()->Log("Partner latency: %u ms", m_partnerLatencyMs);
    }
    else if (tag == LegacyNet::ByeTag)
        EndLink(ConnectionEnd_ReadError);
}

void CLegacyNetworkQueue::TakeRoundTrip(uint64_t echoMicroseconds)
{
    // Converted before subtracting, so an echo later than the clock gives a negative number and
    // not a huge unsigned one. An elapsed 48600 us rounds to 49 ms and is stored as 0.049 s.
    const double elapsedUs =
        static_cast<double>(LegacyNet::SteadyMicroseconds()) - static_cast<double>(echoMicroseconds);
    const double roundTripMs = std::round(elapsedUs / 1000.0);
    if (roundTripMs < 0.0 || roundTripMs > CNetworkConfig::GetInstance().Get().receiveTimeoutS * 1000.0)
    {
        CLegacyNetConnectionManager::LogConnection(m_connection,
                                                   "PONG with an impossible round trip; ignored");
        return;
    }
    const uint32_t ms = static_cast<uint32_t>(roundTripMs);
    CLogger::GetInstance()->Log("Ping: %u", ms);
    // When the list is full, the oldest unread sample gives way to the new one.
    if (m_latencySamples.size() == MaxLatencySamples)
        m_latencySamples.pop_front();
    m_latencySamples.push_back(ms / 1000.0);
    LegacyNet::WriteLatencyReport(m_probe, ms);
    SendNow(m_probe);
}

void CLegacyNetworkQueue::OnLegacyDisconnected(uint64_t connection, eConnectionEndReason reason)
{
    if (connection == m_connection)
        ForgetConnection(reason);
}

void CLegacyNetworkQueue::OnLegacyDelegateAttached(uint64_t connection)
{
    if (const uint64_t earlier = m_connection;
        earlier && earlier != connection && CLegacyNetConnectionManager::GetInstance())
    {
        // Cleared before the calls below, so that callbacks for the earlier connection are ignored
        // while it is replaced.
        m_connection = 0;
        CLegacyNetConnectionManager::GetInstance()->SetConnectionDelegate(earlier, nullptr);
        CLegacyNetConnectionManager::GetInstance()->Close(earlier, false);
    }
    m_connection = connection;
    // The connection may already be up when it is handed over, so its state is read here instead
    // of waiting for OnLegacyConnected.
    m_connected =
        CLegacyNetConnectionManager::GetInstance() &&
        CLegacyNetConnectionManager::GetInstance()->GetState(connection) == ConnectionState_Connected;
    if (CLegacyNetConnectionManager::GetInstance())
        m_serverAddress = CLegacyNetConnectionManager::GetInstance()->GetRemoteAddress(connection);
    m_latencyTimer = 0.0;
    m_flushTimer = 0.0;
    m_dropLogged = false;
    m_probe.Reserve(LegacyNet::LargestProbeBytes);
}

void CLegacyNetworkQueue::OnLegacyDelegateDetached(uint64_t connection, ILegacyConnectionDelegate*)
{
    // After Disconnect or a replacement the id no longer matches, so only a detach from elsewhere
    // ends the link here.
    if (connection == m_connection)
        ForgetConnection(ConnectionEnd_Local);
}

void CLegacyNetworkQueue::SendNow(const CNetworkMessage& message)
{
    // A refused send ends the whole link as saturated; the message is not tried again.
    if (CLegacyNetConnectionManager::GetInstance() &&
        !CLegacyNetConnectionManager::GetInstance()->Send(m_connection, message))
        EndLink(ConnectionEnd_Saturated);
}

void CLegacyNetworkQueue::Flush()
{
    // Tested again for each message because SendNow can end the link; what remains then stays
    // queued.
    while (IsConnected() && !m_outgoing.empty())
    {
        SendNow(m_outgoing.front());
        m_spare = std::move(m_outgoing.front());
        m_outgoing.pop_front();
    }
}

void CLegacyNetworkQueue::EndLink(eConnectionEndReason reason)
{
    if (CLegacyNetConnectionManager::GetInstance())
        CLegacyNetConnectionManager::GetInstance()->End(m_connection, reason);
    // The id stays set, so a later OnLegacyDisconnected for it still matches and clears it.
    m_connected = false;
    m_lastEndReason = reason;
}

void CLegacyNetworkQueue::ForgetConnection(eConnectionEndReason reason)
{
    m_connection = 0;
    m_connected = false;
    m_lastEndReason = reason;
    m_dropLogged = false;
}

void CLegacyNetworkQueue::ClearQueues()
{
    m_outgoing.clear();
    m_received.clear();
    m_latencySamples.clear();
}
