/*
 * Checks the float-to-integer conversion at the points where a plain cast would be undefined: NaN,
 * infinities and values beyond the target type.
 */
#include "Math/Saturating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

// Floats from data and from overkill land on the edge of the integer, never past it.
TEST(Saturating, TruncateHoldsFloatsToTheRange)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(SaturatingTruncate<int32_t>(2.9f), 2);
    EXPECT_EQ(SaturatingTruncate<int32_t>(-2.9f), -2);
    EXPECT_EQ(SaturatingTruncate<int32_t>(nan), 0);
    EXPECT_EQ(SaturatingTruncate<int32_t>(3e9f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturatingTruncate<int32_t>(-inf), std::numeric_limits<int32_t>::min());
    // This is 2^31 - 128, the largest float below 2^31, so it must convert exactly and not be
    // clamped. The unsigned counterpart below is 2^32 - 256.
    EXPECT_EQ(SaturatingTruncate<int32_t>(2147483520.0f), 2147483520);
    EXPECT_EQ(SaturatingTruncate<uint32_t>(-0.5f), 0u);
    EXPECT_EQ(SaturatingTruncate<uint32_t>(nan), 0u);
    EXPECT_EQ(SaturatingTruncate<uint32_t>(inf), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(SaturatingTruncate<uint32_t>(4294967040.0f), 4294967040u);
}
