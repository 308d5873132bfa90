/*
 * Checks the wave text parser on one list of four waves, then on malformed texts, which must give
 * no result and an error message.
 */
#include "Game/Simulation/WaveShorthand.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"

#include <gtest/gtest.h>

TEST(WaveShorthandTest, ReadsWavesAndSpacesTheirPuffets)
{
    std::string error;
    const auto waves = ParseWaves("5R@0/5; 24Cr@2/18 ;8Lc/6;1Xcr@10/1", error);
    ASSERT_TRUE(waves) << error;
    ASSERT_EQ(waves->size(), 4u);
    const SWaveSpec& reds = (*waves)[0];
    EXPECT_EQ(reds.Count, 5u);
    EXPECT_EQ(reds.PuffetType, PuffetType::Red);
    // Five puffets over 5 s are 1 s apart; numbering starts at 1, and the first comes one gap
    // after the start.
    EXPECT_FLOAT_EQ(reds.SpawnTime(1), 1.0f);
    EXPECT_FLOAT_EQ(reds.SpawnTime(5), 5.0f);
    EXPECT_TRUE((*waves)[1].Regrow);
    EXPECT_FALSE((*waves)[1].Camo);
    // 2 + 18/24 = 2.75. The capital C is the type, so Camo stays false.
    EXPECT_FLOAT_EQ((*waves)[1].SpawnTime(1), 2.75f);
    EXPECT_TRUE((*waves)[2].Camo);
    // Without an @ part the wave starts at 0.
    EXPECT_FLOAT_EQ((*waves)[2].Start, 0.0f);
    EXPECT_EQ((*waves)[3].PuffetType, PuffetType::DADE);
    EXPECT_TRUE((*waves)[3].Camo && (*waves)[3].Regrow);
}

TEST(WaveShorthandTest, RefusesMalformedWaves)
{
    for (const char* text : {"", "R/5", "0R/5", "5Q/5", "5R@1", "5R@-1/5", "5R/5x", "5R/nan", "5R/5;"})
    {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ParseWaves(text, error));
        EXPECT_FALSE(error.empty());
    }
}
