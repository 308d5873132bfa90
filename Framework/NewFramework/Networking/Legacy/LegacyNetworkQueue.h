#pragma once

#include "Networking/Legacy/LegacyNetConnectionManager.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class CConnectionManager;
struct GameTime;

// The co-op partner link as the game sees it, main thread only. It adopts the connection that a
// lobby hands it (SetConnectionDelegate), answers and sends the latency probes, keeps what the
// partner sent until the frame's network step takes it, and passes what the game sends to the
// connection at its send rate. Without a connection, sends are dropped and counted and nothing
// is received.
class CLegacyNetworkQueue : public ILegacyConnectionDelegate
{
public:
    // The game builds (none, 1446, true, false, 60, 2): the largest datagram, a stream link,
    // the legacy implementation, flushes per second and seconds between latency tests.
    CLegacyNetworkQueue(std::shared_ptr<CConnectionManager> manager, uint16_t maxDatagramBytes, bool reliable,
                        bool transitional, float sendRate, float latencyTestInterval);
    ~CLegacyNetworkQueue() override;
    CLegacyNetworkQueue(const CLegacyNetworkQueue&) = delete;
    CLegacyNetworkQueue& operator=(const CLegacyNetworkQueue&) = delete;

    // Keeps its own copy of the message for the connection, or takes the one it is handed.
    void Send(const CNetworkMessage& message);
    void Send(CNetworkMessage&& message);
    // A new message holding the bytes of the last one flushed, for the next message sent to be
    // written over (CNetworkMessage::Rewrite), so that a steady stream of sends allocates nothing
    // and clears nothing; an empty one when none is kept.
    CNetworkMessage TakeSpareMessage();
    // While connected, moves the oldest received message into out.
    bool Receive(CNetworkMessage& out);
    bool IsConnected() const { return m_connection != 0 && m_connected; }
    // Drops the connection; without noFlush what is queued goes out first. Everything queued
    // here, both ways, and the latency samples are cleared.
    void Disconnect(bool noFlush);
    // Null when the queue has no implementation (a transitional queue without a manager).
    ILegacyConnectionDelegate* GetLegacyConnectionDelegate() { return m_bUsable ? this : nullptr; }
    // The oldest unread round trip, in seconds.
    bool GetLatencySample(double& seconds);
    // The partner's last round trip as it reported it, in ms.
    uint32_t GetPartnerLatencyMs() const { return m_partnerLatencyMs; }
    // "host:port" of the adopted connection, or of the last one once it has ended (the lost
    // partner's popup names it); "" before any.
    const std::string& GetServerAddress() const { return m_serverAddress; }
    std::string GetLastConnectionEndText() const;
    // Messages sent while no connection could take them.
    uint64_t GetDroppedCount() const { return m_droppedCount; }
    // Messages that reached this side before the hand-over, put in front of the rest, in order.
    void PrependReceived(std::deque<CNetworkMessage>&& messages);

    // Per frame, before the legacy manager's Process: notices an ended connection, sends the
    // periodic latency probe and flushes what was sent.
    void Process(uint32_t frameCounter, const GameTime& time);
    // 0 none, 1 Wi-Fi, 2 cellular; kept for readers, nothing depends on it.
    void SetConnectionType(int32_t type) { m_connectionType = type; }
    int32_t GetConnectionType() const { return m_connectionType; }

    // ILegacyConnectionDelegate
    void OnLegacyConnected(uint64_t connection) override;
    void OnLegacyMessage(uint64_t connection, CNetworkMessage& message) override;
    void OnLegacyDisconnected(uint64_t connection, eConnectionEndReason reason) override;
    void OnLegacyDelegateAttached(uint64_t connection) override;
    void OnLegacyDelegateDetached(uint64_t connection, ILegacyConnectionDelegate* newDelegate) override;

private:
    static constexpr size_t MaxLatencySamples = 10;

    void HandleControl(const std::string& tag, CNetworkMessage& message);
    void TakeRoundTrip(uint64_t echoMicroseconds);
    void SendNow(const CNetworkMessage& message);
    void Flush();
    void EndLink(eConnectionEndReason reason);
    void ForgetConnection(eConnectionEndReason reason);
    void ClearQueues();

    bool m_bUsable = true;
    double m_sendInterval;
    double m_latencyTestInterval;
    uint64_t m_connection = 0;
    bool m_connected = false;
    eConnectionEndReason m_lastEndReason = ConnectionEnd_None;
    std::string m_serverAddress;
    std::deque<CNetworkMessage> m_outgoing;
    // The last message flushed, whose storage the next message sent reuses.
    CNetworkMessage m_spare;
    // The PING, PONG or LAT last sent, rewritten for the next one so that probes allocate no
    // storage; its room is reserved when a link is adopted.
    CNetworkMessage m_probe;
    std::deque<CNetworkMessage> m_received;
    std::deque<double> m_latencySamples;
    uint32_t m_partnerLatencyMs = 0;
    uint32_t m_pingSequence = 0;
    double m_latencyTimer = 0.0;
    double m_flushTimer = 0.0;
    uint64_t m_droppedCount = 0;
    bool m_dropLogged = false;
    int32_t m_connectionType = 0;
};
