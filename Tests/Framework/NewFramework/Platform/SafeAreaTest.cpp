/*
 * Checks the conversion of safe area insets into layout borders, then the effect of those borders
 * on the screen size. An inset in points times pixels per point, divided by the content scale,
 * gives layout units: 44 x 3 / 3.515625 = 37.546667.
 */
#include "Platform/SafeArea.h"

#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

TEST(SafeArea, BordersFromInsetsTable)
{
    const struct
    {
        const char* name;
        SSafeAreaInsets insets;
        // maxAspectInset is a floor for left and right: 40 gives 20 a side in the rows below,
        // which lifts 10 and 0 to 20 but leaves 30 alone. A content scale of 0 yields zero borders
        // instead of a division by zero.
        float pixelsPerPoint, contentScale, maxAspectInset;
        SSafeAreaBorders expected;
    } cases[] = {
        // 2436 x 1125 pixels at 3 pixels a point: content scale 1125 / 320.
        {"notched phone", {44, 0, 44, 21}, 3.0f, 3.515625f, 0.0f, {37.546667f, 37.546667f, 0.0f, 17.92f}},
        // The same drawable as a desktop window of 2436 x 1125 points.
        {"desktop window", {44, 0, 44, 21}, 1.0f, 3.515625f, 0.0f, {12.515556f, 12.515556f, 0.0f, 5.9733334f}},
        {"no insets", {0, 0, 0, 0}, 2.0f, 2.0f, 0.0f, {0, 0, 0, 0}},
        {"aspect inset raises left and right only", {10, 5, 0, 5}, 2.0f, 2.0f, 40.0f, {20, 20, 5, 5}},
        {"a larger inset wins over the aspect inset", {30, 0, 30, 0}, 2.0f, 2.0f, 40.0f, {30, 30, 0, 0}},
        {"no content scale gives no borders", {44, 0, 44, 21}, 3.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SSafeAreaBorders borders =
            ComputeSafeAreaBorders(c.insets, c.pixelsPerPoint, c.contentScale, c.maxAspectInset);
        EXPECT_NEAR(borders.left, c.expected.left, 1e-4f);
        EXPECT_NEAR(borders.right, c.expected.right, 1e-4f);
        EXPECT_NEAR(borders.top, c.expected.top, 1e-4f);
        EXPECT_NEAR(borders.bottom, c.expected.bottom, 1e-4f);
    }
}

TEST(SafeArea, BordersComeOffTheLongSideOfTheLayout)
{
    CScreenInfo info;
    // The borders go in first, because the update works out the usable width from them.
    ApplySafeAreaBorders(ComputeSafeAreaBorders({44, 0, 44, 21}, 1.0f, 3.515625f, 0.0f), info);
    info.UpdateFromDrawable(2436.0f / 3.515625f, 320.0f);
    EXPECT_EQ(info.fullWidth, 693);
    EXPECT_EQ(info.width, 668); // 692.9 less 2 x 12.5
    // The bottom border does not shorten the height; it is only reported through insetBottom.
    EXPECT_EQ(info.height, 320);
    EXPECT_TRUE(info.hasInsets);
    EXPECT_FLOAT_EQ(info.insetBottom, 5.9733334f);
}
