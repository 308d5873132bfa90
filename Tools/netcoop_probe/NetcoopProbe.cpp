/*
 * Runs one side of an exchange between two probes and checks every event that comes in.
 * RunNetcoopProbe builds a CProbe, whose Run asks for a partner and then calls Frame until it
 * returns false. Frame first waits for the match, hands the link to the queue and sends the player
 * info; later frames receive and send events. Both sides make their payloads with
 * NetcoopProbePayloads, and the partner's seed travels in its player name, so each side can
 * rebuild what it should receive. A failure is left in m_failure, which Finish turns into the
 * printed line and the exit code.
 */
#include "netcoop_probe/NetcoopProbe.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/CoopRecords.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/Legacy/GameEventNetworkMessage.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <unistd.h>

namespace
{
// Both the time step given to the network objects and the sleep between frames. The work of a
// frame comes on top of the sleep, so the loop runs slightly slower than 60 times a second.
constexpr double FrameSeconds = 1.0 / 60.0;
// Covers the whole run, matchmaking included, and is also how long a probe that has gone silent
// stays alive.
constexpr auto MaxRun = std::chrono::seconds(60);
// Spreads the events over frames: 100 events take 10 frames, about a sixth of a second.
constexpr uint32_t EventsPerFrame = 10;
// A short exchange can finish before the latency has been measured this often; the probe then
// keeps running until it has.
constexpr size_t MinLatencySamples = 3;
// A probe that is done stays a little, answering the partner's pings, so that the partner can
// finish its own count before the link goes.
constexpr auto Linger = std::chrono::seconds(2);
// Frame puts this before the seed in the player name and PartnerSeed looks for it, so both probes
// must agree on it.
const std::string SeedPrefix = "probe-";

// from_chars stops at the first character that does not fit, so the end test is what refuses
// "12x". For the unsigned numbers read here "-1" and values over 32 bits fail as well. After
// trailing junk, out has already been written although the result is false.
template <typename T> bool ParseWhole(const std::string& text, T& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first colon, so "host:a:b" gives mode "host" and id "a:b". "quick" must come
// without a colon, and "host:" is refused for its empty id. The options are changed even when the
// result is false.
bool ParseMode(const std::string& text, SNetcoopProbeOptions& options)
{
    const size_t colon = text.find(':');
    options.mode = text.substr(0, colon);
    options.matchId = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (options.mode == "quick")
        return colon == std::string::npos;
    return (options.mode == "host" || options.mode == "join") && !options.matchId.empty();
}

// The same encoding makes the bytes to send and the bytes to expect, so a comparison of payloads
// is a comparison of records.
template <typename R> std::vector<uint8_t> PayloadOf(const R& record)
{
    return WriteCoopRecord(record).GetBytes();
}

// Makes 0 to 19 entries. The values in braces are evaluated from left to right, which keeps the
// order of the draws the same on both sides.
std::vector<SNetTickEntry> RandomEntries(std::mt19937& random)
{
    std::vector<SNetTickEntry> entries(random() % 20);
    for (SNetTickEntry& entry : entries)
        entry = {static_cast<int32_t>(random() % 100000), static_cast<float>(random() % 4800) / 10.0f,
                 static_cast<float>(random() % 3200) / 10.0f};
    return entries;
}

// The partner's seed from its player name, "probe-<seed>".
std::optional<uint32_t> PartnerSeed(const std::string& payload)
{
    const std::optional<SSendingPlayerInfo> info = ReadCoopRecord<SSendingPlayerInfo>(
        CNetworkMessage(std::vector<uint8_t>(payload.begin(), payload.end())));
    uint32_t seed = 0;
    // rfind from position 0 tests for the prefix only at the start. A bare "probe-" leaves an
    // empty seed, which ParseWhole refuses.
    if (!info || info->PlayerName.rfind(SeedPrefix, 0) != 0 ||
        !ParseWhole(info->PlayerName.substr(SeedPrefix.size()), seed))
        return std::nullopt;
    return seed;
}

// The state of one run. The options are held by reference and must outlive the probe. m_queue is
// declared before m_client because the client is given its address, and members are destroyed in
// reverse, so the client goes first.
class CProbe
{
public:
    explicit CProbe(const SNetcoopProbeOptions& options)
        : m_options(options), m_client(&m_queue, options.server), m_start(std::chrono::steady_clock::now())
    {
    }
    int Run();

private:
    void Request();
    bool Frame();
    void Receive();
    void SendEvents();
    int Finish(const std::string& failure);

    const SNetcoopProbeOptions& m_options;
    CLegacyNetConnectionManager m_manager;
    CLegacyNetworkQueue m_queue{nullptr, 1446, true, false, 60.0f, 2.0f};
    CLegacyMatchmakingClient_ZLT5 m_client;
    const std::chrono::steady_clock::time_point m_start;
    // Set when the match is made; it means nothing while m_linked is false.
    uint64_t m_link = 0;
    bool m_linked = false;
    // This side's payloads, with m_sent as the index of the next one to go out.
    std::vector<std::vector<uint8_t>> m_outgoing;
    // What the partner should send, with m_received as the index of the next one due. It is empty
    // until the partner's player info has brought its seed.
    std::vector<std::vector<uint8_t>> m_expected;
    // Counts events only; the player info sent first is not part of it, nor of m_received.
    uint32_t m_sent = 0;
    uint32_t m_received = 0;
    // Latencies in seconds; Finish turns them into milliseconds.
    std::vector<double> m_samples;
    // Empty means success, and Finish decides by that alone.
    std::string m_failure;
    // Set in the first frame in which everything was exchanged and measured; the linger time runs
    // from here.
    std::optional<std::chrono::steady_clock::time_point> m_doneAt;
};

// Anything but "host" and "join" asks for a quick match, which is enough because ParseMode lets
// only the three modes through.
void CProbe::Request()
{
    if (m_options.mode == "host")
        m_client.CreatePrivateMatch(m_options.matchId);
    else if (m_options.mode == "join")
        m_client.LookForPrivateGame("probe", m_options.matchId);
    else
        m_client.LookForQuickMatch(0x00030003, 1.0f);
}

int CProbe::Run()
{
    m_client.Connect();
    Request();
    m_outgoing = NetcoopProbePayloads(m_options.seed, m_options.events);
    while (Frame())
        std::this_thread::sleep_for(std::chrono::duration<double>(FrameSeconds));
    return Finish(m_failure);
}

// One frame of the loop; false once the probe is done, m_failure telling how.
bool CProbe::Frame()
{
    // Tested before anything else, so the limit also ends a probe stuck in matchmaking or one
    // whose expected partner loss never comes.
    if (std::chrono::steady_clock::now() - m_start > MaxRun)
    {
        m_failure = "no result within 60 s";
        return false;
    }
    const GameTime time{.deltaSeconds = static_cast<float>(FrameSeconds)};
    // All three are advanced in every frame, linked or not, and before the state is read, so the
    // decisions below rest on this frame's state.
    m_client.Process(time);
    m_queue.Process(0, time);
    m_manager.Process(time);
    const int32_t state = m_client.GetState();
    if (!m_linked)
    {
        // These states end the run as a failure, 15 means a partner is connected, and any other
        // state means waiting for another frame.
        if (state == 2 || state == 9 || state == 12 || state == 16)
        {
            m_failure = "matchmaking state " + std::to_string(state) +
                        (m_client.HasFailed() ? " (version refused)" : "");
            return false;
        }
        if (state != 15)
            return true;
        m_link = m_client.GetPlayerConnection();
        // The queue's delegate is attached to the link before the player info goes into the queue,
        // so the queue is already bound to the partner when it has something to send.
        m_manager.SetConnectionDelegate(m_link, m_queue.GetLegacyConnectionDelegate());
        SSendingPlayerInfo info;
        info.PlayerName = SeedPrefix + std::to_string(m_options.seed);
        // This has to be the first event on the link: the partner's Receive takes the seed from
        // the first valid event and fails if it finds none. Returning below leaves the numbered
        // events to the next frame.
        SendNetworkEvent(info, &m_queue);
        m_linked = true;
        return true;
    }
    // Taken before this frame receives or sends, so it tells whether the exchange was complete
    // when the frame began.
    const bool exchanged = m_sent == m_options.events && m_received == m_options.events;
    // A lost link has three outcomes: success if the exchange was complete, failure if it was not,
    // and success in either case when the loss was asked for. The OK line for an expected loss is
    // printed here because Finish prints none for it.
    if (!m_queue.IsConnected())
    {
        if (exchanged && !m_options.expectPartnerLoss)
            return false; // the partner was done first
        if (!m_options.expectPartnerLoss)
            m_failure = "partner lost: " + m_queue.GetLastConnectionEndText();
        else
            std::printf("OK partner lost: %s\n", m_queue.GetLastConnectionEndText().c_str());
        return false;
    }
    Receive();
    SendEvents();
    // Empties the queue's samples; a false result ends the loop.
    for (double seconds = 0; m_queue.GetLatencySample(seconds);)
        m_samples.push_back(seconds);
    if (!m_failure.empty())
        return false;
    // The counts are compared again because Receive and SendEvents have just moved them. A probe
    // that expects the loss never counts as done here; it runs until the link goes or the time is
    // up.
    if (m_options.expectPartnerLoss || !(m_sent == m_options.events && m_received == m_options.events) ||
        m_samples.size() < MinLatencySamples)
        return true;
    // Set only once; setting it in each frame would keep pushing the end of the linger time away.
    if (!m_doneAt)
        m_doneAt = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - *m_doneAt < Linger;
}

// Takes everything the queue has and compares it by position, so a lost, doubled or swapped event
// shows up as a difference at the first place where the order breaks.
void CProbe::Receive()
{
    for (CNetworkMessage message; m_queue.Receive(message);)
    {
        const LegacyNet::CGameEventNetworkMessage event(message);
        // Messages that do not hold a valid game event are skipped without being counted.
        if (!event.IsValid())
            continue;
        if (m_expected.empty())
        {
            const std::optional<uint32_t> seed = PartnerSeed(event.GetPayload());
            if (!seed)
            {
                m_failure = "the partner's first event is not a probe's player info";
                return;
            }
            // The count is this side's own option, so both probes need the same --events: with 100
            // here and 120 there, the 101st event is refused.
            m_expected = NetcoopProbePayloads(*seed, m_options.events);
            continue;
        }
        const std::string& payload = event.GetPayload();
        // The size test comes first, as it keeps the index below within m_expected.
        if (m_received >= m_expected.size() ||
            std::vector<uint8_t>(payload.begin(), payload.end()) != m_expected[m_received])
        {
            m_failure =
                "event " + std::to_string(m_received + 1) + " differs from what the partner's seed makes";
            return;
        }
        ++m_received;
    }
}

// Sends the next few events. The two ways of breaking off are tested before each send, so
// --abort-after 5 sends exactly five events and 0 sends none. A number not below --events has no
// effect, because the loop has ended by then.
void CProbe::SendEvents()
{
    for (uint32_t i = 0; i < EventsPerFrame && m_sent < m_outgoing.size(); ++i)
    {
        // _exit runs no destructors, so nothing on this side closes the connection in an orderly
        // way and the partner has to notice the loss itself.
        if (m_options.abortAfter && m_sent == *m_options.abortAfter)
            _exit(0);
        if (m_options.silentAfter && m_sent == *m_options.silentAfter)
        {
            // Nothing more leaves this side, keepalives included; the socket stays open.
            m_manager.SetSendKeepalives(m_link, false);
            // Sleeping here blocks the only loop that drives the queue and the manager, which is
            // what keeps this side silent.
            std::this_thread::sleep_for(MaxRun);
            _exit(0);
        }
        SendNetworkEvent(CNetworkMessage(m_outgoing[m_sent]), &m_queue);
        ++m_sent;
    }
}

// Prints the one result line and gives the exit code: 1 for a failure, 0 otherwise.
int CProbe::Finish(const std::string& failure)
{
    if (!failure.empty())
    {
        std::printf("FAILED state=%d reason=%s: %s\n", m_client.GetState(),
                    m_queue.GetLastConnectionEndText().c_str(), failure.c_str());
        return 1;
    }
    // Frame has already printed the OK line for this case.
    if (m_options.expectPartnerLoss)
        return 0;
    double total = 0;
    for (double sample : m_samples)
        total += sample;
    // Samples of 0.020, 0.030 and 0.040 s give 0.090 * 1000 / 3 = 30.0 ms. The list can be empty
    // on success, when the partner finished and left before any latency was measured.
    std::printf("OK sent=%u received=%u samples=%zu mean_ms=%.1f\n", m_sent, m_received, m_samples.size(),
                m_samples.empty() ? 0.0 : total * 1000.0 / static_cast<double>(m_samples.size()));
    return 0;
}
} // namespace

std::string NetcoopProbeUsage()
{
    return "usage: netcoop_probe --server HOST:PORT [--mode quick | host:ID | join:ID] [--events N] [--seed "
           "S]\n"
           "                     [--abort-after K] [--go-silent-after K] [--expect-partner-loss]\n";
}

// Reads the arguments as pairs of option and value, except for the one flag without a value. On
// any error the result is empty and error holds the reason; a repeated option overwrites the
// earlier one.
std::optional<SNetcoopProbeOptions> ParseNetcoopProbeOptions(const std::vector<std::string>& arguments,
                                                             std::string& error)
{
    SNetcoopProbeOptions options;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& option = arguments[i];
        if (option == "--expect-partner-loss")
        {
            options.expectPartnerLoss = true;
            continue;
        }
        // An option at the end of the line gets an empty value, which the test on the next lines
        // refuses like any other bad value.
        const std::string value = i + 1 < arguments.size() ? arguments[++i] : "";
        uint32_t number = 0;
        // Each branch goes on only while ok is true, and the comma expressions store a value only
        // after its check has passed.
        bool ok = !value.empty();
        if (option == "--server")
            ok = ok && CLegacyMatchmakingClient_ZLT5::ParseServer(value).has_value() &&
                 (options.server = value, true);
        else if (option == "--mode")
            ok = ok && ParseMode(value, options);
        else if (option == "--events")
            ok = ok && ParseWhole(value, options.events);
        else if (option == "--seed")
            ok = ok && ParseWhole(value, options.seed);
        else if (option == "--abort-after")
            ok = ok && ParseWhole(value, number) && (options.abortAfter = number, true);
        else if (option == "--go-silent-after")
            ok = ok && ParseWhole(value, number) && (options.silentAfter = number, true);
        else
        {
            error = "unknown option " + option;
            return std::nullopt;
        }
        if (!ok)
        {
            error = "bad value for " + option + ": " + value;
            return std::nullopt;
        }
    }
    // Only the server has no usable default.
    if (options.server.empty())
    {
        error = "--server is needed";
        return std::nullopt;
    }
    return options;
}

