#include "Support/CoopRelayRun.h"
#include "Support/SkySimRun.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

namespace
{
// Two probes against the relay at once, the second started a little after the first; both runs.
std::array<SCommandRun, 2> RunProbePair(const CTestCoopRelay& relay, const std::string& first,
                                        const std::string& second)
{
    const std::string probe = std::string(SKYRALLY_NETCOOP_PROBE) + " --server " + relay.GetAddress() + " ";
    std::array<SCommandRun, 2> runs;
    std::thread early([&] { runs[0] = RunCommand(probe + first + " 2>/dev/null"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runs[1] = RunCommand(probe + second + " 2>/dev/null");
    early.join();
    return runs;
}
} // namespace

// Two processes pair through the relay, quickly or by a private match the joiner looks for
// before it exists, and exchange their events whole and in order; a partner that aborts
// mid-stream is noticed; a version the relay does not serve is refused.
TEST(NetcoopProbe, TwoProbesPairThroughTheRelay)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> relayOptions;
        const char* first;
        const char* second;
        std::array<int, 2> statuses;
        std::array<const char*, 2> lines;
    };
    const SCase cases[] = {
        {"quick match",
         {},
         "--mode quick --events 500 --seed 1",
         "--mode quick --events 500 --seed 2",
         {0, 0},
         {"OK sent=500 received=500 samples=", "OK sent=500 received=500 samples="}},
        {"private match, the joiner first",
         {},
         "--mode join:wm_ABCKLM --events 200 --seed 3",
         "--mode host:wm_ABCKLM --events 200 --seed 4",
         {0, 0},
         {"OK sent=200 received=200", "OK sent=200 received=200"}},
        {"partner loss by abort",
         {},
         "--mode join:t2 --events 500 --seed 5 --expect-partner-loss",
         "--mode host:t2 --events 500 --seed 6 --abort-after 100",
         {0, 0},
         {"OK partner lost: Read Error", ""}},
        {"version refused",
         {"--accept-version", "7:34"},
         "--mode quick --events 10",
         "--mode quick --events 10",
         {1, 1},
         {"FAILED state=2", "FAILED state=2"}},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        CTestCoopRelay relay(row.relayOptions);
        ASSERT_NE(relay.GetPort(), 0) << relay.GetError();
        const std::array<SCommandRun, 2> runs = RunProbePair(relay, row.first, row.second);
        for (size_t side = 0; side < 2; ++side)
        {
            EXPECT_EQ(runs[side].status, row.statuses[side]) << side;
            const std::string line = runs[side].lines.empty() ? "" : runs[side].lines.back();
            EXPECT_EQ(line.rfind(row.lines[side], 0), 0u) << side << ": " << line;
        }
    }
}
