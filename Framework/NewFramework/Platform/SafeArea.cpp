/*
 * Converts the device's safe-area insets to layout points and copies them into the screen metrics.
 */
#include "Platform/SafeArea.h"

#include "Utilities/ScreenInfo.h"

#include <algorithm>

SSafeAreaBorders ComputeSafeAreaBorders(const SSafeAreaInsets& insets, float viewPixelsPerPoint,
                                        float contentScale, float maxAspectInset)
{
    SSafeAreaBorders borders;
    // Written as a negated comparison so that NaN is caught along with zero and negative scales.
    if (!(contentScale > 0.0f))
        return borders;
    // With 3 pixels per point and a content scale of 2, k is 1.5 and an inset of 44 becomes 66.
    const float k = static_cast<float>(static_cast<double>(viewPixelsPerPoint) / static_cast<double>(contentScale));
    borders.left = insets.left * k;
    borders.right = insets.right * k;
    borders.top = insets.top * k;
    borders.bottom = insets.bottom * k;
    const float aspectInset = maxAspectInset / contentScale;
    borders.left = std::max(borders.left, aspectInset);
    borders.right = std::max(borders.right, aspectInset);
    return borders;
}

void ApplySafeAreaBorders(const SSafeAreaBorders& borders, CScreenInfo& info)
{
    info.insetLeft = borders.left;
    info.insetRight = borders.right;
    info.insetTop = borders.top;
    info.insetBottom = borders.bottom;
}
