#include "Support/PngImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The odyssey of Friday 2 January 2026 on UTC calendar time: the week's seed 126 with its 3 + 4 + 5
// maps, ending at the start of Monday, and the calendar's odyssey of the week with three paths of
// the track list's maps and their totals.
TEST(OdysseyEventsGameTest, SkyeventsShowsTheWeeksOdysseys)
{
    const SCommandRun run = RunCommand("TZ=UTC " + std::string(SKYRALLY_SKYEVENTS) +
                                       " --local-server odyssey --now 2026-01-02T10:00:00Z 2>/dev/null");
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> weekly = LinesStartingWith(run.lines, "odyssey weekly ");
    ASSERT_EQ(weekly.size(), 4u);
    EXPECT_EQ(weekly[0], "odyssey weekly seed=126 id=generated_126 ends 2026-01-05T00:00:00Z");
    EXPECT_EQ(weekly[1].rfind("odyssey weekly path 0 maps=3 ", 0), 0u) << weekly[1];
    EXPECT_EQ(weekly[2].rfind("odyssey weekly path 1 maps=4 ", 0), 0u) << weekly[2];
    EXPECT_EQ(weekly[3].rfind("odyssey weekly path 2 maps=5 ", 0), 0u) << weekly[3];
    const std::vector<std::string> event = LinesStartingWith(run.lines, "odyssey event ");
    ASSERT_EQ(event.size(), 4u);
    EXPECT_EQ(event[0].rfind("odyssey event odyssey_", 0), 0u) << event[0];
    for (int path = 0; path < 3; ++path)
        EXPECT_EQ(event[static_cast<size_t>(path) + 1].rfind("odyssey event path " + std::to_string(path) +
                                                                 " lives=" + std::to_string(200 - 50 * path) +
                                                                 " money=",
                                                             0),
                  0u)
            << event[static_cast<size_t>(path) + 1];
}

// The launcher's odyssey demo: the first path's cards over the sea at frame 120, the ship sailed in
// on the first map, and later the chest opening.
TEST(OdysseyEventsGameTest, TheDemoShowsThePathStrip)
{
    TempFolder folder;
    const SCommandRun run = RunLauncher(folder, "--headless --local-server --fixed-dt 0.05 --clock "
                                                "2026-01-08T10:00:00Z --frames 160 --demo odyssey "
                                                "--capture 120:strip.png");
    ASSERT_EQ(run.status, 0);
    std::ifstream file(folder / "cache/skyrally/skyrally.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(" path 0, 3 maps, at map 0"), std::string::npos) << log;
    EXPECT_NE(log.find("Odyssey demo: the chest opens"), std::string::npos);
    PngImage image;
    ASSERT_TRUE(image.Load(folder / "strip.png"));
    int sea = 0;
    int other = 0;
    for (uint32_t y = 0; y < image.height; y += 4)
        for (uint32_t x = 0; x < image.width; x += 4)
        {
            const CRGBA pixel = image.At(x, y);
            (pixel.r == 40 && pixel.g == 120 && pixel.b == 190 ? sea : other) += 1;
        }
    EXPECT_GT(sea, other) << "the sea around the strip";
    EXPECT_GT(other, 500) << "the cards, islands, ship and chest";
}
