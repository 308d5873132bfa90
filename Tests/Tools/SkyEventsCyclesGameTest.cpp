#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

    // Every offer as the independent reference draws it for the calendar at that moment.
    std::ifstream reference(std::string(SKYRALLY_TEST_DATA_DIR) + "/Events/calendar_offers.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(reference, line);)
        expected.push_back(line);
    std::vector<std::string> offers;
    std::copy_if(run.lines.begin(), run.lines.end(), std::back_inserter(offers),
                 [](const std::string& line) { return line.starts_with("offer "); });
    EXPECT_EQ(offers, expected);
}

// The managers save the tool's own player profile when the event changes: it goes into a folder
// of the tool's own, which it removes, and never into the user's documents. (The local web
// services keep their log in the user's cache, as they do for the game.)
TEST(SkyEventsCyclesGameTest, TheToolWritesNothingIntoTheUsersFolders)
{
    TempFolder user;
    for (const char* folder : {"data", "cache", "tmp"})
        std::filesystem::create_directories(user / folder);
    const SCommandRun run = RunCommand("XDG_DATA_HOME=" + user / "data" + " XDG_CACHE_HOME=" + user / "cache" +
                                       " TMPDIR=" + user / "tmp" + " HOME=" + user.Path() + " " +
                                       SKYRALLY_SKYEVENTS + " --local-server cycles --now 2026-03-02T09:00:00Z");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(OfferLines(run, "crucible").size(), 3u);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.Path()))
        if (!entry.is_directory() && entry.path().filename() != "web_services.log")
            written.push_back(entry.path().string());
    EXPECT_EQ(written, std::vector<std::string>());
}
