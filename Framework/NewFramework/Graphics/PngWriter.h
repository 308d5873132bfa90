#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a PNG file weighs size against the time it takes to write.
enum class ePngEncoding
{
    // The smallest file: a filter chosen for each row, and zlib's usual level.
    Small,
    // No row filters and a low level: about five times faster and a third larger, for pictures
    // written while a game runs.
    Fast,
};

// Writes 8-bit RGBA pixels (rows top to bottom) as a PNG file. Returns false and logs on failure.
bool WritePNG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba,
              ePngEncoding encoding = ePngEncoding::Small);
// Encodes 8-bit pixels (rows top to bottom) of 1 channel (grey) or 4 (RGBA) as PNG bytes.
// Returns false and logs on failure.
bool EncodePNG(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t channels,
               std::vector<uint8_t>& png);
