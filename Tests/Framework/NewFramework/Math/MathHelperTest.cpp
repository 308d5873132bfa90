/*
 * Checks the rounding, power-of-two, clamping and interpolation helpers and the approximate
 * inverse square root, mainly at their edge cases.
 */
#include "Math/MathHelper.h"

#include <gtest/gtest.h>

using namespace MathHelper;

TEST(MathHelper, RoundingDiffersBetweenFloatAndDouble)
{
    EXPECT_EQ(Round(2.5f), 3.0f);
    // The float form rounds halves up, towards positive infinity, so -1.5 gives -1 and not -2.
    EXPECT_EQ(Round(-1.5f), -1.0f);
    EXPECT_EQ(Round(-1.6f), -2.0f);
    EXPECT_EQ(Round(2.4f), 2.0f);

    // The double form rounds halves down; it is meant for non-negative scales.
    EXPECT_EQ(Round(2.5), 2.0);
    EXPECT_EQ(Round(2.6), 3.0);
    EXPECT_EQ(Round(0.0), 0.0);
    EXPECT_EQ(Round(-0.4), -1.0); // negatives measure the fraction against 0
    EXPECT_EQ(Round(5e9), 5e9);
}

TEST(MathHelper, PowersClampAndMax)
{
    const std::pair<uint32_t, uint32_t> powers[] = {
        {0, 1}, {1, 1}, {2, 2}, {5, 8}, {64, 64}, {65, 128}, {1u << 31, 1u << 31}};
    for (const auto& [n, expected] : powers)
        EXPECT_EQ(NextPowerOfTwo(n), expected) << n;

    EXPECT_EQ(Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    // With the limits reversed, the upper one wins.
    EXPECT_EQ(Clamp(5.0f, 4.0f, 3.0f), 3.0f);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Clamp(2.0, 0.0, 3.0), 2.0);
    EXPECT_EQ(Max(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(RadToDeg(DegToRad(90.0f)), 90.0f);
}

TEST(MathHelper, InvSqrtIsCloseEnough)
{
    for (float x : {1e-4f, 0.5f, 1.0f, 2.0f, 10.0f, 12345.0f})
        EXPECT_NEAR(InvSqrt(x) * std::sqrt(x), 1.0f, 0.002f) << x;
}
