/*
 * Computes the screen's scales and layout sizes in two stages. At launch a pure calculation turns
 * the window's size into metrics, which are then copied into the shared instance. Later refreshes
 * from the drawable overwrite the sizes but leave the scales and quality class alone. The insets
 * must be set on the instance before a refresh, which only reads them.
 */
#include "Utilities/ScreenInfo.h"

#include "Math/MathHelper.h"

#include <algorithm>

CScreenInfo* CScreenInfo::GetInstance()
{
    static CScreenInfo instance;
    return &instance;
}

SLaunchMetrics CScreenInfo::ComputeLaunchMetrics(uint32_t backingWidth, uint32_t backingHeight,
                                                 float pixelScale, bool tablet)
{
    // Written as a negated test so that NaN is caught too; the value is a divisor below.
    if (!(pixelScale > 0.0f))
        pixelScale = 1.0f;
    const uint32_t a = static_cast<uint32_t>(pixelScale * static_cast<float>(backingWidth));
    const uint32_t b = static_cast<uint32_t>(pixelScale * static_cast<float>(backingHeight));

    SLaunchMetrics metrics;
    metrics.trueWidth = std::max(a, b);
    metrics.trueHeight = std::min(a, b);
    const float base = tablet ? 384.0f : 320.0f;
    // A phone window of 375 by 667 points at 2 pixels per point has a shorter edge of 750 pixels:
    // content scale 750 / 320 = 2.34375, input scale 1.171875, layout 569 by 320, quality High.
    metrics.contentScale = static_cast<float>(metrics.trueHeight) / base;
    metrics.inputScale = metrics.contentScale / pixelScale;
    // A window with a zero side gives scale 0; the layout size then stays 0 by 0 instead of
    // dividing by zero.
    if (metrics.contentScale > 0.0f)
    {
        metrics.width = static_cast<int32_t>(static_cast<float>(b) / metrics.contentScale);
        metrics.height = static_cast<int32_t>(static_cast<float>(a) / metrics.contentScale);
    }
    metrics.tablet = tablet ? 1 : 0;
    if (tablet)
        metrics.qualityClass = metrics.contentScale >= 4.0f ? QUALITY_ULTRA : QUALITY_TABLET;
    else
        metrics.qualityClass = metrics.contentScale >= 2.0f ? QUALITY_HIGH : QUALITY_LOW;
    return metrics;
}

void CScreenInfo::ApplyLaunchMetrics(const SLaunchMetrics& metrics)
{
    contentScale = metrics.contentScale;
    inputScale = metrics.inputScale;
    width = metrics.width;
    height = metrics.height;
    tablet = metrics.tablet;
    qualityClass = metrics.qualityClass;
}

void CScreenInfo::UpdateFromDrawable(float drawableWidth, float drawableHeight)
{
    float usableWidth = drawableWidth;
    float usableHeight = drawableHeight;
    float removed;
    // A square drawable takes the second branch and loses the top and bottom insets. With 812 by
    // 375 and 44 on the left and right, width becomes 724 while fullWidth stays 812.
    if (drawableWidth > drawableHeight)
    {
        removed = insetLeft + insetRight;
        usableWidth -= removed;
    }
    else
    {
        removed = insetTop + insetBottom;
        usableHeight -= removed;
    }
    width = static_cast<int32_t>(MathHelper::Round(usableWidth));
    height = static_cast<int32_t>(MathHelper::Round(usableHeight));
    fullWidth = static_cast<int32_t>(MathHelper::Round(drawableWidth));
    fullHeight = static_cast<int32_t>(MathHelper::Round(drawableHeight));
    hasInsets = removed > 0.0f;
}

void CScreenInfo::GetPlatformStrings(std::string& platform, std::string& deviceClass) const
{
    platform = "ios";
    deviceClass = "phone";
}

std::string CScreenInfo::GetDeviceFamilyName()
{
    switch (GetInstance()->tablet)
    {
    case 0:
        return "iphone";
    case 1:
        return "ipad";
    default:
        return "";
    }
}
