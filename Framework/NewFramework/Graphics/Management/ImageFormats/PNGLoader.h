#pragma once

#include "IO/File/MemoryFile.h"

#include <cstdint>
#include <string>

class CBaseFileIO;
class CFilePolicy;

// The PNG stream of a jpng image, read where it lies in the file's bytes.
class PNG_In_Memory : public CMemoryFile
{
public:
    PNG_In_Memory(const uint8_t* block, uint32_t length) : CMemoryFile(block, length, "") {}
};

// The PNG decoders. Each returns a buffer from the C heap (the caller frees it) or null after
// logging; rows are top row first.

// A PNG file as 8-bit RGBA whatever its colour type: width × height × 4 bytes.
uint8_t* load_png(CBaseFileIO* fileIO, const std::string& fileName, const CFilePolicy& policy, int32_t* width,
                  int32_t* height);
// A PNG in memory with only the transparency expanded: an 8-bit grey image gives one byte
// per pixel. bytesPerPixel, when given, receives the layout's pixel size.
uint8_t* load_png_memory(const uint8_t* block, uint32_t length, int32_t* width, int32_t* height,
                         uint32_t* bytesPerPixel = nullptr);
uint8_t* load_png_stream(IFile* file, bool greyToRgb, bool filler, bool topDown, int32_t* width,
                         int32_t* height, uint32_t* bytesPerPixel = nullptr);
