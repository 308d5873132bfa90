/*
 * Writes small pictures to a test folder or to memory, reads them back through the PNG, JPEG, JPNG
 * and PVR loaders, and then feeds the same loaders damaged or inconsistent input. Lossless data is
 * compared byte for byte, while JPEG colours get a tolerance of 4. A loader returns an allocated
 * buffer on success and null on failure, so tests wrap results in an owning pointer and check that
 * before reading pixels. Several cases fix the padding a loader adds, which makes the returned
 * size differ from the picture's own.
 */
#include "Graphics/JpegWriter.h"
#include "Graphics/Management/ImageFormats/JPEGLoader.h"
#include "Graphics/Management/ImageFormats/JPNGLoader.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"
#include "Graphics/Management/ImageFormats/PVRLoader.h"
#include "Graphics/PngWriter.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <png.h>

namespace
{
// The loaders' buffers are released with std::free; the default deleter would use delete on them,
// which doesn't match.
struct FreeDeleter
{
    void operator()(uint8_t* p) const { std::free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreeDeleter>;

// Flat colour blocks survive JPEG compression closely enough to compare with a tolerance.
std::vector<uint8_t> FlatRgba(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Widening the first factor makes the whole product size_t, so it can't wrap in 32 bits.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return pixels;
}

struct ImageDecoders : ::testing::Test
{
    // The folder must exist before the writers open a path inside it.
    ImageDecoders() { std::filesystem::create_directories(env.folder / "assets"); }

    // Gives the full path for code that opens files directly. Loaders that take the file IO object
    // get the bare name instead.
    std::string AssetPath(const std::string& name) { return env.folder / ("assets/" + name); }

    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Built from a range, so zero bytes in the data don't end the string.
        env.folder.Write("assets/" + name, std::string(bytes.begin(), bytes.end()));
    }

    // A PNG written through libpng's simplified writer in any of its formats.
    void WritePng(const std::string& name, uint32_t width, uint32_t height, uint32_t format,
                  const void* pixels, const void* colourMap = nullptr, uint32_t colours = 0)
    {
        // libpng expects the structure to be zeroed and its version filled in before use.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = format;
        image.colormap_entries = colours;
        // The first 0 turns off conversion to 8 bits, so 16-bit input stays 16-bit in the file;
        // the second lets libpng work out the row stride. A failed assertion returns from this
        // helper alone, and the calling test goes on.
        ASSERT_TRUE(png_image_write_to_file(&image, AssetPath(name).c_str(), 0, pixels, 0, colourMap))
            << image.message;
    }

    Pixels LoadPng(const std::string& name, int32_t& w, int32_t& h)
    {
        return Pixels(load_png(env.io.get(), name, env.io->AssetPolicy, &w, &h));
    }

    TestFileIO env;
    LogCapture log;
};

// A jpng file from its parts, with the trailer's lengths given explicitly.
std::vector<uint8_t> JpngBytes(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& png,
                               uint32_t jpegLength, uint32_t pngLength)
{
    std::vector<uint8_t> file(jpeg);
    file.insert(file.end(), png.begin(), png.end());
    // The trailer is four 32-bit words with the low byte first, 16 bytes in all; a length of 300
    // is stored as 44, 1, 0, 0.
    for (uint32_t value : {jpegLength, pngLength, 0u, 0u})
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<uint8_t>(value >> shift));
    return file;
}

std::vector<uint8_t> PvrBytes(uint32_t width, uint32_t height, uint32_t type, uint32_t dataLength,
                              size_t dataBytes)
{
    // Height comes before width. Thirteen words of 4 bytes make the 52 given in the first word.
    const uint32_t header[13] = {52, height, width, 0, type, dataLength, 4, 0, 0, 0, 0, 0x21525650u, 1};
    // The filler remains from byte 52 on once the header is copied in, so a test can tell picture
    // data from header bytes.
    std::vector<uint8_t> file(52 + dataBytes, 0x5A);
    std::memcpy(file.data(), header, sizeof(header));
    return file;
}
} // namespace

