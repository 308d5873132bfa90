#include "CardsDemoRun.h"

#include <gtest/gtest.h>

namespace
{
// Dark pixels (text on a card) in a rectangle of the layout.
int DarkIn(const PngImage& frame, float left, float top, float right, float bottom)
{
    const auto [x0, y0] = CardsDemoPixel(left, top);
    const auto [x1, y1] = CardsDemoPixel(right, bottom);
    return frame.CountDark(x0, y0, x1, y1, 60);
}

size_t FindCardsLogLine(const std::string& log, const std::string& line)
{
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << " is not in\n" << log;
    return at;
}
} // namespace

// The demo as the issue runs it. At frame 100 the two-sided card (centred on 484, 165 at 0.6 of
// its size) shows its front, whose title sits just above its middle; it turns over at frame 150
// and stands open again before the demo presses Rename at frame 200. At frame 280 the text input
// panel covers the top of the dimmed screen and the card below it shows its back: the
// description where the picture was, nothing where the title was.
TEST(CardsDemoGame, TheDeckThenTheTurnedCardUnderTheTextInputScreen)
{
    TempFolder root;
    ASSERT_EQ(RunCardsDemo(root, 300, {{100, "deck.png"}, {280, "flipped.png"}}), 0)
        << root.Read("cache/skyrally/skyrally.log");
    PngImage deck, flipped;
    ASSERT_TRUE(deck.Load(root / "deck.png"));
    ASSERT_TRUE(flipped.Load(root / "flipped.png"));

    EXPECT_GT(DarkIn(deck, 450.0f, 163.0f, 518.0f, 176.0f), 100) << "the front's title";
    EXPECT_EQ(DarkIn(flipped, 450.0f, 163.0f, 518.0f, 176.0f), 0) << "no title on the back";
    EXPECT_GT(DarkIn(flipped, 440.0f, 142.0f, 528.0f, 158.0f), 100) << "the back's description";

    const auto [panelX, panelY] = CardsDemoPixel(284.0f, 40.0f);
    const CRGBA panel = flipped.At(panelX, panelY);
    EXPECT_NEAR(panel.r, 220, 3);
    EXPECT_NEAR(panel.g, 180, 3);
    EXPECT_NEAR(panel.b, 88, 3);
    const auto [skyX, skyY] = CardsDemoPixel(20.0f, 300.0f);
    EXPECT_LT(flipped.At(skyX, skyY).b, deck.At(skyX, skyY).b - 60)
        << "the text screen dims what lies under it";

    const std::string log = root.Read("cache/skyrally/skyrally.log");
    const size_t pops = FindCardsLogLine(log, "Cards demo: the centred card pops its new tiers");
    const size_t turns = FindCardsLogLine(log, "Cards demo: the two-sided card turns over");
    const size_t rename = FindCardsLogLine(log, "Cards demo: Rename pressed");
    const size_t opens = FindCardsLogLine(log, "Cards demo: a text input screen opens for");
    EXPECT_LT(pops, turns);
    EXPECT_LT(turns, rename);
    EXPECT_LT(rename, opens);
}
