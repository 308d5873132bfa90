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
constexpr uint32_t PopupsDemoPixelsPerPoint = 2;
// White under black at alpha 220.
constexpr int PopupsDimmedWhite = 255 - 220;

std::string DescribePopupsPixel(const CRGBA& p)
{
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

bool IsPopupsDimmedWhite(const CRGBA& p)
{
    return std::abs(p.r - PopupsDimmedWhite) <= 2 && std::abs(p.g - PopupsDimmedWhite) <= 2 &&
           std::abs(p.b - PopupsDimmedWhite) <= 2;
}
bool IsPopupsButtonGreen(const CRGBA& p)
{
    return p.g > p.r + 40 && p.g > p.b + 60;
}
bool IsPopupsArrowBlue(const CRGBA& p)
{
    return p.b > p.r + 60 && p.b > 150;
}

// A point of the layout in pixels.
std::pair<uint32_t, uint32_t> PopupsDemoPixel(int x, int y)
{
    return {static_cast<uint32_t>(x) * PopupsDemoPixelsPerPoint,
            static_cast<uint32_t>(y) * PopupsDemoPixelsPerPoint};
}

size_t FindPopupsLogLine(const std::string& log, const std::string& line)
{
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << " is not in\n" << log;
    return at;
}
} // namespace

// The popups demo as the launcher runs it. The confirmation (centred on 284, 160) dims the white
// picture to alpha 220 and shows its green answers 75 points either side of its centre, 40
// below; 0.25 s into its opening its last answer is still growing; at frame 240 the information
// popup stands over it with the back arrow (53, 32) and no dimming of its own. The answers reach
// the demo by name.
TEST(PopupsDemo, ConfirmationAndInformationPopupsStandOverTheDimmedPicture)
{
    TempFolder root;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string opening = root / "opening.png";
    const std::string standing = root / "standing.png";
    const std::string stacked = root / "stacked.png";
    ASSERT_EQ(RunProgram({SKYRALLY_LAUNCHER, "--headless", "--fixed-dt", "0.0166667", "--frames", "480",
                          "--demo", "popups", "--capture", "25:" + opening, "--capture", "100:" + standing,
                          "--capture", "240:" + stacked},
                         root.Path()),
              0)
        << root.Read("cache/skyrally/skyrally.log");
    PngImage grow, still, over;
    ASSERT_TRUE(grow.Load(opening));
    ASSERT_TRUE(still.Load(standing));
    ASSERT_TRUE(over.Load(stacked));
    ASSERT_EQ(still.width, 1136u);

    const auto [edgeX, edgeY] = PopupsDemoPixel(10, 150);
    EXPECT_TRUE(IsPopupsDimmedWhite(still.At(edgeX, edgeY))) << DescribePopupsPixel(still.At(edgeX, edgeY));
    EXPECT_TRUE(IsPopupsDimmedWhite(over.At(edgeX, edgeY))) << DescribePopupsPixel(over.At(edgeX, edgeY));
    // The No and Yes buttons, away from their labels and from each other's overlap.
    const auto [noX, noY] = PopupsDemoPixel(284 - 75 - 60, 160 + 40 + 8);
    const auto [yesX, yesY] = PopupsDemoPixel(284 + 75 + 70, 160 + 40 + 8);
    EXPECT_TRUE(IsPopupsButtonGreen(still.At(noX, noY))) << DescribePopupsPixel(still.At(noX, noY));
    EXPECT_TRUE(IsPopupsButtonGreen(still.At(yesX, yesY))) << DescribePopupsPixel(still.At(yesX, yesY));
    // Yes, the last object of its group, has barely started to grow.
    EXPECT_FALSE(IsPopupsButtonGreen(grow.At(yesX, yesY))) << DescribePopupsPixel(grow.At(yesX, yesY));
    // The back arrow's blue ring, below its white arrow.
    const auto [arrowX, arrowY] = PopupsDemoPixel(53, 32 + 12);
    EXPECT_TRUE(IsPopupsArrowBlue(over.At(arrowX, arrowY))) << DescribePopupsPixel(over.At(arrowX, arrowY));
    EXPECT_FALSE(IsPopupsArrowBlue(still.At(arrowX, arrowY)));

    const std::string log = root.Read("cache/skyrally/skyrally.log");
    const size_t confirmation = FindPopupsLogLine(log, "Popups demo: a confirmation opens");
    const size_t information =
        FindPopupsLogLine(log, "Popups demo: an information popup opens over the confirmation");
    const size_t action = FindPopupsLogLine(log, "Popups demo: answer DemoAction");
    const size_t yes = FindPopupsLogLine(log, "Popups demo: answer ConfirmYes");
    const size_t processing = FindPopupsLogLine(log, "Popups demo: a processing overlay for a second");
    const size_t closed = FindPopupsLogLine(log, "Popups demo: ConfirmationScreen closed");
    const size_t done = FindPopupsLogLine(log, "Popups demo: the processing overlay goes");
    EXPECT_LT(confirmation, information);
    EXPECT_LT(information, action);
    EXPECT_LT(action, yes);
    EXPECT_LT(yes, processing);
    EXPECT_LT(processing, closed);
    EXPECT_LT(closed, done);
}

// After the confirmation the demo opens the toggle popup, whose toggle it presses twice (both
// presses reach the demo) before closing it, and then a promotion of another game, which it
// declines.
TEST(PopupsDemo, TheTogglePopupAndAPromotionFollow)
{
    TempFolder root;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_EQ(RunProgram({SKYRALLY_LAUNCHER, "--headless", "--fixed-dt", "0.0166667", "--frames", "820", "--demo",
                          "popups"},
                         root.Path()),
              0)
        << root.Read("cache/skyrally/skyrally.log");
    const std::string log = root.Read("cache/skyrally/skyrally.log");
    const size_t toggle = FindPopupsLogLine(log, "Popups demo: a toggle popup opens");
    const size_t pressed = FindPopupsLogLine(log, "Popups demo: answer Toggle");
    const size_t again = log.find("Popups demo: answer Toggle", pressed + 1);
    const size_t toggleClosed = FindPopupsLogLine(log, "Popups demo: ToggleUnlockPopup closed");
    const size_t promo = FindPopupsLogLine(log, "Popups demo: a promotion opens");
    const size_t promoClosed = FindPopupsLogLine(log, "Popups demo: PromoScreen closed");
    EXPECT_LT(toggle, pressed);
    EXPECT_NE(again, std::string::npos);
    EXPECT_LT(again, toggleClosed);
    EXPECT_LT(toggleClosed, promo);
    EXPECT_LT(promo, promoClosed);
}
