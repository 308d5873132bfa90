#pragma once

#include <cstdint>
#include <string>

// The legacy 52-byte header of a pvr file: thirteen little-endian 32-bit fields, followed by
// the texture data.
struct SPVRHeader
{
    uint32_t headerLength;
    uint32_t height;
    uint32_t width;
    uint32_t mipmapCount;
    uint32_t flags; // the low byte is the pixel type
    uint32_t dataLength;
    uint32_t bitsPerPixel;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint32_t tag;
    uint32_t surfaceCount;
};
static_assert(sizeof(SPVRHeader) == 52);

enum ePVRPixelType : uint32_t
{
    PVR_PIXEL_TYPE_PVRTC_2BPP = 24,
    PVR_PIXEL_TYPE_PVRTC_4BPP = 25,
};

// Reads the first level of a PVRTC-compressed pvr file straight from the file system (not
// through the file policies): 8-byte blocks, in a buffer from the C heap that the caller frees.
// Null after logging for an unreadable file, another pixel type, or data that the file does
// not hold.
uint8_t* LoadPVRTexture(const std::string& path, int32_t* width, int32_t* height, uint32_t* pixelType,
                        uint32_t* size);
