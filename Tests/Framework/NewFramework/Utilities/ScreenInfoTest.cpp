/*
 * Checks how screen sizes, scales and insets become the layout size the program works with.
 * ComputeLaunchMetrics works out a set of values from a size, a pixel scale and a tablet flag, and
 * ApplyLaunchMetrics copies them into an instance. UpdateFromDrawable later replaces the size,
 * less the insets. Most tests use their own instance; the last one changes the shared one and puts
 * it back.
 */
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

TEST(ScreenInfo, DefaultsBeforeLaunch)
{
    const CScreenInfo info;
    EXPECT_EQ(info.width, 480);
    EXPECT_EQ(info.height, 320);
    EXPECT_EQ(info.contentScale, 1.0f);
    EXPECT_EQ(info.inputScale, 1.0f);
    EXPECT_EQ(info.layoutScale, 1.0f);
    EXPECT_EQ(info.qualityClass, QUALITY_LOW);
    EXPECT_EQ(info.wideLayoutThreshold, 512);
    EXPECT_FLOAT_EQ(info.aspectRatios[0], 16.0f / 9.0f);
    EXPECT_FALSE(info.hasInsets);
    EXPECT_EQ(CScreenInfo::GetInstance(), CScreenInfo::GetInstance());
}

TEST(ScreenInfo, LaunchMetrics)
{
    struct Case
    {
        uint32_t width, height;
        float pixelScale;
        bool tablet;
        uint32_t trueWidth, trueHeight;
        float contentScale, inputScale;
        int32_t layoutWidth, layoutHeight;
        eQualityClass quality;
    };
    // The true size is the given size times the pixel scale, longer side first. The layout's short
    // side is 384 for tablets and 320 otherwise: 2048x1536 gives a content scale of 1536 / 384 =
    // 4, and 1334x750 gives 750 / 320 = 2.34375 and a long side of 569. Layout width comes from
    // the given height, so a landscape size gives a portrait layout and the last row the reverse.
    const Case cases[] = {
        {568, 320, 2.0f, false, 1136, 640, 2.0f, 1.0f, 320, 568, QUALITY_HIGH},
        {1024, 768, 2.0f, true, 2048, 1536, 4.0f, 2.0f, 384, 512, QUALITY_ULTRA},
        {1024, 768, 1.0f, true, 1024, 768, 2.0f, 2.0f, 384, 512, QUALITY_TABLET},
        {480, 320, 1.0f, false, 480, 320, 1.0f, 1.0f, 320, 480, QUALITY_LOW},
        {1334, 750, 1.0f, false, 1334, 750, 2.34375f, 2.34375f, 320, 569, QUALITY_HIGH},
        {320, 568, 0.0f, false, 568, 320, 1.0f, 1.0f, 568, 320, QUALITY_LOW}, // bad scale reads as 1
    };
    for (const Case& c : cases)
    {
        const SLaunchMetrics m = CScreenInfo::ComputeLaunchMetrics(c.width, c.height, c.pixelScale, c.tablet);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @" << c.pixelScale);
        EXPECT_EQ(m.trueWidth, c.trueWidth);
        EXPECT_EQ(m.trueHeight, c.trueHeight);
        EXPECT_FLOAT_EQ(m.contentScale, c.contentScale);
        EXPECT_FLOAT_EQ(m.inputScale, c.inputScale);
        EXPECT_EQ(m.width, c.layoutWidth);
        EXPECT_EQ(m.height, c.layoutHeight);
        EXPECT_EQ(m.qualityClass, c.quality);
        EXPECT_EQ(m.tablet, c.tablet ? 1 : 0);
    }

    // A size of zero has to give zeros, although the scale it leads to is zero and cannot be
    // divided by.
    const SLaunchMetrics empty = CScreenInfo::ComputeLaunchMetrics(0, 0, 1.0f, false);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.contentScale, 0.0f);

    CScreenInfo info;
    info.ApplyLaunchMetrics(CScreenInfo::ComputeLaunchMetrics(1024, 768, 2.0f, true));
    EXPECT_EQ(info.tablet, 1);
    EXPECT_EQ(info.qualityClass, QUALITY_ULTRA);
    EXPECT_EQ(info.contentScale, 4.0f);
}

TEST(ScreenInfo, InsetsComeOffTheLongSide)
{
    CScreenInfo info;
    info.insetLeft = 44.0f;
    info.insetRight = 44.0f;
    // The long side is the width here, so left and right come off: 812 - 44 - 44 = 724. The full
    // size keeps the 812.
    info.UpdateFromDrawable(812.0f, 375.0f);
    EXPECT_EQ(info.width, 724);
    EXPECT_EQ(info.height, 375);
    EXPECT_EQ(info.fullWidth, 812);
    EXPECT_EQ(info.fullHeight, 375);
    EXPECT_TRUE(info.hasInsets);

    info.insetTop = 20.5f;
    // Left and right are still 44 but no longer apply, so the width stays 375. 812 - 20.5 = 791.5
    // rounds up to 792.
    info.UpdateFromDrawable(375.0f, 812.0f); // portrait: top and bottom
    EXPECT_EQ(info.width, 375);
    EXPECT_EQ(info.height, 792);
    EXPECT_TRUE(info.hasInsets);

    CScreenInfo plain;
    plain.UpdateFromDrawable(568.4f, 320.0f);
    EXPECT_EQ(plain.width, 568);
    EXPECT_FALSE(plain.hasInsets);
}

TEST(ScreenInfo, PlatformStringsAndDeviceFamily)
{
    CScreenInfo* info = CScreenInfo::GetInstance();
    // This is the shared instance, so the value is restored at the end. The checks between are
    // EXPECTs, which let the test run on to that line after a failure.
    const int32_t saved = info->tablet;
    std::string platform = "x", deviceClass = "y";
    info->tablet = 1;
    info->GetPlatformStrings(platform, deviceClass);
    // Both strings are overwritten, and the class stays "phone" even with the tablet flag set.
    EXPECT_EQ(platform, "ios");
    EXPECT_EQ(deviceClass, "phone");
    EXPECT_EQ(CScreenInfo::GetDeviceFamilyName(), "ipad");
    info->tablet = 0;
    EXPECT_EQ(CScreenInfo::GetDeviceFamilyName(), "iphone");
    // Any number without a family name, such as 7, gives an empty string.
    info->tablet = 7;
    EXPECT_EQ(CScreenInfo::GetDeviceFamilyName(), "");
    info->tablet = saved;
}