TEST_F(ImageDecoders, PngExpandsEveryColourTypeToRgba)
{
    int32_t w = 0, h = 0;
    // Palette with a transparency chunk: RGBA from the palette, alpha from the chunk.
    const uint8_t palette[2 * 4] = {255, 0, 0, 255, 0, 0, 255, 64};
    // Entry 0 is opaque red and entry 1 blue with alpha 64, so 0, 1, 1, 0 expands to red, blue,
    // blue, red.
    const uint8_t indices[4] = {0, 1, 1, 0};
    WritePng("palette.png", 2, 2, PNG_FORMAT_RGBA_COLORMAP, indices, palette, 2);
    Pixels pixels = LoadPng("palette.png", w, h);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    const uint8_t expected[16] = {255, 0, 0, 255, 0, 0, 255, 64, 0, 0, 255, 64, 255, 0, 0, 255};
    EXPECT_EQ(std::memcmp(pixels.get(), expected, 16), 0);

    // Grey without alpha: grey in every colour channel, opaque.
    const uint8_t grey[3] = {10, 128, 250};
    WritePng("grey.png", 3, 1, PNG_FORMAT_GRAY, grey);
    pixels = LoadPng("grey.png", w, h);
    ASSERT_TRUE(pixels);
    const uint8_t expectedGrey[12] = {10, 10, 10, 255, 128, 128, 128, 255, 250, 250, 250, 255};
    EXPECT_EQ(std::memcmp(pixels.get(), expectedGrey, 12), 0);

    // 16-bit channels keep their high byte.
    const uint16_t deep[4] = {0xABCD, 0x1234, 0xFFFF, 0x8000};
    WritePng("deep.png", 1, 1, PNG_FORMAT_LINEAR_RGB_ALPHA, deep);
    pixels = LoadPng("deep.png", w, h);
    ASSERT_TRUE(pixels);
    // Alpha 0x8000 becomes 0x80. The colours aren't compared, because libpng takes linear colour
    // as premultiplied and divides it by alpha when writing.
    EXPECT_EQ(pixels.get()[3], 0x80);
}

TEST_F(ImageDecoders, PngInMemoryKeepsGreyAsOneBytePerPixel)
{
    const uint8_t grey[4] = {1, 2, 3, 4};
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePNG(2, 2, grey, 1, png));
    int32_t w = 0, h = 0;
    uint32_t bytesPerPixel = 0;
    // Takes a pointer for the bytes per pixel, which the caller needs to read the buffer, as grey
    // isn't expanded to RGBA here.
    Pixels pixels(load_png_memory(png.data(), static_cast<uint32_t>(png.size()), &w, &h, &bytesPerPixel));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(bytesPerPixel, 1u);
    EXPECT_EQ(std::memcmp(pixels.get(), grey, 4), 0);
}

TEST_F(ImageDecoders, PngFilesReadBackTheirPixelsInEitherEncoding)
{
    // Odd width, every channel varying and alpha not opaque: rows that filters and the compressor
    // handle differently.
    constexpr uint32_t Width = 37, Height = 11;
    std::vector<uint8_t> rgba(size_t(Width) * Height * 4);
    // The values wrap at 256: byte 40 gets 280 + 8 = 288, stored as 32.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 7 + i / 5);
    for (ePngEncoding encoding : {ePngEncoding::Small, ePngEncoding::Fast})
    {
        SCOPED_TRACE(static_cast<int>(encoding));
        ASSERT_TRUE(WritePNG(AssetPath("frame.png"), Width, Height, rgba.data(), encoding));
        int32_t w = 0, h = 0;
        Pixels pixels = LoadPng("frame.png", w, h);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(w, int32_t(Width));
        EXPECT_EQ(h, int32_t(Height));
        EXPECT_EQ(std::memcmp(pixels.get(), rgba.data(), rgba.size()), 0);
    }
}

TEST_F(ImageDecoders, BrokenPngsFailCleanly)
{
    const std::vector<uint8_t> rgba = FlatRgba(16, 16, 1, 2, 3, 4);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePNG(16, 16, rgba.data(), 4, png));
    int32_t w = 0, h = 0;
    // 4 bytes end inside the 8-byte signature and 30 inside the header chunk. A PNG ends with a
    // 12-byte IEND chunk, so dropping 20 bytes also damages the chunk before it.
    for (size_t cut : {size_t(4), size_t(30), png.size() - 20})
    {
        SCOPED_TRACE(cut);
        Pixels pixels(load_png_memory(png.data(), static_cast<uint32_t>(cut), &w, &h));
        EXPECT_FALSE(pixels);
    }
    EXPECT_FALSE(LoadPng("missing.png", w, h));
    EXPECT_TRUE(log.Contains("Couldn't load PNG file (missing.png)"));
}

