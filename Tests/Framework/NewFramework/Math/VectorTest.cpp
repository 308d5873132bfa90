/*
 * Checks angles in degrees for the vector types, and how CRGBA converts floats and packs its four
 * bytes.
 */
#include "Math/RGBA.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"

#include <gtest/gtest.h>

TEST(Vec2, AnglesInDegrees)
{
    EXPECT_FLOAT_EQ(CVec2::GetAngle(0.0f, 1.0f), 90.0f);
    EXPECT_FLOAT_EQ(CVec2::GetAngle(-1.0f, 0.0f), 180.0f);
    EXPECT_FLOAT_EQ(CVec2::GetAngle(0.0f, -1.0f), -90.0f);

    const CVec2 v = CVec2::FromAngle(90.0f, 2.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);

    EXPECT_FLOAT_EQ(CVec2::AngleBetween({1, 0}, {0, 5}), 90.0f);
    EXPECT_FLOAT_EQ(CVec2::AngleBetween({1, 0}, {-2, 0}), 180.0f);
    EXPECT_FLOAT_EQ(CVec2::AngleBetween({3, 3}, {1, 1}), 0.0f); // rounding must not push acos past 1
    // A zero-length vector has no direction; the result is then 90 degrees, as for a dot product
    // of 0, instead of NaN.
    EXPECT_FLOAT_EQ(CVec2::AngleBetween({0, 0}, {1, 0}), 90.0f);
    EXPECT_FLOAT_EQ(CVec3::AngleBetween({1, 0, 0}, {0, 0, 2}), 90.0f);
    EXPECT_FLOAT_EQ(CVec3::AngleBetween({0, 0, 0}, {0, 0, 2}), 90.0f);

    EXPECT_EQ(CVec2::Lerp({0, 10}, {10, 20}, 0.5f), CVec2(5, 15));
}

TEST(RGBA, ConstructionAndPacking)
{
    const CRGBA fromFloats(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(fromFloats, CRGBA(255, 127, 0, 255));
    // Each channel is scaled by 255, truncated and cut to its low byte: 1.5 gives 382, which wraps
    // to 126, and -0.5 gives -127, which wraps to 129.
    EXPECT_EQ(CRGBA(1.5f, -0.5f, 0.0f, 0.0f), CRGBA(126, 129, 0, 0)); // out of range wraps
    EXPECT_EQ(CRGBA(NAN, 0.0f, 0.0f, 0.0f).r, 0);

    // Red sits in the lowest byte and alpha in the highest.
    const CRGBA packed(0x44332211u);
    EXPECT_EQ(packed, CRGBA(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(packed.GetPacked(), 0x44332211u);
    EXPECT_EQ(sizeof(CRGBA), 4u);
    EXPECT_EQ(CRGBA(), CRGBA(0, 0, 0, 0));
}
