/*
 * Packs 8-bit-per-channel pixels into two-byte formats for upload. ConvertPixels picks a packing
 * function by source and target format, and ConvertEach runs it over the whole image into a new
 * buffer that the caller owns. An unsupported pair yields null.
 */
#include "Utilities/Images/PixelConversion.h"

#include "Utilities/Logger.h"

#include <cstring>

namespace PIXEL_CONVERSION
{
namespace
{
// Dividing drops the low bits, leaving 5, 6 and 5: red 255, green 128, blue 0 becomes 31, 32, 0,
// which packs to 0xFC00.
uint16_t To565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r / 8) << 11 | (g / 4) << 5 | b / 8);
}

// Blue is masked instead of divided because its top four bits already sit at bits 4-7: 255, 128,
// 64, 255 packs to 0xF84F.
uint16_t To4444(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return static_cast<uint16_t>((r / 16) << 12 | (g / 16) << 8 | (b & 0xF0) | a / 16);
}

// Applies one conversion to every pixel; Pack writes two output bytes from one source pixel.
template <uint32_t SourceBytes, typename Pack>
std::unique_ptr<uint8_t[]> ConvertEach(const uint8_t* source, size_t pixels, Pack pack)
{
    std::unique_ptr<uint8_t[]> out(new uint8_t[pixels * 2]);
    for (size_t i = 0; i < pixels; ++i)
        pack(source + i * SourceBytes, out.get() + i * 2);
    return out;
}

// Copying the bytes keeps the machine's byte order and needs no 16-bit alignment of the output
// pointer.
void Store16(uint16_t value, uint8_t* out)
{
    std::memcpy(out, &value, sizeof(value));
}
} // namespace

std::unique_ptr<uint8_t[]> ConvertPixels(const uint8_t* source, ePixelFormat sourceFormat,
                                         ePixelFormat targetFormat, uint32_t width, uint32_t height)
{
    const size_t pixels = static_cast<size_t>(width) * height;
    if (sourceFormat == PIXEL_FORMAT_RGBA_8888)
    {
        switch (targetFormat)
        {
        case PIXEL_FORMAT_RGB_565:
            return ConvertEach<4>(source, pixels,
                                  [](const uint8_t* p, uint8_t* o) { Store16(To565(p[0], p[1], p[2]), o); });
        case PIXEL_FORMAT_RGBA_4444:
            return ConvertEach<4>(source, pixels,
                                  [](const uint8_t* p, uint8_t* o)
                                  { Store16(To4444(p[0], p[1], p[2], p[3]), o); });
        case PIXEL_FORMAT_GA_88:
            return ConvertEach<4>(source, pixels,
                                  [](const uint8_t* p, uint8_t* o)
                                  {
                                      o[0] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
                                      o[1] = p[3];
                                  });
        case PIXEL_FORMAT_GA_88_PreMult:
            return ConvertEach<4>(source, pixels,
                                  [](const uint8_t* p, uint8_t* o)
                                  {
                                      // The product is taken before the division by 255, which
                                      // would otherwise round almost every pixel to 0: grey 200 at
                                      // alpha 128 gives 25600 / 255 = 100.
                                      o[0] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3 * p[3] / 255);
                                      o[1] = p[3];
                                  });
        default:
            break;
        }
    }
    else if (sourceFormat == PIXEL_FORMAT_RGB_888 && targetFormat == PIXEL_FORMAT_RGB_565)
    {
        return ConvertEach<3>(source, pixels,
                              [](const uint8_t* p, uint8_t* o) { Store16(To565(p[0], p[1], p[2]), o); });
    }
    // Unsupported targets of an RGBA_8888 source arrive here too, through the default case.
    SKY_LOG("Unhandled source pixel format: %d.", static_cast<int32_t>(sourceFormat));
    return nullptr;
}

} // namespace PIXEL_CONVERSION
