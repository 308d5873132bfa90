#pragma once

#include <cstdint>
#include <string>

enum eQualityClass : int32_t
{
    QUALITY_LOW = 0,
    QUALITY_HIGH = 1,
    QUALITY_TABLET = 2,
    QUALITY_ULTRA = 3,
};

// Element names of the per-class font sets, by quality class.
inline constexpr const char* QualityClassNames[4] = {"Low", "High", "Tablet", "Ultra"};

// What the launcher computes from the window: the drawable in pixels, the scales and the
// provisional layout size (the render layer refines the size once the drawable exists).
struct SLaunchMetrics
{
    uint32_t trueWidth = 0;  // longer drawable edge in pixels
    uint32_t trueHeight = 0; // shorter drawable edge in pixels
    float contentScale = 1.0f;
    float inputScale = 1.0f;
    int32_t width = 0;
    int32_t height = 0;
    int32_t tablet = 0;
    eQualityClass qualityClass = QUALITY_LOW;
};

// The process-wide screen metrics read by layouts, touch mapping, texture and font selection.
// Filled at launch and by the render layer every frame, both on the main thread or between
// frames; read everywhere without locks.
class CScreenInfo
{
public:
    static CScreenInfo* GetInstance();

    // The launch formulas: content scale = shorter edge in pixels / 320 on phones or / 384 on
    // tablets; input scale = content scale / pixel scale; quality High from content scale 2 on
    // phones, Ultra from 4 on tablets. backingWidth and backingHeight are the window's size in
    // the platform's points, pixelScale its pixels per point.
    static SLaunchMetrics ComputeLaunchMetrics(uint32_t backingWidth, uint32_t backingHeight,
                                               float pixelScale, bool tablet);
    void ApplyLaunchMetrics(const SLaunchMetrics& metrics);

    // The render layer's per-frame step with the drawable's size in layout points: the safe-area
    // insets come off the long side.
    void UpdateFromDrawable(float drawableWidth, float drawableHeight);

    // Platform and device class for identifiers: always "ios" and "phone".
    void GetPlatformStrings(std::string& platform, std::string& deviceClass) const;
    // "iphone" or "ipad" from the tablet value; empty for any other value.
    static std::string GetDeviceFamilyName();

    int32_t width = 480; // usable size in layout points: the full size less the insets
    int32_t height = 320;
    int32_t fullScreenQuadWidth = 480;
    int32_t fullScreenQuadHeight = 320;
    int32_t maxTextureSize = 0; // set by the render layer
    // [0] is the widest layout's aspect ratio (width over height).
    float aspectRatios[4] = {1.7777778f, 1.3333334f, 1.43f, 1.3333334f};
    float layoutScale = 1.0f; // wide layout when width / layoutScale >= wideLayoutThreshold
    float contentScale = 1.0f;
    float inputScale = 1.0f;
    eQualityClass qualityClass = QUALITY_LOW;
    int32_t tablet = 0; // also the interface paradigm: 0 phone, 1 tablet
    int32_t fullWidth = 480;
    int32_t fullHeight = 320;
    int32_t wideLayoutThreshold = 512;
    float insetLeft = 0.0f;
    float insetRight = 0.0f;
    float insetTop = 0.0f;
    float insetBottom = 0.0f;
    bool hasInsets = false;
    // Map units to layout points; map files are scaled by it as they load.
    float mapScale = 1.0f;
};
