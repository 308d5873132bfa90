#include "CardsDemoRun.h"
#include "Support/GoldenImage.h"

#include <gtest/gtest.h>

namespace
{
bool IsPipGreen(const CRGBA& p)
{
    return p.g > 150 && p.g > p.r + 60 && p.g > p.b + 100;
}
} // namespace

// At frame 100 the deck stands still: Spur Wheel's card centred at (204, 145) at 0.8 of its size
// with its two new tiers popped in, so both its bars show two green pips of four; its neighbours
// lowered beside it, the two-sided card and the glowing reward on the right.
TEST(CardsDemo, TheDecksCentredCardShowsItsPipsAsTheGoldenDoes)
{
    TempFolder root;
    ASSERT_EQ(RunCardsDemo(root, 110, {{100, "deck.png"}}), 0) << root.Read("cache/skyrally/skyrally.log");
    PngImage deck;
    ASSERT_TRUE(deck.Load(root / "deck.png"));
    ASSERT_EQ(deck.width, 1136u);
    for (const float barY : {162.6f, 177.0f})
        for (int tier = 0; tier < 4; ++tier)
        {
            SCOPED_TRACE(barY);
            SCOPED_TRACE(tier);
            const auto [x, y] =
                CardsDemoPixel(204.5f + 0.8f * (-48.0f + 32.0f * static_cast<float>(tier)), barY);
            EXPECT_EQ(IsPipGreen(deck.At(x, y)), tier < 2);
        }
    EXPECT_TRUE(MatchesGolden(root / "deck.png", "cards_demo_deck"));
}
