#include "Support/PngImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
// Gold pixels of the special-offer badge in the village's lower left corner (a flower or two without it).
int CountOfferTilePixels(const PngImage& image)
{
    int gold = 0;
    for (uint32_t y = 450; y < 600 && y < image.height; ++y)
        for (uint32_t x = 10; x < 170 && x < image.width; ++x)
        {
            const CRGBA pixel = image.At(x, y);
            gold += pixel.r > 200 && pixel.g > 150 && pixel.b < 90;
        }
    return gold;
}

// The village after 190 frames of a start at the instant (against the local server unless told).
int OfferTileAt(const std::string& clock, bool localServer, std::string* log = nullptr)
{
    TempFolder folder;
    // The new player's welcome closed, the village as it stands.
    const std::string script = folder / "banner.json";
    std::ofstream(script) << R"([
  {"wait_screen": "MainMenuScreen", "max_frames": 200},
  {"wait": "popup", "screen": "InfoBoxPopUp", "max_frames": 120, "if_shown": true},
  {"tap": "Close", "max_frames": 30, "if_shown": true},
  {"wait": "frames", "frames": 80},
  {"capture": "banner.png"}
])";
    const SCommandRun run = RunLauncher(folder, std::string("--headless") + (localServer ? " --local-server" : "") +
                                                    " --fixed-dt 0.05 --clock " + clock + " --script " + script);
    EXPECT_EQ(run.status, 0) << clock;
    if (log)
    {
        std::ifstream file(folder / "cache/skyrally/skyrally.log");
        *log = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    PngImage image;
    EXPECT_TRUE(image.Load(folder / "banner.png")) << clock;
    return CountOfferTilePixels(image);
}
} // namespace

TEST(EventTimeGameTest, SkyeventsShowsTheWeeksEventsSpecialsAndNews)
{
    const SCommandRun run =
        RunCommand(std::string(SKYRALLY_SKYEVENTS) + " --local-server show --now 2026-03-07T12:00:00Z 2>/dev/null");
    ASSERT_EQ(run.status, 0);
    auto has = [&run](const std::string& start)
    { return std::any_of(run.lines.begin(), run.lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }); };
    EXPECT_TRUE(has("now 2026-03-07T12:00:00Z"));
    EXPECT_TRUE(has("event zlt5_boss boss_week_2930 2026-03-02T00:00:00Z 2026-03-09T00:00:00Z left=\"1d 12h\""));
    EXPECT_TRUE(has("special 101 modifier=2 displayed=yes"));
    EXPECT_TRUE(has("cycle zlt5_mixnmatch mix_n_match_2930 hours=4 index=33 next=\"4h 0m\""));
    const std::vector<std::string> news = LinesStartingWith(run.lines, "news ");
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[0].rfind("news 9000 boss_week_2930", 0), 0u) << "the boss's news above all others";
    EXPECT_EQ(news[1].rfind("news 200 ", 0), 0u);
    EXPECT_EQ(news[2].rfind("news 100 ", 0), 0u);
}

// The local server's calendar travels with --clock: a Saturday's double money shows its tile in the
// village, and so does a Wednesday's event offer (the week's rotating events run every day); without
// a server there are no events, and the log says so once.
TEST(EventTimeGameTest, TheVillageShowsTheOffersOfTheCalendarOnlyWithAServer)
{
    EXPECT_GT(OfferTileAt("2026-03-07T12:00:00Z", true), 2000);
    EXPECT_GT(OfferTileAt("2026-03-04T12:00:00Z", true), 2000);
    std::string log;
    EXPECT_LT(OfferTileAt("2026-03-07T12:00:00Z", false, &log), 500);
    const std::string offline = "Web services: none configured; the game works offline";
    const size_t first = log.find(offline);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(offline, first + 1), std::string::npos) << "once";
}
