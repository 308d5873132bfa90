#pragma once

#include "Graphics/FrameCapture.h"
#include "Graphics/FrameObserver.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

// Keeps the last frame the render thread presents, for pixel checks on the main thread.
struct FrameReader : IFrameObserver
{
    void BeforePresent(uint32_t, uint32_t w, uint32_t h) override
    {
        std::lock_guard<std::mutex> guard(lock);
        pixels = ReadFramebufferPixels(w, h);
        width = w;
        height = h;
        ++frames;
    }

    CRGBA At(uint32_t x, uint32_t y)
    {
        std::lock_guard<std::mutex> guard(lock);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return CRGBA(p[0], p[1], p[2], p[3]);
    }

    // Writes the frame to "<build>/test-output/<name>.png" and returns the path.
    std::string Keep(const std::string& name);

    std::mutex lock;
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    int frames = 0;
};

// Each colour channel of a pixel read back within the tolerance of the expected one.
inline void ExpectPixelNear(const CRGBA& actual, const CRGBA& expected, int tolerance, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}