// Repeatable by design: the standard fixes the output of mt19937, so the same seed gives the same
// payloads on both sides. Adding, dropping or reordering a single draw changes everything after
// it, so two probes must share this code. A larger count only extends the same sequence.
std::vector<std::vector<uint8_t>> NetcoopProbePayloads(uint32_t seed, uint32_t count)
{
    std::mt19937 random(seed);
    std::vector<std::vector<uint8_t>> payloads;
    for (uint32_t i = 0; i < count; ++i)
        switch (random() % 4)
        {
        case 0:
            // Designated initialisers are evaluated in the order written, so the cash is drawn
            // first, then the towers, then the aircraft.
            payloads.push_back(PayloadOf(SGameNetTick{.Cash = static_cast<double>(random() % 100000),
                                                      .Towers = RandomEntries(random),
                                                      .Aircraft = RandomEntries(random)}));
            break;
        case 1:
        {
            // The type is a single bit from 0 to 39, and X and Y are whole numbers from -100 to
            // 99.
            SOpponentBuiltATower build{.TowerId = static_cast<int32_t>(random() % 100000),
                                       .TowerType = uint64_t{1} << (random() % 40),
                                       .X = static_cast<float>(random() % 200) - 100.0f,
                                       .Y = static_cast<float>(random() % 200) - 100.0f,
                                       .Seed = static_cast<uint32_t>(random()),
                                       .ActivationTime = static_cast<double>(random() % 1000) / 10.0,
                                       .AircraftIds = {}};
            // The count, 0 to 3, is drawn once before the ids themselves.
            for (uint32_t aircraft = random() % 4; aircraft > 0; --aircraft)
                build.AircraftIds.push_back(static_cast<int32_t>(random() % 100000));
            payloads.push_back(PayloadOf(build));
            break;
        }
        case 2:
            payloads.push_back(PayloadOf(SAllyGaveMoney{static_cast<double>(random() % 5001)}));
            break;
        default:
            payloads.push_back(PayloadOf(SAllyFreeplayDecision{static_cast<int32_t>(random() % 2 + 1)}));
            break;
        }
    return payloads;
}

int RunNetcoopProbe(const SNetcoopProbeOptions& options)
{
    // Both settings are made before the probe is built, so its client and queue are constructed
    // with them in place.
    LegacyFeatures::MatchmakingServerProfile.Set(1);
    SetNetworkEventsEnabled(true);
    CProbe probe(options);
    return probe.Run();
}
