#pragma once

#include <cstdint>
#include <string>

class CBaseFileIO;
class CFilePolicy;

// The JPEG decoders. Both give RGB rows (3 bytes per pixel, top row first, greyscale images
// converted) at a width and height padded for the uploader, in a buffer from the C heap that
// the caller frees; the padding is zero. Null after logging on any failure.

// A JPEG file; width and height are each rounded up to a multiple of 4.
uint8_t* LoadJPEGTexture(CBaseFileIO* fileIO, const std::string& path, const CFilePolicy& policy, int32_t* width,
                         int32_t* height, uint32_t* size);
// A JPEG in memory; width and height each grow by their own remainder modulo 4 (the layout of
// the colour part of a jpng image). Decodes into output when one is given: it must hold
// outputSize bytes, and a picture that needs more is refused.
uint8_t* LoadJPEGTexture(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height,
                         uint32_t* size, uint8_t* output, uint32_t outputSize);
// The picture's own width and height from its header; false for data that is not a JPEG.
bool ReadJPEGSize(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height);
