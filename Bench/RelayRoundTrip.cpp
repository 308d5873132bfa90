// The round trip of a PING that the partner answers with a PONG, between two co-op players
// linked through the relay on loopback, against the same frames echoed by a server of the same
// connection stack that the player reaches directly. Each iteration times one round trip of each,
// so load from elsewhere falls on both alike. Counters: the median round trip of each in
// microseconds and their ratio.
#include "Networking/Core/ConnectionManager.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "coop_relay/CoopRelay.h"

#include "Support/BenchTiming.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
const LegacyNet::SGameIds BenchIds{3, 5};
constexpr double ReplyWaitS = 5.0;

// One end of connections on a connection manager: it keeps what arrives, and when it is the
// answering side it sends every PING straight back as a PONG of the same stamp.
class CBenchEnd : public IConnectionDelegate
{
public:
    CBenchEnd(CConnectionManager& manager, bool answersPings) : m_manager(manager), m_answersPings(answersPings)
    {
    }

    void OnMessageReceived(ConnectionHandle connection, CNetworkMessage& message) override
    {
        if (m_answersPings && LegacyNet::PeekTag(message) == LegacyNet::PingTag)
        {
            if (const std::optional<LegacyNet::SPing> ping = LegacyNet::ReadPing(message))
                m_manager.Send(connection, LegacyNet::WritePing(LegacyNet::PongTag, *ping));
            return;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.push_back(message);
        m_arrived.notify_all();
    }

    // The first message of the tag, taken from what arrived; nothing once the wait is over.
    std::optional<CNetworkMessage> Take(const std::string& tag)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        std::optional<CNetworkMessage> found;
        m_arrived.wait_for(lock, std::chrono::duration<double>(ReplyWaitS),
                           [&]
                           {
                               const auto match =
                                   std::find_if(m_received.begin(), m_received.end(),
                                                [&](const CNetworkMessage& message)
                                                { return LegacyNet::PeekTag(message) == tag; });
                               if (match == m_received.end())
                                   return false;
                               found = *match;
                               m_received.erase(match);
                               return true;
                           });
        return found;
    }

private:
    CConnectionManager& m_manager;
    const bool m_answersPings;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<CNetworkMessage> m_received;
};

std::shared_ptr<CConnectionManager> StartedManager(CNetworkConfig& config)
{
    auto manager = std::make_shared<CConnectionManager>(nullptr, nullptr, config);
    manager->StartNetworkThread();
    return manager;
}

// Two players linked through a relay, the asker and the answering partner, and a direct echo
// server, each on loopback.
struct SRoundTrips
{
    SRoundTrips()
    {
        std::string error;
        relay = std::make_shared<CCoopRelay>(*ParseCoopRelayOptions({"--listen", "127.0.0.1:0"}, error));
        relayPort = relay->Start();
        echoPort = echoServer->GetLocalPort(
            echoServer->Listen("127.0.0.1", 0, Transport::eKind::Tcp, echo));
        direct = players->Connect("127.0.0.1", echoPort, Transport::eKind::Tcp, askerDirect);
        linked = relayPort != 0 && echoPort != 0 && Link();
    }
    ~SRoundTrips()
    {
        players->Shutdown();
        echoServer->Shutdown();
        relay->Stop();
    }

    // Both players ask for a quick match and join the pairing with their tokens.
    bool Link()
    {
        const auto matchmakingEnd = std::make_shared<CBenchEnd>(*players, false);
        std::vector<ConnectionHandle> matchmaking;
        for (int player = 0; player < 2; ++player)
        {
            matchmaking.push_back(players->Connect("127.0.0.1", relayPort, Transport::eKind::Tcp, matchmakingEnd));
            players->Send(matchmaking.back(), LegacyNet::WriteHello(BenchIds));
            if (!matchmakingEnd->Take("HI"))
                return false;
            players->Send(matchmaking.back(), LegacyNet::WriteLookingForGame(BenchIds, 1, 1.0f));
        }
        const std::shared_ptr<CBenchEnd> linkEnds[2] = {askerLinked, partner};
        for (int player = 0; player < 2; ++player)
        {
            const std::optional<CNetworkMessage> paired = matchmakingEnd->Take("PAIRED");
            const std::optional<LegacyNet::SPaired> pairing = paired ? LegacyNet::ReadPaired(*paired) : std::nullopt;
            if (!pairing)
                return false;
            // The earlier request hosts: the asker's link is the host's.
            const std::shared_ptr<CBenchEnd>& end = linkEnds[pairing->IsHost ? 0 : 1];
            const ConnectionHandle link = players->Connect("127.0.0.1", relayPort, Transport::eKind::Tcp, end);
            players->Send(link, LegacyNet::WriteJoin(BenchIds, pairing->Token));
            if (pairing->IsHost)
                linkedLink = link;
        }
        return askerLinked->Take("LINKED") && partner->Take("LINKED");
    }

    // Microseconds from a PING sent on the connection to its PONG at the asker's end; nothing
    // when no answer came.
    std::optional<double> RoundTrip(ConnectionHandle connection, CBenchEnd& asker)
    {
        const auto sent = std::chrono::steady_clock::now();
        players->Send(connection, LegacyNet::WritePing(LegacyNet::PingTag, {++sequence, LegacyNet::SteadyMicroseconds()}));
        if (!asker.Take(LegacyNet::PongTag))
            return std::nullopt;
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent).count();
    }

    CNetworkConfig config;
    std::shared_ptr<CCoopRelay> relay;
    uint16_t relayPort = 0;
    std::shared_ptr<CConnectionManager> players = StartedManager(config);
    std::shared_ptr<CConnectionManager> echoServer = StartedManager(config);
    // The managers hold their delegates weakly.
    std::shared_ptr<CBenchEnd> echo = std::make_shared<CBenchEnd>(*echoServer, true);
    uint16_t echoPort = 0;
    std::shared_ptr<CBenchEnd> askerLinked = std::make_shared<CBenchEnd>(*players, false);
    std::shared_ptr<CBenchEnd> partner = std::make_shared<CBenchEnd>(*players, true);
    std::shared_ptr<CBenchEnd> askerDirect = std::make_shared<CBenchEnd>(*players, false);
    ConnectionHandle linkedLink = 0;
    ConnectionHandle direct = 0;
    bool linked = false;
    uint32_t sequence = 0;
};

void BM_PingThroughRelay(benchmark::State& state)
{
    SRoundTrips trips;
    if (!trips.linked)
    {
        state.SkipWithError("the players were not linked through the relay");
        return;
    }
    std::vector<double> relayed;
    std::vector<double> echoed;
    for (auto _ : state)
    {
        const std::optional<double> throughRelay = trips.RoundTrip(trips.linkedLink, *trips.askerLinked);
        const std::optional<double> direct = trips.RoundTrip(trips.direct, *trips.askerDirect);
        if (!throughRelay || !direct)
        {
            state.SkipWithError("a PING went unanswered");
            return;
        }
        relayed.push_back(*throughRelay);
        echoed.push_back(*direct);
    }
    const double relayedMedian = Median(relayed);
    const double echoedMedian = Median(echoed);
    state.counters["relay_p50_us"] = relayedMedian;
    state.counters["direct_p50_us"] = echoedMedian;
    state.counters["ratio"] = relayedMedian / echoedMedian;
}
BENCHMARK(BM_PingThroughRelay)->Unit(benchmark::kMicrosecond);
} // namespace