TEST_F(ImageDecoders, JpegRowsArePaddedWithZeros)
{
    const std::vector<uint8_t> rgba = FlatRgba(30, 21, 200, 40, 90, 255);
    ASSERT_TRUE(WriteJPEG(AssetPath("photo.jpg"), 30, 21, rgba.data(), 95));
    int32_t w = 0, h = 0;
    uint32_t size = 0;
    Pixels pixels(LoadJPEGTexture(env.io.get(), "photo.jpg", env.io->AssetPolicy, &w, &h, &size));
    ASSERT_TRUE(pixels);
    // The file form takes 30 by 21 up to the next multiples of 4, 32 by 24.
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(size, 32u * 24u * 3u);
    const uint8_t* p = pixels.get();
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 40, 4);
    EXPECT_NEAR(p[2], 90, 4);
    // Column 30 is the first one past the picture. The next check looks at the green byte of
    // column 5 in the last row, 23.
    EXPECT_EQ(p[30 * 3], 0) << "padding column";
    EXPECT_EQ(p[(23 * 32 + 5) * 3 + 1], 0) << "padding row";

    // The memory form pads by the remainder instead.
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> rgb(30 * 21 * 3, 77);
    ASSERT_TRUE(EncodeJPEG(30, 21, rgb.data(), 90, jpeg));
    // The null buffer makes the loader allocate one, and reset frees the picture from the file
    // form first.
    pixels.reset(LoadJPEGTexture(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &w, &h, &size, nullptr, 0));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 32);
    // Adding the remainder by 4 gives 30 + 2 = 32, but 21 + 1 = 22, so the result need not be a
    // multiple of 4.
    EXPECT_EQ(h, 22);

    // An output buffer too small for the picture is refused, not overrun.
    std::vector<uint8_t> small(100);
    // The padded picture needs 32 * 22 * 3 = 2112 bytes against the 100 offered. The result isn't
    // wrapped in Pixels, since this buffer belongs to the vector and must not be freed.
    EXPECT_EQ(LoadJPEGTexture(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &w, &h, &size, small.data(),
                              static_cast<uint32_t>(small.size())),
              nullptr);
}

TEST_F(ImageDecoders, BrokenJpegsFailWithTheLibraryMessage)
{
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> rgb(16 * 16 * 3, 120);
    ASSERT_TRUE(EncodeJPEG(16, 16, rgb.data(), 90, jpeg));
    // Half the file keeps a valid start and loses the end of its data, while the text file fails
    // at the first marker.
    jpeg.resize(jpeg.size() / 2);
    WriteBytes("cut.jpg", jpeg);
    WriteBytes("text.jpg", {'h', 'e', 'l', 'l', 'o'});
    int32_t w = 0, h = 0;
    uint32_t size = 0;
    for (const char* name : {"cut.jpg", "text.jpg"})
    {
        // Without this the message from the first file would also satisfy the check for the
        // second.
        log.Clear();
        EXPECT_EQ(LoadJPEGTexture(env.io.get(), name, env.io->AssetPolicy, &w, &h, &size), nullptr) << name;
        EXPECT_TRUE(log.Contains("JPEG code has signaled an error: '")) << name;
    }
    EXPECT_EQ(LoadJPEGTexture(env.io.get(), "none.jpg", env.io->AssetPolicy, &w, &h, &size), nullptr);
    EXPECT_TRUE(log.Contains("Can't open JPEG 'none.jpg'."));
}

TEST_F(ImageDecoders, JpngCombinesColourAndAlphaWithTransparentPadding)
{
    std::vector<uint8_t> rgba = FlatRgba(31, 31, 20, 180, 60, 0);
    // Alpha runs from 0 to 250 and repeats out of step with the 31-pixel rows, so a shifted row or
    // column shows up.
    for (size_t i = 0; i < 31 * 31; ++i)
        rgba[i * 4 + 3] = static_cast<uint8_t>(i % 251);
    ASSERT_TRUE(WriteJPNG(AssetPath("mask.jpng"), 31, 31, rgba.data(), 95));
    int32_t w = 0, h = 0;
    uint32_t size = 0;
    Pixels pixels(LoadJPNGTexture(env.io.get(), "mask.jpng", &w, &h, &size));
    ASSERT_TRUE(pixels);
    // Padding adds the remainder by 4 here too: 31 + 3 = 34.
    EXPECT_EQ(w, 34);
    EXPECT_EQ(h, 34);
    EXPECT_EQ(size, 34u * 34u * 4u);
    const uint8_t* p = pixels.get();
    for (int32_t y = 0; y < 34; ++y)
        for (int32_t x = 0; x < 34; ++x)
        {
            const uint8_t* px = p + (size_t(y) * 34 + x) * 4;
            if (x < 31 && y < 31)
            {
                // Alpha comes from the PNG part and must match exactly; colour went through JPEG
                // and is allowed to differ by 4.
                ASSERT_EQ(px[3], (y * 31 + x) % 251) << x << "," << y;
                ASSERT_NEAR(px[1], 180, 4) << x << "," << y;
            }
            else
                ASSERT_EQ(px[0] | px[1] | px[2] | px[3], 0) << "padding " << x << "," << y;
        }
}

