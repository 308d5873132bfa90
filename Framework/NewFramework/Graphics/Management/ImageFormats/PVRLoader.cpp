/*
 * Loads the first level of a PVRTC texture. The whole file is read into memory, its header decoded
 * and checked, and the size of the level worked out from the dimensions and pixel type; only then
 * is that many bytes copied to a heap buffer for the caller. The output parameters are written
 * last, so a failed load leaves them alone.
 */
#include "Graphics/Management/ImageFormats/PVRLoader.h"

#include "Graphics/Management/ImageFormats/ImageFile.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// False when the file cannot be opened, exceeds the size limit or fails during a read; bytes may
// then hold a part of it.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    uint8_t chunk[65536];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
    {
        if (bytes.size() + read > MaxImageFileBytes)
            return false;
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    return !std::ferror(file.get());
}

// Builds each field from single bytes, so the result does not depend on the host's byte order: 34
// 00 00 00 (hex) reads as 52. The caller must have checked that a full header is there.
SPVRHeader ReadHeader(const uint8_t* bytes)
{
    uint32_t fields[sizeof(SPVRHeader) / 4];
    for (size_t i = 0; i < std::size(fields); ++i)
        fields[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                    uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
    SPVRHeader header;
    std::memcpy(&header, fields, sizeof(header));
    return header;
}
} // namespace

uint8_t* LoadPVRTexture(const std::string& path, int32_t* width, int32_t* height, uint32_t* pixelType,
                        uint32_t* size)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes) || bytes.size() < sizeof(SPVRHeader))
    {
        SKY_LOG("Can't read PVR '%s'.", path);
        return nullptr;
    }
    const SPVRHeader header = ReadHeader(bytes.data());
    const uint32_t type = header.flags & 0xFF;
    if (type != PVR_PIXEL_TYPE_PVRTC_2BPP && type != PVR_PIXEL_TYPE_PVRTC_4BPP)
    {
        SKY_LOG("PVR '%s' has the unsupported pixel type %d.", path, type);
        return nullptr;
    }
    if (header.dataLength == 0 || header.width > MaxImageDimension || header.height > MaxImageDimension)
    {
        SKY_LOG("PVR '%s' has no usable data (%dx%d, %d bytes).", path, header.width, header.height,
                header.dataLength);
        return nullptr;
    }
    // A block takes 8 bytes and covers 8x4 pixels at 2 bits or 4x4 at 4 bits, with at least 2
    // blocks each way. At 4 bits, 256x256 needs 64 * 64 * 8 = 32768 bytes, and 4x4 still needs 2 *
    // 2 * 8 = 32.
    const uint64_t blocksAcross = std::max(header.width / (type == PVR_PIXEL_TYPE_PVRTC_2BPP ? 8u : 4u), 2u);
    const uint64_t blocksDown = std::max(header.height / 4u, 2u);
    const uint64_t levelSize = blocksAcross * blocksDown * 8;
    // The size comes from the dimensions, not from dataLength, and is compared with the bytes
    // really read, so the copy below stays inside the vector.
    if (sizeof(SPVRHeader) + levelSize > bytes.size())
    {
        SKY_LOG("PVR '%s' holds %d bytes, less than its first level needs (%d).", path, bytes.size(),
                levelSize);
        return nullptr;
    }
    auto* pixels = static_cast<uint8_t*>(std::malloc(levelSize));
    if (!pixels)
        return nullptr;
    std::memcpy(pixels, bytes.data() + sizeof(SPVRHeader), levelSize);
    *width = static_cast<int32_t>(header.width);
    *height = static_cast<int32_t>(header.height);
    *pixelType = type;
    *size = static_cast<uint32_t>(levelSize);
    return pixels;
}
