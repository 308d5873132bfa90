// Every image decoder from the same arbitrary bytes: PNG in both layouts and JPEG from memory,
// with the JPEG's size read apart, and the bytes written as a file for the decoders that read
// one, jpng through the asset policy and pvr straight from the file system. A decoded image
// holds exactly the pixels its sides and layout say.
#include "FuzzFolder.h"
#include "Graphics/Management/ImageFormats/JPEGLoader.h"
#include "Graphics/Management/ImageFormats/JPNGLoader.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"
#include "Graphics/Management/ImageFormats/PVRLoader.h"
#include "Platform/Linux/LinuxFileIO.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// The last byte of a buffer is read, so that one shorter than it claims shows at once.
void TouchLast(const uint8_t* pixels, size_t size)
{
    if (size == 0)
        std::abort();
    volatile uint8_t last = pixels[size - 1];
    (void)last;
}

void DecodeFromMemory(const uint8_t* data, uint32_t length)
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytesPerPixel = 0;
    if (uint8_t* pixels = load_png_memory(data, length, &width, &height, &bytesPerPixel))
    {
        if (width <= 0 || height <= 0 || bytesPerPixel == 0 || bytesPerPixel > 8)
            std::abort();
        TouchLast(pixels, static_cast<size_t>(width) * height * bytesPerPixel);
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
}

// The files go to a folder of the target's own, which is also the asset root.
struct SImageFiles
{
    SImageFiles() : root(MakeFuzzFolder())
    {
        io = std::make_unique<CLinuxFileIO>();
        io->SetAssetRoot(root.string());
    }

    void Write(const std::string& name, const uint8_t* data, size_t size) const
    {
        std::ofstream(root / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    std::filesystem::path root;
    std::unique_ptr<CLinuxFileIO> io;
};

void DecodeJpng(const SImageFiles& files, const uint8_t* data, size_t size)
{
    files.Write("image.jpng", data, size);
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytes = 0;
    if (uint8_t* pixels = LoadJPNGTexture(files.io.get(), "image.jpng", &width, &height, &bytes))
    {
        // RGBA, 4 bytes a pixel over the padded sides.
        if (width <= 0 || height <= 0 || bytes != static_cast<uint64_t>(width) * height * 4)
            std::abort();
        TouchLast(pixels, bytes);
        std::free(pixels);
    }
}

void DecodePvr(const SImageFiles& files, const uint8_t* data, size_t size)
{
    files.Write("image.pvr", data, size);
    int32_t width = 0;
    int32_t height = 0;
    uint32_t type = 0;
    uint32_t bytes = 0;
    if (uint8_t* pixels = LoadPVRTexture((files.root / "image.pvr").string(), &width, &height, &type, &bytes))
    {
        if (type != PVR_PIXEL_TYPE_PVRTC_2BPP && type != PVR_PIXEL_TYPE_PVRTC_4BPP)
            std::abort();
        // At least two blocks of 8 bytes each way.
        if (bytes < 4 * 8 || bytes % 8 != 0)
            std::abort();
        TouchLast(pixels, bytes);
        std::free(pixels);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const SImageFiles files;
    DecodeFromMemory(data, static_cast<uint32_t>(size));
    DecodeJpng(files, data, size);
    DecodePvr(files, data, size);
    return 0;
}
