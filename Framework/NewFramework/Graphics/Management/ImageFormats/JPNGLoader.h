#pragma once

#include <cstdint>
#include <string>

class CBaseFileIO;

// A jpng image: a JPEG colour picture, then a PNG of its alpha (8-bit grey, same size), then
// this trailer as the last 16 bytes of the file. All integers little-endian.
struct SJPNGTrailer
{
    uint32_t jpegLength; // also the offset of the PNG stream
    uint32_t pngLength;
    uint8_t unused[8];
};
static_assert(sizeof(SJPNGTrailer) == 16);

// Decodes a jpng file from the Asset policy into 8-bit RGBA, top row first; width and height
// each grow by their own remainder modulo 4, and the padding is transparent black. The buffer
// comes from the C heap (the caller frees it); null after logging when the file cannot be
// read, its lengths do not fit the file, or its two pictures are not a matching pair.
uint8_t* LoadJPNGTexture(CBaseFileIO* fileIO, const std::string& path, int32_t* width, int32_t* height,
                         uint32_t* size);
