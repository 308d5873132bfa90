/*
 * Converts small hand-made images between pixel formats and checks the lookups for format names
 * and sizes. ConvertPixels takes the source bytes with a width and height and returns a new
 * buffer, or null for a pair of formats it does not handle, so the successful cases assert on the
 * pointer before reading through it.
 */
#include "Utilities/Images/PixelConversion.h"

#include "Support/LogCapture.h"

#include <cstring>
#include <gtest/gtest.h>

using PIXEL_CONVERSION::ConvertPixels;

namespace
{
// index counts 16-bit pixels, not bytes. The copy avoids reading a uint16_t through a byte pointer
// that may not be aligned for one.
uint16_t Read16(const uint8_t* bytes, size_t index)
{
    uint16_t value;
    std::memcpy(&value, bytes + index * 2, sizeof(value));
    return value;
}
} // namespace

TEST(PixelConversion, SixteenBitFormats)
{
    // white, red, (30, 60, 90, 128)
    const uint8_t rgba[] = {255, 255, 255, 255, 255, 0, 0, 255, 30, 60, 90, 128};
    auto rgb565 = ConvertPixels(rgba, PIXEL_FORMAT_RGBA_8888, PIXEL_FORMAT_RGB_565, 3, 1);
    ASSERT_TRUE(rgb565);
    EXPECT_EQ(Read16(rgb565.get(), 0), 0xFFFF);
    EXPECT_EQ(Read16(rgb565.get(), 1), 0xF800);
    // Low bits are cut off, not rounded: 30 >> 3 = 3, 60 >> 2 = 15, 90 >> 3 = 11.
    EXPECT_EQ(Read16(rgb565.get(), 2), (3 << 11) | (15 << 5) | 11);

    auto rgba4444 = ConvertPixels(rgba, PIXEL_FORMAT_RGBA_8888, PIXEL_FORMAT_RGBA_4444, 3, 1);
    ASSERT_TRUE(rgba4444);
    EXPECT_EQ(Read16(rgba4444.get(), 0), 0xFFFF);
    EXPECT_EQ(Read16(rgba4444.get(), 1), 0xF00F);
    // Four bits each with red on top: 30, 60, 90 and 128 shifted right by 4 give 1, 3, 5 and 8.
    EXPECT_EQ(Read16(rgba4444.get(), 2), 0x1358);

    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0};
    auto fromRgb = ConvertPixels(rgb, PIXEL_FORMAT_RGB_888, PIXEL_FORMAT_RGB_565, 2, 1);
    ASSERT_TRUE(fromRgb);
    EXPECT_EQ(Read16(fromRgb.get(), 0), 0xF800);
    EXPECT_EQ(Read16(fromRgb.get(), 1), 0x07E0);
}

TEST(PixelConversion, GreyAlphaAndPremultiplied)
{
    const uint8_t rgba[] = {30, 60, 90, 128, 255, 255, 255, 0};
    auto grey = ConvertPixels(rgba, PIXEL_FORMAT_RGBA_8888, PIXEL_FORMAT_GA_88, 2, 1);
    ASSERT_TRUE(grey);
    // Grey is the mean, (30 + 60 + 90) / 3 = 60, and alpha is copied.
    EXPECT_EQ(std::vector<uint8_t>(grey.get(), grey.get() + 4), (std::vector<uint8_t>{60, 128, 255, 0}));

    auto premultiplied = ConvertPixels(rgba, PIXEL_FORMAT_RGBA_8888, PIXEL_FORMAT_GA_88_PreMult, 2, 1);
    ASSERT_TRUE(premultiplied);
    // Grey is scaled by alpha: 60 at 128, about half, gives 30, and white at alpha 0 gives 0.
    EXPECT_EQ(std::vector<uint8_t>(premultiplied.get(), premultiplied.get() + 4),
              (std::vector<uint8_t>{30, 128, 0, 0}));
}

TEST(PixelConversion, OddWidthRowsArePackedTightly)
{
    std::vector<uint8_t> rgba(3 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = static_cast<uint8_t>(i * 8); // red rises pixel by pixel
    // A row is 6 bytes, so padding rows to a multiple of 4 would shift everything from pixel 3 on.
    // Pixel 5 has red 160 and so grey 53.
    auto out = ConvertPixels(rgba.data(), PIXEL_FORMAT_RGBA_8888, PIXEL_FORMAT_GA_88, 3, 2);
    ASSERT_TRUE(out);
    for (size_t pixel = 0; pixel < 6; ++pixel)
        EXPECT_EQ(out[pixel * 2], pixel * 32 / 3) << pixel;
}

TEST(PixelConversion, UnsupportedPairsLogAndReturnNull)
{
    const uint8_t pixels[4] = {1, 2, 3, 4};
    LogCapture log;
    EXPECT_EQ(ConvertPixels(pixels, PIXEL_FORMAT_RGBA_8888, PIXEL_FORMAT_RGBA_5551, 1, 1), nullptr);
    // The number logged is the source format, even though RGBA_8888 does convert to other targets.
    EXPECT_TRUE(log.Contains("Unhandled source pixel format: 1."));
    EXPECT_EQ(ConvertPixels(pixels, PIXEL_FORMAT_RGB_888, PIXEL_FORMAT_RGBA_4444, 1, 1), nullptr);
    EXPECT_TRUE(log.Contains("Unhandled source pixel format: 4."));
    EXPECT_EQ(ConvertPixels(pixels, PIXEL_FORMAT_GA_88, PIXEL_FORMAT_RGB_565, 1, 1), nullptr);
}

TEST(PixelFormat, NamesAndSizes)
{
    EXPECT_STREQ(GetPixelFormatName(PIXEL_FORMAT_GA_88_PreMult), "GA_88_PreMult");
    EXPECT_EQ(GetPixelFormatName(static_cast<ePixelFormat>(8)), nullptr);
    ePixelFormat format = PIXEL_FORMAT_NULL;
    EXPECT_TRUE(PixelFormatFromName("RGB_565", format));
    EXPECT_EQ(format, PIXEL_FORMAT_RGB_565);
    // Names match by case, and a failed lookup leaves format as it was.
    EXPECT_FALSE(PixelFormatFromName("rgb_565", format));
    EXPECT_EQ(format, PIXEL_FORMAT_RGB_565);
    EXPECT_EQ(GetBytesPerPixel(PIXEL_FORMAT_RGB_888), 3u);
    EXPECT_EQ(GetBytesPerPixel(static_cast<ePixelFormat>(-1)), 0u);
}
