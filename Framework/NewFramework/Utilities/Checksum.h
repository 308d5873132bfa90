#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of the protected save format: zlib's CRC-32 of the bytes, 0 for a null buffer.
// Every writer and reader of the format uses this one; changing it orphans every save.
uint32_t ProtectedFileChecksum(const void* bytes, size_t length);
