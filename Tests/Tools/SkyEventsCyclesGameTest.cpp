#include "Support/SkySimRun.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> OfferLines(const SCommandRun& run, const std::string& kind)
{
    std::vector<std::string> lines;
    std::copy_if(run.lines.begin(), run.lines.end(), std::back_inserter(lines),
                 [&kind](const std::string& line) { return line.rfind("offer " + kind + " ", 0) == 0; });
    return lines;
}
} // namespace

// Monday 2026-03-02 at 09:00 against the local server's calendar: each rotating kind's current
// cycle and the two after it. The 24-hour kinds are in their first day's cycle, the 4-hour kinds
// in their third; the crucible plays its own map and the team keeps the calendar's towers. The
// offers are the same on every run.
TEST(SkyEventsCyclesGameTest, TheFourKindsOffersAtAMoment)
{
    const std::string command =
        std::string(SKYRALLY_SKYEVENTS) + " --local-server cycles --now 2026-03-02T09:00:00Z";
    const SCommandRun run = RunCommand(command);
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> preferred = OfferLines(run, "preferred");
    const std::vector<std::string> team = OfferLines(run, "team");
    const std::vector<std::string> crucible = OfferLines(run, "crucible");
    const std::vector<std::string> mix = OfferLines(run, "mixnmatch");
    ASSERT_EQ(preferred.size(), 3u);
    ASSERT_EQ(team.size(), 3u);
    ASSERT_EQ(crucible.size(), 3u);
    ASSERT_EQ(mix.size(), 3u);
    EXPECT_NE(preferred[0].find("preferred_zedezo_2930 cycle=0 "), std::string::npos) << preferred[0];
    EXPECT_NE(preferred[2].find(" next=2026-03-05T00:00:00Z"), std::string::npos) << preferred[2];
    EXPECT_NE(team[1].find("cycle=1 towers=ZodaZuzeve,TackTower,BombTower map="), std::string::npos) << team[1];
    EXPECT_NE(crucible[0].find("the_crucible_2930 cycle=2 map=the_crucible "), std::string::npos) << crucible[0];
    EXPECT_NE(crucible[0].find(" next=2026-03-02T12:00:00Z"), std::string::npos) << crucible[0];
    EXPECT_NE(mix[2].find("mix_n_match_2930 cycle=4 map="), std::string::npos) << mix[2];
    EXPECT_NE(mix[2].find(" next=2026-03-02T20:00:00Z"), std::string::npos) << mix[2];

    const SCommandRun again = RunCommand(command);
    EXPECT_EQ(OfferLines(again, "preferred"), preferred);
    EXPECT_EQ(OfferLines(again, "mixnmatch"), mix);
}
