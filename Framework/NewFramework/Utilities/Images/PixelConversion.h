#pragma once

#include "Utilities/Images/PixelFormat.h"

#include <cstdint>
#include <memory>

namespace PIXEL_CONVERSION
{

// Converts decoded pixels into a smaller upload format: RGBA_8888 to RGB_565, RGBA_4444, GA_88
// or GA_88_PreMult, and RGB_888 to RGB_565. Output rows are tightly packed, width × 2 bytes
// each, so the uploader must read them with a row alignment of 2. Any other pair logs and
// returns null; the caller then uploads the source as it is.
std::unique_ptr<uint8_t[]> ConvertPixels(const uint8_t* source, ePixelFormat sourceFormat,
                                         ePixelFormat targetFormat, uint32_t width, uint32_t height);

} // namespace PIXEL_CONVERSION
