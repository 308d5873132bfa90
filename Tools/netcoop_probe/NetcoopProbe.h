#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What netcoop_probe is told on its command line.
struct SNetcoopProbeOptions
{
    std::string server;
    // "quick", or the private match to create ("host") or look for ("join").
    std::string mode = "quick";
    std::string matchId;
    uint32_t events = 100;
    uint32_t seed = 1;
    // After this many events sent: the process ends at once, or goes silent (nothing sent, not
    // even keepalives, the socket kept open).
    std::optional<uint32_t> abortAfter;
    std::optional<uint32_t> silentAfter;
    // Success is the partner's loss, not the exchange.
    bool expectPartnerLoss = false;
};

std::optional<SNetcoopProbeOptions> ParseNetcoopProbeOptions(const std::vector<std::string>& arguments,
                                                             std::string& error);
std::string NetcoopProbeUsage();

// The co-op payloads a probe of that seed sends after its player info, in order: game ticks with
// lists, tower builds, gifts of money and freeplay decisions, each the record's binary form.
std::vector<std::vector<uint8_t>> NetcoopProbePayloads(uint32_t seed, uint32_t count);

// Runs the probe: the matchmaking client to a partner, the link handed to the network queue,
// player info exchanged, then the events both ways, each checked against the partner's seed.
// Prints its OK line (0) or what failed (1).
int RunNetcoopProbe(const SNetcoopProbeOptions& options);
