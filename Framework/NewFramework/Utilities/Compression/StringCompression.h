#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// zlib streams (header, deflate data at the default level, Adler-32 trailer), as zlib's
// whole-buffer compress and uncompress calls write and read them. Both replace the output only
// on success; damaged input gives false.
bool CompressToString(const std::vector<uint8_t>& bytes, std::string& out);
bool UncompressToString(const uint8_t* bytes, size_t length, std::string& out);

// Larger results are refused: a few kilobytes of crafted input must not claim gigabytes.
inline constexpr size_t MaxUncompressedStringSize = 256u * 1024u * 1024u;
