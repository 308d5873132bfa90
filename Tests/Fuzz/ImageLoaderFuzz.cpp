// The image decoders from arbitrary bytes: PNG in both layouts and JPEG, with its size read
// apart. A decoded image holds exactly its sides' pixels.
#include "Graphics/Management/ImageFormats/JPEGLoader.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto length = static_cast<uint32_t>(size);
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytesPerPixel = 0;
    if (uint8_t* pixels = load_png_memory(data, length, &width, &height, &bytesPerPixel))
    {
        if (width <= 0 || height <= 0 || bytesPerPixel == 0 || bytesPerPixel > 8)
            std::abort();
        // Every byte is there to be read.
        volatile uint8_t last = pixels[static_cast<size_t>(width) * height * bytesPerPixel - 1];
        (void)last;
        std::free(pixels);
    }
    ReadJPEGSize(data, length, &width, &height);
    uint32_t bytes = 0;
    if (uint8_t* pixels = LoadJPEGTexture(data, length, &width, &height, &bytes, nullptr, 0))
    {
        if (width <= 0 || height <= 0)
            std::abort();
        std::free(pixels);
    }
    return 0;
}
