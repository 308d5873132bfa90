#pragma once

#include <cstdint>
#include <string>

// Pixel layouts of decoded images and textures. 16-bit formats hold one value per pixel in the
// machine's byte order.
enum ePixelFormat : int32_t
{
    PIXEL_FORMAT_NULL = 0,
    PIXEL_FORMAT_RGBA_8888 = 1,
    PIXEL_FORMAT_RGBA_4444 = 2, // red bits 12-15, green 8-11, blue 4-7, alpha 0-3
    PIXEL_FORMAT_RGBA_5551 = 3,
    PIXEL_FORMAT_RGB_888 = 4,
    PIXEL_FORMAT_RGB_565 = 5, // red bits 11-15, green 5-10, blue 0-4
    PIXEL_FORMAT_GA_88 = 6,
    PIXEL_FORMAT_GA_88_PreMult = 7, // grey already multiplied by alpha
};

inline constexpr int32_t PixelFormatCount = 8;

// "NULL", "RGBA_8888", ... as sprite-sheet files name them; null outside the table.
const char* GetPixelFormatName(ePixelFormat format);
// False, with out unchanged, for a name not in the table.
bool PixelFormatFromName(const std::string& name, ePixelFormat& out);
// 0 for NULL and for values outside the table.
uint32_t GetBytesPerPixel(ePixelFormat format);
