// A headless driver of the real matchmaking client, network queue and legacy connection manager
// against a coop_relay: two probes pair, hand their link over as the lobbies do and exchange real
// co-op events, each checking the other's.
#include "Utilities/Logger.h"
#include "netcoop_probe/NetcoopProbe.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    static CStderrLogOutput stderrOutput;
    CLogger::GetInstance()->AddOutput(&stderrOutput);
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    const std::optional<SNetcoopProbeOptions> options =
        ParseNetcoopProbeOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
    {
        std::fprintf(stderr, "netcoop_probe: %s\n%s", error.c_str(), NetcoopProbeUsage().c_str());
        return 2;
    }
    return RunNetcoopProbe(*options);
}
