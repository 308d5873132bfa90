#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of the protected save format: zlib's CRC-32 of the bytes, 0 for a null buffer.
// Every writer and reader of the format uses this one; changing it orphans every save.
uint32_t ProtectedFileChecksum(const void* bytes, size_t length);

// Reverses in place the byte order of each of count elements of elementArgument bytes from the
// start of the buffer, when the low eight bits of elementArgument are zero (sizes 256, 512, ...);
// any other argument leaves the buffer as it is.
void ReverseElementBytes(void* buffer, uint32_t elementArgument, uint32_t count);
