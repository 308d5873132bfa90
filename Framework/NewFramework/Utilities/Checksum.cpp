#include "Utilities/Checksum.h"

#include <zlib.h>

uint32_t ProtectedFileChecksum(const void* bytes, size_t length)
{
    if (!bytes)
        return 0;
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), static_cast<const Bytef*>(bytes), length));
}
