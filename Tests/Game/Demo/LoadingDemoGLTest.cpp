#include "Support/PngImage.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The launcher's default frame: 1136 × 640 pixels, 568 × 320 points, two pixels a point.
constexpr uint32_t PixelsPerPoint = 2;
constexpr uint32_t CentreX = 568;
constexpr uint32_t CentreY = 320;

bool IsSky(const CRGBA& p) { return p.b > 200 && p.b > p.r + 20 && p.g > 150; }
bool IsGrass(const CRGBA& p) { return p.g > p.r + 40 && p.g > p.b + 60; }

// Pixels that differ between two frames in a rectangle.
int CountChanged(const PngImage& a, const PngImage& b, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    int changed = 0;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x)
            changed += !(a.At(x, y) == b.At(x, y));
    return changed;
}

size_t Find(const std::string& log, const std::string& line)
{
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << " is not in\n" << log;
    return at;
}
} // namespace

// The loading demo as the launcher runs it: in frame 120 the loading layout covers the first
// screen and its spinner turns; by frame 400 the second screen stands alone; the log tells the
// start-up, the switch and the music's change in order.
TEST(LoadingDemo, TheLoadingScreenCoversTheSwitchToTheSecondScreen)
{
    TempFolder root;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string a = root / "a.png";
    const std::string later = root / "a3.png";
    const std::string b = root / "b.png";
    ASSERT_EQ(RunProgram({SKYRALLY_LAUNCHER, "--headless", "--fixed-dt", "0.0166667", "--frames", "420", "--demo",
                          "loading", "--capture", "120:" + a, "--capture", "123:" + later, "--capture", "400:" + b},
                         root.Path()),
              0)
        << root.Read("cache/skyrally/skyrally.log");

    PngImage covered, covered3, second;
    ASSERT_TRUE(covered.Load(a));
    ASSERT_TRUE(covered3.Load(later));
    ASSERT_TRUE(second.Load(b));
    ASSERT_EQ(covered.width, 1136u);

    // The sky of the layout covers the screen, the first screen's zedezo-money icon (top right)
    // included.
    for (auto [x, y] : {std::pair{808u, 340u}, std::pair{1098u, 46u}, std::pair{20u, 620u}})
    {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_TRUE(IsSky(covered.At(x, y)));
    }
    // The spinner on its cloud below the centre turns in steps of 0.05 s; the title above stands.
    const uint32_t spinnerY = CentreY + 50 * PixelsPerPoint;
    EXPECT_GT(CountChanged(covered, covered3, CentreX - 40, spinnerY - 40, CentreX + 40, spinnerY + 40), 20);
    EXPECT_EQ(CountChanged(covered, covered3, CentreX - 200, CentreY - 130, CentreX + 120, CentreY - 30), 0);
    EXPECT_GT(covered.CountDark(CentreX - 200, CentreY - 130, CentreX + 120, CentreY - 30, 90), 100); // its ink

    // The second screen alone: its ground everywhere but its panel, no sky and no first screen.
    for (auto [x, y] : {std::pair{40u, 40u}, std::pair{1098u, 46u}, std::pair{100u, 600u}})
    {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_TRUE(IsGrass(second.At(x, y)));
    }
    EXPECT_FALSE(IsGrass(second.At(CentreX, CentreY)));

    const std::string log = root.Read("cache/skyrally/skyrally.log");
    const size_t mounted = Find(log, "Start-up: archive mounted");
    const size_t run = Find(log, "Start-up: Game Run");
    const size_t opening = Find(log, "Loading demo: opening the second screen through the loading screen");
    const size_t loading = Find(log, "Loading demo: the second screen starts loading");
    // The game's music replaces the menu's once the menu's has faded out.
    const size_t gameMusic = Find(log, "Loading demo: the music is now 'game_meadow.ogg'");
    EXPECT_LT(mounted, run);
    EXPECT_LT(run, opening);
    EXPECT_LT(opening, loading);
    EXPECT_LT(loading, gameMusic);
}
