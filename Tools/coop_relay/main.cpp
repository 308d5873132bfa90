// The co-op matchmaking server and partner relay, for two games on one machine and for tests.
#include "Utilities/Logger.h"
#include "coop_relay/CoopRelay.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace
{
std::atomic<bool> g_stop{false};

void OnSignal(int)
{
    g_stop = true;
}

// Waits up to the time for standard input; false once it has ended.
bool StdinOpen(int timeoutMs)
{
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, timeoutMs) <= 0)
        return true;
    char buffer[256];
    return read(STDIN_FILENO, buffer, sizeof buffer) > 0;
}
} // namespace

int main(int argc, char** argv)
{
    static CStderrLogOutput stderrOutput;
    CLogger::GetInstance()->AddOutput(&stderrOutput);
    std::string error;
    const std::optional<SCoopRelayOptions> options =
        ParseCoopRelayOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
    {
        std::fprintf(stderr, "coop_relay: %s\n%s", error.c_str(), CoopRelayUsage().c_str());
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    auto relay = std::make_shared<CCoopRelay>(*options);
    const uint16_t port = relay->Start();
    if (port == 0)
        return 1;
    std::printf("LISTENING %u\nREADY\n", static_cast<unsigned>(port));
    std::fflush(stdout);
    // Timers and held frames want a few milliseconds' grain.
    constexpr int TickMs = 2;
    while (!g_stop)
    {
        if (options->exitOnStdinEof ? !StdinOpen(TickMs) : (usleep(TickMs * 1000), false))
            break;
        relay->Tick();
    }
    relay->Stop();
    return 0;
}
