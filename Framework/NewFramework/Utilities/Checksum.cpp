/*
 * Computes zlib's CRC-32 over a buffer and reverses the bytes inside large fixed-size elements;
 * the two functions share no state.
 */
#include "Utilities/Checksum.h"

#include <algorithm>

#include <zlib.h>

uint32_t ProtectedFileChecksum(const void* bytes, size_t length)
{
    if (!bytes)
        return 0;
    // The inner call yields the CRC's starting value, and crc32_z takes the full size_t length.
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), static_cast<const Bytef*>(bytes), length));
}

void ReverseElementBytes(void* buffer, uint32_t elementArgument, uint32_t count)
{
    if ((elementArgument & 0xffu) != 0 || !buffer)
        return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t element = 0; element < count; ++element)
    {
        uint8_t* first = bytes + static_cast<size_t>(element) * elementArgument;
        std::reverse(first, first + elementArgument);
    }
}
