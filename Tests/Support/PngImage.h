#pragma once

#include "Math/RGBA.h"

#include <cstdint>
#include <string>
#include <vector>

// A PNG file's pixels as RGBA, for tests that look at what a program wrote.
struct PngImage
{
    bool Load(const std::string& path);
    CRGBA At(uint32_t x, uint32_t y) const;
    // Pixels in the rectangle darker than the value on every channel.
    int CountDark(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint8_t below) const;

    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};
