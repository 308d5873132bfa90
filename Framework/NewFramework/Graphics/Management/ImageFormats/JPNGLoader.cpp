/*
 * Loads a jpng file, a colour JPEG followed by a grey PNG for the alpha and a trailer with both
 * lengths, as one RGBA picture. The lengths are checked against the file, then the alpha is
 * decoded, and the colour must have the same size. The colour is decoded as RGB into the final
 * buffer, widened to RGBA in place and given its alpha.
 */
#include "Graphics/Management/ImageFormats/JPNGLoader.h"

#include "Graphics/Management/ImageFormats/ImageFile.h"
#include "Graphics/Management/ImageFormats/JPEGLoader.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <cstdlib>
#include <memory>

namespace
{
uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    // Each byte is widened before the shift, so a high top byte cannot overflow a signed int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

struct FreeDeleter
{
    void operator()(uint8_t* pixels) const { std::free(pixels); }
};
using CHeapPixels = std::unique_ptr<uint8_t, FreeDeleter>;

// From the colour picture's RGB rows to RGBA in place, last pixel first so that nothing is
// overwritten before it is read. Alpha starts at 0.
void ExpandRgbToRgba(uint8_t* pixels, size_t pixelCount)
{
    // Pixel 2 is read from bytes 6 to 8 and written to 8 to 11. The locals are needed because the
    // two ranges can overlap.
    for (size_t k = pixelCount; k-- > 0;)
    {
        const uint8_t r = pixels[3 * k], g = pixels[3 * k + 1], b = pixels[3 * k + 2];
        pixels[4 * k] = r;
        pixels[4 * k + 1] = g;
        pixels[4 * k + 2] = b;
        pixels[4 * k + 3] = 0;
    }
}
} // namespace

uint8_t* LoadJPNGTexture(CBaseFileIO* fileIO, const std::string& path, int32_t* width, int32_t* height,
                         uint32_t* size)
{
    std::string file;
    if (!ReadImageFile(fileIO, path, fileIO->AssetPolicy, file))
    {
        SKY_LOG("Can't open JPNG '%s'.\n", path);
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    // Must come before the trailer's address is computed, which would otherwise lie before the
    // buffer.
    if (file.size() < sizeof(SJPNGTrailer))
    {
        SKY_LOG("JPNG '%s' is too short for its trailer", path);
        return nullptr;
    }
    const uint8_t* trailer = bytes + file.size() - sizeof(SJPNGTrailer);
    // Held in 64 bits so that the sum of both lengths below cannot wrap around.
    const uint64_t jpegLength = ReadLittleEndian32(trailer);
    const uint64_t pngLength = ReadLittleEndian32(trailer + 4);
    if (jpegLength == 0 || pngLength == 0 || jpegLength + pngLength + sizeof(SJPNGTrailer) > file.size())
    {
        SKY_LOG("JPNG '%s' names streams of %d and %d bytes in a file of %d bytes", path, jpegLength,
                pngLength, file.size());
        return nullptr;
    }

    int32_t w = 0, h = 0, colourWidth = 0, colourHeight = 0;
    uint32_t alphaBytesPerPixel = 0;
    CHeapPixels alpha(
        load_png_memory(bytes + jpegLength, static_cast<uint32_t>(pngLength), &w, &h, &alphaBytesPerPixel));
    if (!alpha || alphaBytesPerPixel != 1)
    {
        SKY_LOG("JPNG '%s' has no 8-bit grey alpha picture", path);
        return nullptr;
    }
    // Compares the sizes in the header, as the decoder itself reports padded ones.
    if (!ReadJPEGSize(bytes, static_cast<uint32_t>(jpegLength), &colourWidth, &colourHeight) ||
        colourWidth != w || colourHeight != h)
    {
        SKY_LOG("JPNG '%s': the colour picture does not match the %dx%d alpha picture", path, w, h);
        return nullptr;
    }

    // Must match the padding of the in-memory JPEG decoder, or the rows would be spaced
    // differently: 5 becomes 6, 7 becomes 10.
    const uint32_t paddedWidth = static_cast<uint32_t>(w + w % 4);
    const uint32_t paddedHeight = static_cast<uint32_t>(h + h % 4);
    const uint32_t byteCount = paddedWidth * paddedHeight * 4;
    // Holds 4 bytes per pixel although the decoder fills only 3; the rest is room for
    // ExpandRgbToRgba.
    CHeapPixels pixels(static_cast<uint8_t*>(std::calloc(byteCount, 1)));
    if (!pixels)
        return nullptr;
    // A colour stream that fails part-way leaves black under the alpha; the failure is logged.
    int32_t decodedWidth = 0, decodedHeight = 0;
    uint32_t decodedSize = 0;
    // The result is this same buffer or null, so it must not be freed separately.
    LoadJPEGTexture(bytes, static_cast<uint32_t>(jpegLength), &decodedWidth, &decodedHeight, &decodedSize,
                    pixels.get(), byteCount);
    file.clear();

    ExpandRgbToRgba(pixels.get(), static_cast<size_t>(paddedWidth) * paddedHeight);
    // The alpha rows are w apart and the output rows paddedWidth; the padding keeps alpha 0.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels.get()[(static_cast<size_t>(y) * paddedWidth + x) * 4 + 3] =
                alpha.get()[static_cast<size_t>(y) * w + x];

    *width = static_cast<int32_t>(paddedWidth);
    *height = static_cast<int32_t>(paddedHeight);
    *size = byteCount;
    return pixels.release();
}
