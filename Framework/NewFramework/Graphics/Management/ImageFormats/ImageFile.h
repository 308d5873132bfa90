#pragma once

#include <cstdint>
#include <string>

class CBaseFileIO;
class CFilePolicy;

// Largest width or height any decoder accepts; no GL driver here takes more, and it keeps
// every buffer size within 32 bits.
inline constexpr uint32_t MaxImageDimension = 16384;

// Largest image file a decoder reads into memory.
inline constexpr uint64_t MaxImageFileBytes = 64u << 20;

// Reads a whole image file through the policy into bytes. False when it cannot be opened or
// read, or is larger than MaxImageFileBytes (logged).
bool ReadImageFile(CBaseFileIO* fileIO, const std::string& path, const CFilePolicy& policy,
                   std::string& bytes);
