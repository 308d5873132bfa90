#pragma once

class CScreenInfo;

// The device's safe-area insets in view points, in the order the platform reports them.
struct SSafeAreaInsets
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Safe-area borders in layout points, kept by the view and copied into the screen metrics.
struct SSafeAreaBorders
{
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Points to layout points through the view's pixels per point over the content scale; the left
// and right borders are at least maxAspectInset / contentScale. A content scale that is not
// above 0 gives no borders.
SSafeAreaBorders ComputeSafeAreaBorders(const SSafeAreaInsets& insets, float viewPixelsPerPoint,
                                        float contentScale, float maxAspectInset);
// The render layer takes them off the layout size at its next frame.
void ApplySafeAreaBorders(const SSafeAreaBorders& borders, CScreenInfo& info);