TEST_F(ImageDecoders, JpngWithBadLengthsOrMismatchedPicturesIsRefused)
{
    std::vector<uint8_t> jpeg, png, rgbaPng, smallPng;
    const std::vector<uint8_t> rgb(16 * 16 * 3, 99), grey(16 * 16, 200), rgba = FlatRgba(16, 16, 1, 2, 3, 4);
    ASSERT_TRUE(EncodeJPEG(16, 16, rgb.data(), 90, jpeg));
    ASSERT_TRUE(EncodePNG(16, 16, grey.data(), 1, png));
    ASSERT_TRUE(EncodePNG(16, 16, rgba.data(), 4, rgbaPng));
    // The small picture uses the first 64 bytes of the grey buffer.
    ASSERT_TRUE(EncodePNG(8, 8, grey.data(), 1, smallPng));
    const auto jl = static_cast<uint32_t>(jpeg.size());
    const auto pl = static_cast<uint32_t>(png.size());

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The wrapping lengths add up to 0x10 in 32 bits, which would look small enough to a check on
    // a 32-bit sum. The three-byte file is shorter than the 16-byte trailer. The RGBA and 8 by 8
    // alpha pictures are valid PNGs with correct lengths, so they must be refused for their
    // content.
    const Case cases[] = {
        {"good", JpngBytes(jpeg, png, jl, pl)},
        {"png length past the end", JpngBytes(jpeg, png, jl, pl + 1)},
        {"lengths that wrap around", JpngBytes(jpeg, png, 0xFFFFFFF0u, 0x20u)},
        {"no jpeg", JpngBytes({}, png, 0, pl)},
        {"trailer only", {1, 2, 3}},
        {"alpha is rgba", JpngBytes(jpeg, rgbaPng, jl, static_cast<uint32_t>(rgbaPng.size()))},
        {"alpha smaller than colour", JpngBytes(jpeg, smallPng, jl, static_cast<uint32_t>(smallPng.size()))},
        {"jpeg length too short", JpngBytes(jpeg, png, jl / 2, pl)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes("case.jpng", c.bytes);
        int32_t w = 0, h = 0;
        uint32_t size = 0;
        Pixels pixels(LoadJPNGTexture(env.io.get(), "case.jpng", &w, &h, &size));
        EXPECT_EQ(static_cast<bool>(pixels), std::string(c.name) == "good");
    }
}

TEST_F(ImageDecoders, PvrReadsTheFirstLevelAndChecksItsLength)
{
    struct Case
    {
        uint32_t width, height, type, dataLength;
        size_t dataBytes;
        uint32_t expectedSize; // 0: refused
    };
    // By the sizes, type 25 takes 4 bits a pixel, 512 * 512 / 2 = 131072 bytes, and type 24 half
    // that. A 4 by 4 picture would come to 8 bytes but has a minimum of 32. The first row carries
    // 4096 extra bytes, which are ignored. Refused are type 26, a zero length, a file shorter than
    // its stated length, and sides whose product wraps to 1 in 32 bits, equal to the stated
    // length.
    const Case cases[] = {
        {512, 512, 25, 131072, 131072 + 4096, 131072},
        {512, 512, 24, 65536, 65536, 65536},
        {4, 4, 25, 32, 32, 32},
        {4, 4, 0x8000 | 25, 32, 32, 32},
        {512, 512, 26, 131072, 131072, 0},
        {64, 64, 25, 0, 2048, 0},
        {512, 512, 25, 131072, 1000, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 25, 1, 64, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " type " << c.type);
        WriteBytes("t.pvr", PvrBytes(c.width, c.height, c.type, c.dataLength, c.dataBytes));
        int32_t w = 0, h = 0;
        uint32_t type = 0, size = 0;
        // Takes a full path, unlike the loaders above that go through the file IO object.
        Pixels pixels(LoadPVRTexture(AssetPath("t.pvr"), &w, &h, &type, &size));
        ASSERT_EQ(static_cast<bool>(pixels), c.expectedSize != 0);
        if (!pixels)
            continue;
        EXPECT_EQ(size, c.expectedSize);
        // Just the low byte is the type, so 0x8000 | 25 comes back as 25.
        EXPECT_EQ(type, c.type & 0xFF);
        // The filler value as first byte shows that the picture starts after the header.
        EXPECT_EQ(pixels.get()[0], 0x5A);
    }
    int32_t w = 0, h = 0;
    uint32_t type = 0, size = 0;
    EXPECT_EQ(LoadPVRTexture(AssetPath("absent.pvr"), &w, &h, &type, &size), nullptr);
}
